// korvan-convert export: one record, or every record, as the fixed CSV, a
// workbook or a tidy CSV, through the same save flow as the window (an existing
// file is kept as its .BAK).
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
#include "export/output_outcome.hpp"
#include "export/save_all.hpp"
#include "export/save_record.hpp"
#include "recording/messages.hpp"
#include "recording/path_text.hpp"
#include "recording/sensor_family.hpp"

namespace korvan::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStandardOutputArgument = "-";

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The format: --format, else the output's name (.xlsx the workbook), else the
// fixed CSV. A name that says .csv or .xlsx against --format is a usage error,
// and so is a workbook in a build without them.
std::optional<SaveFormat> ChosenFormat(const ExportOptions& options) {
  const fs::path output = PathFromUtf8(options.output);
  const bool named =
      !options.output.empty() && options.output != kStandardOutputArgument && !IsDirectory(output);
  const bool workbookName = named && IsWorkbookName(output);
  SaveFormat format = workbookName ? SaveFormat::Workbook : SaveFormat::Csv;
  if (!options.format.empty()) {
    format = FormatNamed(options.format).value_or(SaveFormat::Csv);
    const bool csvName = named && IsCsvName(output);
    if ((workbookName && format != SaveFormat::Workbook) ||
        (csvName && format == SaveFormat::Workbook)) {
      ReportUsage(options.output + ": the name's extension does not go with --format " +
                  options.format + " (.xlsx is a workbook, .csv a CSV)");
      return std::nullopt;
    }
  }
  if (format == SaveFormat::Workbook && !WorkbookAvailable()) {
    ReportUsage("xlsx workbooks are not available in this build; --format csv or tidy");
    return std::nullopt;
  }
  return format;
}

// A record without a calendar date, saved with dates: its times are times of day.
void NoteTheDate(const ExportOptions& options, InputFile& recording, const ListedRecord& record,
                 SaveFormat format) {
  if (format != SaveFormat::Csv && LacksCalendarDate(recording, record.offset)) {
    Report(options.file + ": record " + std::to_string(record.listNumber), NoCalendarDateMessage());
  }
}

