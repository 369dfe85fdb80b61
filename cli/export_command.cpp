// korvan-convert export: one record, or every record, as CSV through the same
// save flow as the window (an existing file is kept as its .BAK).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/opened_recording.hpp"
#include "cli/report.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "export/export_message.hpp"
#include "export/exporter.hpp"
#include "export/save_all.hpp"
#include "recording/messages.hpp"
#include "recording/path_text.hpp"
#include "recording/sensor_family.hpp"

namespace korvan::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStandardOutputArgument = "-";

std::string ProposedStem(InputFile& recording, std::int32_t offset) {
  return std::string(ProposedName(recording, offset).value_or(kUnknownModeName));
}

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Reports a finished export and gives its exit status.
ExitStatus Judge(const ExportResult& result, const std::string& recording, std::int32_t listNumber,
                 const std::string& output) {
  const ExitStatus status = ExitStatusOf(result.status);
  // A stop says nothing in the window; here it says what was kept.
  const std::string message = result.status == ExportStatus::Stopped
                                  ? "stopped after " + std::to_string(result.entriesDone) + " of " +
                                        std::to_string(result.EventCount) + " event lines"
                                  : ExportMessage(result);
  switch (SubjectOf(result.status)) {
    case MessageSubject::None:
      break;
    case MessageSubject::Output:
      Report(output, message, result.error);
      break;
    case MessageSubject::Recording:
      Report(recording + ": record " + std::to_string(listNumber), message, result.error);
      break;
  }
  return status;
}

ExitStatus ExportOne(const ExportOptions& options, OpenedRecording& opened, bool showProgress) {
  const std::optional<ListedRecord> listed =
      ListedRecordNumber(options.file, opened, options.record);
  if (!listed) return ExitStatus::Usage;
  const ListedRecord record = *listed;
  TerminalProgress progress("Exporting record " + std::to_string(options.record), showProgress);

  if (options.output == kStandardOutputArgument) {
    const auto out = StandardOutput();
    ExportResult result = ExportRecord(*opened.file, record, *out, progress);
    if (!out->Close() && result.status != ExportStatus::WriteError) {
      result.status = ExportStatus::WriteError;
      result.error = out->LastError();
    }
    progress.Clear();
    return Judge(result, options.file, record.listNumber, std::string(kStandardOutputName));
  }

  fs::path chosen = PathFromUtf8(options.output);
  if (chosen.empty() || IsDirectory(chosen)) {
    chosen /= ProposedStem(*opened.file, record.offset) + ".csv";
  }
  const ExportResult result = SaveRecord(LocalFileSystem(), *opened.file, record, chosen, progress);
  progress.Clear();
  return Judge(result, options.file, record.listNumber, Utf8Text(chosen));
}

// Each record's bar on standard error, and its report as soon as it is saved. A
// record cut short is reported and the next one follows; any other failure ends
// the run.
class AllRecordsReport final : public SaveAllObserver {
 public:
  AllRecordsReport(const ExportOptions& options, bool showProgress)
      : options_(options), showProgress_(showProgress) {}

  Progress& RecordProgress(const ListedRecord& record, std::size_t count,
                           const fs::path&) override {
    progress_.reset();
    progress_.emplace(
        "Exporting record " + std::to_string(record.listNumber) + " of " + std::to_string(count),
        showProgress_);
    return *progress_;
  }

  bool RecordSaved(const SavedRecord& saved) override {
    progress_->Clear();
    const ExitStatus one =
        Judge(saved.result, options_.file, saved.record.listNumber, Utf8Text(saved.path));
    if (one == ExitStatus::CutShort) {
      status = one;
    } else if (one != ExitStatus::Ok) {
      status = one;
      return false;
    }
    return true;
  }

  ExitStatus status = ExitStatus::Ok;

 private:
  const ExportOptions& options_;
  bool showProgress_;
  std::optional<TerminalProgress> progress_;
};

// Every record into the folder, as NNNNN_<mode name>.csv.
ExitStatus ExportAll(const ExportOptions& options, OpenedRecording& opened, bool showProgress) {
  const fs::path folder = options.output.empty() ? fs::path(".") : PathFromUtf8(options.output);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Report(Utf8Text(folder), messages::kErrorFileWrite, ec);
    return ExitStatus::WriteError;
  }
  AllRecordsReport report(options, showProgress);
  const SaveAllResult run =
      SaveAllRecords(LocalFileSystem(), *opened.file, opened.list.RecordOffsets, folder, report);
  if (run.status == ExportStatus::Stopped && run.records.size() == run.saved) {
    // Stopped between two records: the next one was never begun.
    Report(Utf8Text(folder),
           "stopped after " + std::to_string(run.saved) + " of " + RecordCount(opened.count()));
    return ExitStatus::Interrupted;
  }
  return report.status;
}

}  // namespace

ExitStatus RunExport(const ExportOptions& options) {
  if (options.all) {
    if (options.output == kStandardOutputArgument) {
      ReportUsage("--all writes one file per record; -o names their folder, not -");
      return ExitStatus::Usage;
    }
    std::error_code ec;
    const fs::path output = PathFromUtf8(options.output);
    if (!options.output.empty() && fs::exists(output, ec) && !IsDirectory(output)) {
      ReportUsage(options.output + ": not a folder; --all writes one file per record into -o DIR");
      return ExitStatus::Usage;
    }
  }
  const bool showProgress = !options.quiet && StandardErrorIsTerminal();
  OpenedForCommand opened = OpenNamedRecording(options.file, showProgress);
  if (opened.status != ExitStatus::Ok) return opened.status;
  return options.all ? ExportAll(options, opened.recording, showProgress)
                     : ExportOne(options, opened.recording, showProgress);
}

}  // namespace korvan::cli
