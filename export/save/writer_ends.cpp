#include "export/save/writer_ends.hpp"

#include <system_error>

namespace korvan {

std::unique_ptr<OutputWriter> MakeWriter(const OutputFormat& format, OutputFile& out,
                                         const WriterOptions& options, ExportResult& result) {
  std::unique_ptr<OutputWriter> writer = format.available() ? format.Make(out, options) : nullptr;
  if (writer == nullptr) {
    result.status = ExportStatus::WriteError;
    result.error = FileError::NoWorkbooks;
  }
  return writer;
}

bool FinishWriter(OutputWriter& writer, Progress& progress, ExportResult& result) {
  std::error_code error;
  if (writer.Finish(progress, error)) return true;
  if (result.status == ExportStatus::WriteError) return false;
  if (error == std::errc::operation_canceled) {
    // Given up on a stop before the file was made: nothing to keep.
    result.status = ExportStatus::Stopped;
    result.kept = OutputKept::Previous;
  } else {
    result.status = ExportStatus::WriteError;
    result.error = error;
  }
  return false;
}

}  // namespace korvan