// Reports a finished export and gives its exit status.
ExitStatus Judge(const ExportResult& result, const std::string& recording, std::int32_t listNumber,
                 const std::string& output, SaveFormat format) {
  const ExitStatus status = ExitStatusOf(result.status);
  // A stop says nothing in the window; here it says what was kept.
  const std::string message = result.status == ExportStatus::Stopped
                                  ? StoppedMessage(result, format)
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

ExitStatus ExportOne(const ExportOptions& options, OpenedRecording& opened, SaveFormat format,
                     bool showProgress) {
  const std::optional<ListedRecord> listed =
      ListedRecordNumber(options.file, opened, options.record);
  if (!listed) return ExitStatus::Usage;
  const ListedRecord record = *listed;
  NoteTheDate(options, *opened.file, record, format);
  TerminalProgress progress("Exporting record " + std::to_string(options.record), showProgress);

  if (options.output == kStandardOutputArgument) {
    const auto out = StandardOutput();
    ExportResult result = WriteRecord(*opened.file, record, *out, format, progress);
    if (!out->Close() && result.status != ExportStatus::WriteError) {
      result.status = ExportStatus::WriteError;
      result.error = out->LastError();
    }
    progress.Clear();
    return Judge(result, options.file, record.listNumber, std::string(kStandardOutputName), format);
  }

  fs::path chosen = PathFromUtf8(options.output);
  if (chosen.empty() || IsDirectory(chosen)) {
    chosen /= PathFromUtf8(ProposedFileName(*opened.file, record.offset, format));
  }
  const ExportResult result =
      SaveRecord(LocalFileSystem(), *opened.file, record, chosen, format, progress);
  progress.Clear();
  return Judge(result, options.file, record.listNumber, Utf8Text(chosen), format);
}

// Each record's bar on standard error, and its report as soon as it is saved. A
// record cut short is reported and the next one follows; any other failure ends
// the run.
class AllRecordsReport final : public SaveAllObserver {
 public:
  // output: how the messages name the one file of every record; empty for a
  // file per record.
  AllRecordsReport(const ExportOptions& options, InputFile& recording, SaveFormat format,
                   std::string output, bool showProgress)
      : options_(options),
        recording_(recording),
        format_(format),
        output_(std::move(output)),
        showProgress_(showProgress) {}

  Progress& RecordProgress(const ListedRecord& record, std::size_t count,
                           const fs::path&) override {
    progress_.reset();
    NoteTheDate(options_, recording_, record, format_);
    progress_.emplace(
        "Exporting record " + std::to_string(record.listNumber) + " of " + std::to_string(count),
        showProgress_);
    return *progress_;
  }

  bool RecordSaved(const SavedRecord& saved) override {
    progress_->Clear();
    const std::string output = output_.empty() ? Utf8Text(saved.path) : output_;
    const ExitStatus one =
        Judge(saved.result, options_.file, saved.record.listNumber, output, format_);
    if (one == ExitStatus::CutShort) {
      status = one;
    } else if (one != ExitStatus::Ok) {
      status = one;
      return false;
    }
    return true;
  }

  // Removes the bar of a run that ended before its record was saved.
  void Clear() {
    if (progress_) progress_->Clear();
  }

  ExitStatus status = ExitStatus::Ok;

 private:
  const ExportOptions& options_;
  InputFile& recording_;
  SaveFormat format_;
  std::string output_;
  bool showProgress_;
  std::optional<TerminalProgress> progress_;
};

// The exit status of a whole run, once each record was reported.
ExitStatus JudgeRun(const SaveAllResult& run, AllRecordsReport& report, const std::string& where,
                    std::size_t count) {
  report.Clear();
  if (run.status == ExportStatus::Stopped && run.records.size() == run.saved && !run.outputFailed) {
    // Stopped between two records: the next one was never begun.
    Report(where, "stopped after " + std::to_string(run.saved) + " of " + RecordCount(count));
    return ExitStatus::Interrupted;
  }
  if (run.outputFailed && run.outputError == OutputOutcome::StoppedWhileMade) {
    // Stopped while the one workbook was being made: nothing of it written.
    Report(where, run.outputError.message());
    return ExitStatus::Interrupted;
  }
  if (run.outputFailed) {
    // Unless a record's own write failure said it already.
    if (report.status != ExitStatus::WriteError) {
      Report(where, messages::kErrorFileWrite, run.outputError);
    }
    return report.status == ExitStatus::Ok ? ExitStatus::WriteError : report.status;
  }
  return report.status;
}

// Every record into the folder, as NNNNN_<mode name>.csv.
ExitStatus ExportAllFiles(const ExportOptions& options, OpenedRecording& opened,
                          bool showProgress) {
  const fs::path folder = options.output.empty() ? fs::path(".") : PathFromUtf8(options.output);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Report(Utf8Text(folder), messages::kErrorFileWrite, ec);
    return ExitStatus::WriteError;
  }
  AllRecordsReport report(options, *opened.file, SaveFormat::Csv, {}, showProgress);
  const SaveAllResult run =
      SaveAllRecords(LocalFileSystem(), *opened.file, opened.list.RecordOffsets, folder, report);
  return JudgeRun(run, report, Utf8Text(folder), opened.count());
}

// Every record into one workbook or tidy file: -o names it, or the folder it
// goes into under the recording's name; - is standard output.
ExitStatus ExportAllInOne(const ExportOptions& options, OpenedRecording& opened, SaveFormat format,
                          bool showProgress) {
  if (options.output == kStandardOutputArgument) {
    const std::string name(kStandardOutputName);
    AllRecordsReport report(options, *opened.file, format, name, showProgress);
    const auto out = StandardOutput();
    SaveAllResult run =
        WriteAllRecords(*opened.file, opened.list.RecordOffsets, *out, format, report);
    if (!out->Close() && !run.outputFailed) {
      run.outputFailed = true;
      run.outputError = out->LastError();
    }
    return JudgeRun(run, report, name, opened.count());
  }
  fs::path target = PathFromUtf8(options.output);
  if (target.empty() || IsDirectory(target)) {
    target /= PathFromUtf8(AllRecordsOutputName(PathFromUtf8(options.file), format));
  }
  const std::string name = Utf8Text(target);
  AllRecordsReport report(options, *opened.file, format, name, showProgress);
  const SaveAllResult run = SaveAllRecords(LocalFileSystem(), *opened.file,
                                           opened.list.RecordOffsets, target, format, report);
  return JudgeRun(run, report, name, opened.count());
}

}  // namespace

ExitStatus RunExport(const ExportOptions& options) {
  const std::optional<SaveFormat> format = ChosenFormat(options);
  if (!format) return ExitStatus::Usage;
  if (options.all && *format == SaveFormat::Csv) {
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
  if (!options.all) return ExportOne(options, opened.recording, *format, showProgress);
  if (*format == SaveFormat::Csv) return ExportAllFiles(options, opened.recording, showProgress);
  return ExportAllInOne(options, opened.recording, *format, showProgress);
}

}  // namespace korvan::cli
