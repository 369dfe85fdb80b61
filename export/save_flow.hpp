// The save flow around any writer of a record: an existing regular file of the
// chosen name becomes its backup, the file is created, written and closed.
#pragma once

#include <filesystem>
#include <functional>

#include "export/export_result.hpp"
#include "recording/file_io.hpp"

namespace korvan {

// The backup of a chosen output file: its name without folder and extension,
// plus ".BAK", in the chosen file's folder.
std::filesystem::path BackupPath(const std::filesystem::path& chosen);

// Writes one output through `write`, which is given the created file (and does
// not close it). An existing regular file becomes its backup (an existing
// backup stays as it is and the chosen file is overwritten); a device, FIFO or
// terminal, and a link, are written as they are: nothing is renamed and a link
// is written through. A chosen file that is the recording itself is refused
// (WriteError, FileError::IsTheRecording) before anything is touched. A close
// that fails makes the result a WriteError.
ExportResult SaveOutput(FileSystem& fs, const InputFile& recording,
                        const std::filesystem::path& chosen,
                        const std::function<ExportResult(OutputFile& out)>& write);

}  // namespace korvan
