// The export of one record as CSV: the frame (title, summary, column titles),
// one line per event entry, progress and stop, and the save flow with its backup.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "recording/file_io.hpp"
#include "recording/progress.hpp"

namespace korvan {

enum class ExportStatus {
  Complete,    // every entry written (or the frame alone for an unknown mode)
  Stopped,     // a stop request: every complete line so far is kept
  ReadError,   // "Disk read error!": lines up to the failing entry are kept
  CutShort,    // entries beyond the end of the recording: the present ones written
  WriteError,  // "Error File Write": the output could not be created or written
};

struct ExportResult {
  ExportStatus status = ExportStatus::Complete;
  std::uint32_t EventCount = 0;      // what the header says
  std::uint32_t linesWritten = 0;    // event lines written
  std::uint32_t entriesPresent = 0;  // entries whose bytes lie inside the file
  // ReadError, WriteError: why the file layer failed (the system's error code,
  // or a FileError); empty where it cannot tell, as for a short read.
  std::error_code error;
};

// A record of the list: where it lies and which line shows it.
struct ListedRecord {
  std::int32_t offset = 0;      // RecordOffsets entry
  std::int32_t listNumber = 1;  // 1-based list line: the title's number
  // How many lines the list holds. The summary line is decoded again numbered
  // listedCount + 1, as the list's own numbering had it at the end of the scan:
  // from 99999 lines on the number has six digits and the copied text begins
  // with a blank.
  std::int32_t listedCount = 0;
};

// Writes the CSV of the record to out. The progress maximum is the record's
// EventCount. out is not closed.
ExportResult ExportRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                          Progress& progress);

// The name a record of a code outside the ten known modes goes by in file
// names and chart titles.
inline constexpr std::string_view kUnknownModeName = "RECORD";

// The name the save dialog proposes for a record, from header byte 6; nothing
// for a code outside the ten known modes.
std::optional<std::string_view> ProposedName(InputFile& recording, std::int32_t recordOffset);

// The backup of a chosen output file: its name without folder and extension,
// plus ".BAK", in the chosen file's folder.
std::filesystem::path BackupPath(const std::filesystem::path& chosen);

// The save flow: an existing regular file becomes its backup (an existing
// backup stays as it is and the chosen file is overwritten), the file is
// created, the record exported into it and the file closed. A device, FIFO or
// terminal, and a link, are written as they are: nothing is renamed and a link
// is written through. A chosen file that is the recording itself is refused
// (WriteError, FileError::IsTheRecording) before anything is touched.
ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, Progress& progress);

// The message a front end shows for a result, empty for success or a stop;
// the front end adds result.error its own way.
std::string ExportMessage(const ExportResult& result);

}  // namespace korvan
