#include "export/save/save_record.hpp"

#include "export/save/save_flow.hpp"
#include "export/save/writer_ends.hpp"

namespace korvan {

ExportResult WriteRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                         const OutputFormat& format, Progress& progress,
                         const WriterOptions& options) {
  ExportResult result;
  const std::unique_ptr<OutputWriter> writer = MakeWriter(format, out, options, result);
  if (writer == nullptr) return result;
  result = writer->Add(recording, record, progress);
  // A record whose header could not be read gave the output nothing of its
  // own (a tidy CSV's header row, a workbook without a sheet): the name keeps
  // what it holds, as the fixed CSV's.
  if (result.status == ExportStatus::ReadError && !result.headerRead) {
    result.kept = OutputKept::Previous;
    return result;
  }
  FinishWriter(*writer, progress, result);
  return result;
}

ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, const OutputFormat& format,
                        Progress& progress) {
  return SaveOutput(
      fs, recording, chosen, format.backup,
      [&](OutputFile& out) { return WriteRecord(recording, record, out, format, progress); },
      [&] { return progress.StopRequested(); }, ScratchFor(format));
}

ExportResult SaveChosenEntries(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                               const EntryChoice& choice, const std::filesystem::path& chosen,
                               const OutputFormat& format, Progress& progress) {
  WriterOptions options;
  options.choice = &choice;
  return SaveOutput(
      fs, recording, chosen, format.backup,
      [&](OutputFile& out) {
        return WriteRecord(recording, record, out, format, progress, options);
      },
      [&] { return progress.StopRequested(); }, ScratchFor(format));
}

}  // namespace korvan
