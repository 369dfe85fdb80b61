// A writer's two ends as every save has them: made for its format, and
// finished, each failure turned into the save's result.
#pragma once

#include <memory>

#include "export/formats/output_format.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/progress.hpp"

namespace korvan {

// The format's writer on out; nullptr where this build does not write the
// format, `result` then a WriteError (FileError::NoWorkbooks).
std::unique_ptr<OutputWriter> MakeWriter(const OutputFormat& format, OutputFile& out,
                                         const WriterOptions& options, ExportResult& result);

// Finishes the writer's file (OutputWriter::Finish). False where that failed,
// `result` then saying how: Stopped with nothing to keep (kept: Previous)
// where the writer gave its file up on a stop, else a WriteError with the
// file's reason. A result that is a WriteError already keeps its own reason:
// the first failure of the file is the one said.
bool FinishWriter(OutputWriter& writer, Progress& progress, ExportResult& result);

}  // namespace korvan
