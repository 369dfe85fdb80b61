// korvan-convert export: one record, or every record, of one recording or
// many, as the fixed CSV, a workbook or a tidy CSV, through the same save flow
// as the window (each output appears whole, an existing file is kept as its
// backup).
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/opened_recording.hpp"
#include "cli/recording_runner.hpp"
#include "cli/recording_set.hpp"
#include "cli/standard_streams.hpp"
#include "cli/stats_command.hpp"
#include "cli/terminal_progress.hpp"
#include "export/formats/format_settings.hpp"
#include "export/formats/output_format.hpp"
#include "export/formats/writer/output_outcome.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_all.hpp"
#include "export/save/save_flow.hpp"
#include "export/save/save_record.hpp"
#include "export/save/writer_ends.hpp"
#include "files/path_text.hpp"
#include "recording/messages.hpp"

namespace korvan::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStandardOutputArgument = "-";

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The formats this build writes, by their --format words: "csv or tidy".
std::string BuiltFormats() {
  std::string words;
  std::vector<std::string_view> built;
  for (const OutputFormat& format : OutputFormats()) {
    if (format.available()) built.push_back(format.name);
  }
  for (std::size_t i = 0; i < built.size(); ++i) {
    if (i > 0) words += i + 1 == built.size() ? " or " : ", ";
    words += built[i];
  }
  return words;
}

// Which formats each extension names, from the table: ".csv names csv or tidy,
// .xlsx names xlsx".
std::string ExtensionRules() {
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> rules;
  for (const OutputFormat& format : OutputFormats()) {
    auto rule = std::find_if(rules.begin(), rules.end(),
                             [&](const auto& r) { return r.first == format.extension; });
    if (rule == rules.end()) rule = rules.insert(rules.end(), {format.extension, {}});
    rule->second.push_back(format.name);
  }
  std::string text;
  for (const auto& [extension, names] : rules) {
    if (!text.empty()) text += ", ";
    text += '.';
    text += extension;
    text += " names ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) text += " or ";
      text += names[i];
    }
  }
  return text;
}

// The format: --format, else the output's name (FormatForName: .xlsx the
// workbook), else the fixed CSV. A name whose extension is another format's
// than --format's is a usage error, and so is a format this build does not write.
const OutputFormat* ChosenFormat(const ExportOptions& options) {
  const fs::path output = PathFromUtf8(options.output);
  const bool named =
      !options.output.empty() && options.output != kStandardOutputArgument && !IsDirectory(output);
  const OutputFormat* asked = options.format.empty() ? nullptr : FormatNamed(options.format);
  const OutputFormat* format = asked;
  if (named) {
    format = &FormatForName(output, asked);
    if (asked != nullptr && format != asked) {
      ReportUsage(options.output + ": the name's extension does not go with --format " +
                  options.format + " (" + ExtensionRules() + ")");
      return nullptr;
    }
  }
  if (format == nullptr) format = &OutputFormats().front();
  if (!format->available()) {
    ReportUsage(std::string(format->name) + " is not available in this build; --format " +
                BuiltFormats());
    return nullptr;
  }
  return format;
}

// A record without a calendar date, saved with dates: its times are times of day.
void NoteTheDate(const ExportOptions& options, const ListedRecord& record,
                 const OutputFormat& format) {
  if (format.datedTimes && record.facts.knownMode() && !record.facts.calendarDate) {
    Report(options.file + ": record " + std::to_string(record.listNumber), NoCalendarDateMessage());
  }
}

// Before the first byte to standard output, of a format that cannot be
// written until all of it is made: so that a reader does not take the wait for
// a hang.
void NoteMadeBeforeWritten(const OutputFormat& format) {
  if (!format.madeBeforeWritten.empty()) Report(kStandardOutputName, format.madeBeforeWritten);
}

// A write that waited for a pipe's reader and gave up on an interrupt: the
// export was stopped.
bool StoppedWhileWaiting(const std::error_code& error) {
  return error == std::errc::interrupted && InterruptRequested();
}

// Reports a finished export (what became of the file its name held first)
// and gives its exit status.
ExitStatus Judge(ExportResult result, const std::string& recording, std::int32_t listNumber,
                 const std::string& output, const OutputFormat& format) {
  ReportBackup(result.replaced, output);
  if (result.status == ExportStatus::WriteError && StoppedWhileWaiting(result.error)) {
    result.status = ExportStatus::Stopped;
    result.error.clear();
  }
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
      if (const auto kept = NotWrittenMessage(result); !kept.empty()) Report(output, kept);
      break;
    case MessageSubject::Recording:
      Report(recording + ": record " + std::to_string(listNumber), message, result.error);
      // What could be read is kept, and said to be a part.
      if (result.kept == OutputKept::Partial) Report(output, PartialMessage(result));
      break;
  }
  return status;
}

// The stem of the recording's name, which the files of several recordings in
// one folder begin with: "demo" for data/demo.esd.
std::string RecordingStem(const std::string& recording) {
  return Utf8Text(PathFromUtf8(recording).stem());
}

// namedAfterRecording: into a folder of several recordings' files, as
// <recording>_<mode>.csv.
ExitStatus ExportOne(const ExportOptions& options, OpenedRecording& opened,
                     const OutputFormat& format, bool showProgress,
                     bool namedAfterRecording = false) {
  const std::optional<ListedRecord> listed =
      ListedRecordNumber(options.file, opened, options.record);
  if (!listed) return ExitStatus::Usage;
  const ListedRecord record = *listed;
  NoteTheDate(options, record, format);
  TerminalProgress progress("Exporting record " + std::to_string(options.record), showProgress);

  if (options.output == kStandardOutputArgument) {
    NoteMadeBeforeWritten(format);
    const auto out = StandardOutput();
    const ExportResult result = WriteToStream(*opened.file, *out, [&](OutputFile& stream) {
      return WriteRecord(*opened.file, record, stream, format, progress);
    });
    progress.Clear();
    return Judge(result, options.file, record.listNumber, std::string(kStandardOutputName), format);
  }

  fs::path chosen = PathFromUtf8(options.output);
  if (chosen.empty() || IsDirectory(chosen)) {
    std::string name = ProposedFileName(record.facts.modeName(), format);
    if (namedAfterRecording) name.insert(0, RecordingStem(options.file) + "_");
    chosen /= PathFromUtf8(name);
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
  AllRecordsReport(const ExportOptions& options, const OutputFormat& format, std::string output,
                   bool showProgress)
      : options_(options),
        format_(format),
        output_(std::move(output)),
        showProgress_(showProgress) {}

  Progress& RecordProgress(const ListedRecord& record, std::size_t count,
                           const fs::path&) override {
    progress_.reset();
    NoteTheDate(options_, record, format_);
    progress_.emplace(
        "Exporting record " + std::to_string(record.listNumber) + " of " + std::to_string(count),
        showProgress_);
    return *progress_;
  }

  bool RecordSaved(const SavedRecord& saved) override {
    progress_->Clear();
    // The one file's stop is said once the file is made, or given up (JudgeRun).
    if (!output_.empty() && saved.result.status == ExportStatus::Stopped) {
      status = ExitStatus::Interrupted;
      return false;
    }
    const std::string output = output_.empty() ? Utf8Text(saved.path) : output_;
    const ExitStatus one =
        Judge(saved.result, options_.file, saved.record.listNumber, output, format_);
    if (Finished(saved.result.status)) {
      if (status == ExitStatus::Ok) status = one;
    } else {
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
  const OutputFormat& format_;
  std::string output_;
  bool showProgress_;
  std::optional<TerminalProgress> progress_;
};

// What a stopped run's one file holds: every record where it was complete
// when the stop came, the stopped record's rows, the records before a stop
// between two records, or nothing where it was given up.
void ReportStoppedFile(const SaveAllResult& run, const OutputFormat& format,
                       const std::string& where, std::size_t count) {
  if (run.stoppedWhenComplete) {
    Report(where, StoppedWhenCompleteMessage());
    return;
  }
  if (run.kept == OutputKept::Partial && run.records.size() > run.saved) {
    ExportResult partial = run.records.back().result;
    partial.kept = OutputKept::Partial;
    Report(where, StoppedMessage(partial, format));
    return;
  }
  if (run.kept == OutputKept::Partial || run.kept == OutputKept::Whole) {
    Report(where, "stopped after " + std::to_string(run.saved) + " of " + RecordCount(count) +
                      "; the output is partial");
    return;
  }
  ExportResult givenUp;
  givenUp.kept = run.kept;
  Report(where, StoppedMessage(givenUp, format));
}

// The exit status of a whole run, once each record was reported; oneFile:
// every record went into the one file `where`.
ExitStatus JudgeRun(SaveAllResult run, AllRecordsReport& report, const std::string& where,
                    std::size_t count, const OutputFormat& format, bool oneFile) {
  report.Clear();
  if (oneFile) ReportBackup(run.replaced, where);
  if (run.outputFailed && StoppedWhileWaiting(run.outputError)) {
    run.outputFailed = false;
    run.status = ExportStatus::Stopped;
  }
  if (oneFile && run.status == ExportStatus::Stopped && !run.outputFailed) {
    ReportStoppedFile(run, format, where, count);
    return ExitStatus::Interrupted;
  }
  if (run.status == ExportStatus::Stopped && run.records.size() == run.saved && !run.outputFailed) {
    // Stopped between two records: the next one was never begun.
    Report(where, "stopped after " + std::to_string(run.saved) + " of " + RecordCount(count));
    return ExitStatus::Interrupted;
  }
  if (oneFile && run.status == ExportStatus::ReadError && run.kept == OutputKept::Partial) {
    Report(where, "the output is partial: it holds " + std::to_string(run.saved) + " of " +
                      RecordCount(count) + " whole");
  }
  if (run.outputFailed) {
    // Unless a record's own write failure said it already.
    if (report.status != ExitStatus::WriteError) {
      Report(where, messages::kErrorFileWrite, run.outputError);
      ExportResult failed;
      failed.status = ExportStatus::WriteError;
      failed.error = run.outputError;
      failed.kept = run.kept;
      if (const auto kept = NotWrittenMessage(failed); !kept.empty()) Report(where, kept);
    }
    return report.status == ExitStatus::Ok ? ExitStatus::WriteError : report.status;
  }
  return report.status;
}

// Every record into the folder, as <recording>_NNNNN_<mode name>.csv.
ExitStatus ExportAllFiles(const ExportOptions& options, OpenedRecording& opened,
                          const OutputFormat& format, bool showProgress) {
  const fs::path folder = options.output.empty() ? fs::path(".") : PathFromUtf8(options.output);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Report(Utf8Text(folder), messages::kErrorFileWrite, ec);
    return ExitStatus::WriteError;
  }
  AllRecordsReport report(options, format, {}, showProgress);
  const SaveAllResult run = SaveAllRecords(LocalFileSystem(), *opened.file, opened.list, folder,
                                           format, report, RecordingStem(options.file));
  return JudgeRun(run, report, Utf8Text(folder), opened.count(), format, false);
}

// Every record into one workbook or tidy file: -o names it, or the folder it
// goes into under the recording's name; - is standard output.
ExitStatus ExportAllInOne(const ExportOptions& options, OpenedRecording& opened,
                          const OutputFormat& format, bool showProgress) {
  if (options.output == kStandardOutputArgument) {
    const std::string name(kStandardOutputName);
    AllRecordsReport report(options, format, name, showProgress);
    NoteMadeBeforeWritten(format);
    const auto out = StandardOutput();
    const SaveAllResult run = WriteAllRecords(*opened.file, opened.list, *out, format, report);
    return JudgeRun(run, report, name, opened.count(), format, true);
  }
  fs::path target = PathFromUtf8(options.output);
  if (target.empty() || IsDirectory(target)) {
    target /= PathFromUtf8(AllRecordsOutputName(PathFromUtf8(options.file), format));
  }
  const std::string name = Utf8Text(target);
  AllRecordsReport report(options, format, name, showProgress);
  const SaveAllResult run =
      SaveAllRecords(LocalFileSystem(), *opened.file, opened.list, target, format, report);
  return JudgeRun(run, report, name, opened.count(), format, true);
}

// One recording's export, as a run of it alone does it; many: one of several
// recordings into one folder, whose files are named after it.
ExitStatus ExportRecording(const ExportOptions& options, const OutputFormat& format,
                           bool showProgress, FileSystem& fs, bool many) {
  OpenedForCommand opened = OpenNamedRecording(options.file, showProgress, fs);
  if (opened.status != ExitStatus::Ok) return opened.status;
  if (options.output == kStandardOutputArgument && StandardOutputIsTheRecording(opened.recording)) {
    return ExitStatus::WriteError;
  }
  if (!options.all) return ExportOne(options, opened.recording, format, showProgress, many);
  if (!format.allInOneFile) {
    return ExportAllFiles(options, opened.recording, format, showProgress);
  }
  return ExportAllInOne(options, opened.recording, format, showProgress);
}

// The status of a run of several recordings: the first failure's, a stop's
// before any.
class RunStatus {
 public:
  void Note(ExitStatus one) {
    if (one == ExitStatus::Interrupted) stopped_ = true;
    if (status_ == ExitStatus::Ok) status_ = one;
  }
  ExitStatus status() const { return stopped_ ? ExitStatus::Interrupted : status_; }
  bool stopped() const { return stopped_; }

 private:
  ExitStatus status_ = ExitStatus::Ok;
  bool stopped_ = false;
};

RunnerOptions Runner(const ExportOptions& options, std::size_t count, bool showProgress) {
  RunnerOptions runner;
  runner.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
  runner.showProgress = showProgress;
  runner.label = "Exporting " + std::to_string(count) + " recordings";
  return runner;
}

void SayStopBefore(const RecordingSet& set, std::size_t done, RunStatus& status) {
  if (done >= set.paths.size()) return;
  if (!status.stopped()) {
    Report(set.paths[done], "stopped before it was read; " + std::to_string(done) + " of " +
                                std::to_string(set.paths.size()) + " recordings exported");
  }
  status.Note(ExitStatus::Interrupted);
}

// Every record of every recording into one workbook or tidy file (or standard
// output), recording after recording, each record named with its recording.
ExitStatus ExportManyInOne(const ExportOptions& options, const RecordingSet& set,
                           const OutputFormat& format, bool showProgress, RunStatus& status) {
  const bool toStandardOutput = options.output == kStandardOutputArgument;
  const fs::path target = PathFromUtf8(options.output);
  const std::string name = toStandardOutput ? std::string(kStandardOutputName) : options.output;
  if (!toStandardOutput) {
    for (const std::string& path : set.paths) {
      std::error_code ec;
      if (fs::equivalent(PathFromUtf8(path), target, ec)) {
        Report(name, messages::kErrorFileWrite, FileError::IsTheRecording);
        return ExitStatus::WriteError;
      }
    }
  }
  WriterOptions writerOptions;
  writerOptions.allRecords = true;
  writerOptions.recordings = true;
  const auto writeAll = [&](OutputFile& out) {
    ExportResult result;
    const std::unique_ptr<OutputWriter> writer = MakeWriter(format, out, writerOptions, result);
    if (writer == nullptr) return result;
    bool fileFailed = false;
    // One file: the recordings one after another, on one worker.
    RunnerOptions runner = Runner(options, set.paths.size(), showProgress);
    runner.jobs = 1;
    const std::size_t done = RunRecordings<ExitStatus>(
        set.paths, runner,
        [&](std::size_t i, FileSystem& files) {
          if (fileFailed) return ExitStatus::Ok;
          ExportOptions one = options;
          one.file = set.paths[i];
          OpenedForCommand opened = OpenNamedRecording(one.file, false, files);
          if (opened.status != ExitStatus::Ok) return opened.status;
          if (toStandardOutput && StandardOutputIsTheRecording(opened.recording)) {
            fileFailed = true;
            return ExitStatus::WriteError;
          }
          AllRecordsReport report(one, format, name, false);
          writer->BeginRecording(one.file);
          const SaveAllResult run =
              AddAllRecords(*writer, *opened.recording.file, opened.recording.list, report);
          if (!Finished(run.status) && run.status != ExportStatus::Stopped) fileFailed = true;
          return JudgeRun(run, report, name, opened.recording.count(), format, false);
        },
        [&](std::size_t, ExitStatus& one) { status.Note(one); });
    SayStopBefore(set, done, status);
    TerminalProgress finishing("Finishing " + name, showProgress);
    if (FinishWriter(*writer, finishing, result) && status.stopped()) {
      result.status = ExportStatus::Stopped;
    }
    return result;
  };
  // Each recording was compared with the output above (and standard output
  // with each recording as it was opened).
  const MemoryInput none(std::vector<std::uint8_t>{});
  ExportResult written;
  if (toStandardOutput) {
    NoteMadeBeforeWritten(format);
    const auto out = StandardOutput();
    written = WriteToStream(none, *out, writeAll);
  } else {
    written = SaveOutput(
        LocalFileSystem(), none, target, format.backup, writeAll,
        [] { return InterruptRequested(); }, ScratchFor(format));
  }
  ReportBackup(written.replaced, name);
  if (written.status == ExportStatus::WriteError && StoppedWhileWaiting(written.error)) {
    status.Note(ExitStatus::Interrupted);
  } else if (written.status == ExportStatus::WriteError &&
             status.status() != ExitStatus::WriteError) {
    Report(name, messages::kErrorFileWrite, written.error);
    if (const auto kept = NotWrittenMessage(written); !kept.empty()) Report(name, kept);
    status.Note(ExitStatus::WriteError);
  }
  if (written.status == ExportStatus::Stopped) {
    ExportResult said;
    said.kept = written.kept;
    if (written.stoppedWhenComplete) {
      Report(name, StoppedWhenCompleteMessage());
    } else if (written.kept == OutputKept::Previous || written.kept == OutputKept::Nothing) {
      Report(name, StoppedMessage(said, format));
    } else {
      Report(name, "stopped; the output is partial");
    }
    status.Note(ExitStatus::Interrupted);
  }
  return status.status();
}

// Several recordings (or a folder's): each into the folder -o names (or the
// current one), side by side, its files named after it; or all into one file.
ExitStatus ExportMany(const ExportOptions& options, const RecordingSet& set,
                      const OutputFormat& format, bool showProgress) {
  RunStatus status;
  status.Note(set.failure);
  if (set.paths.empty()) return status.status();
  const bool oneFile = options.all && format.allInOneFile && !options.output.empty() &&
                       !IsDirectory(PathFromUtf8(options.output));
  if (oneFile) return ExportManyInOne(options, set, format, showProgress, status);

  if (options.output == kStandardOutputArgument) {
    ReportUsage("the files of several recordings go into a folder, -o DIR, not -");
    return ExitStatus::Usage;
  }
  const fs::path folder = options.output.empty() ? fs::path(".") : PathFromUtf8(options.output);
  std::error_code ec;
  if (fs::exists(folder, ec) && !IsDirectory(folder)) {
    ReportUsage(options.output + ": not a folder; the files of several recordings go into -o DIR");
    return ExitStatus::Usage;
  }
  if (const std::string shared = SharedStem(set.paths); !shared.empty()) {
    ReportUsage(shared +
                ": recordings of the same name, whose files would replace one another in " +
                Utf8Text(folder) + "; export them into folders of their own");
    return ExitStatus::Usage;
  }
  fs::create_directories(folder, ec);
  if (ec) {
    Report(Utf8Text(folder), messages::kErrorFileWrite, ec);
    return ExitStatus::WriteError;
  }
  const std::size_t done = RunRecordings<ExitStatus>(
      set.paths, Runner(options, set.paths.size(), showProgress),
      [&](std::size_t i, FileSystem& files) {
        ExportOptions one = options;
        one.file = set.paths[i];
        one.output = Utf8Text(folder);
        return ExportRecording(one, format, false, files, true);
      },
      [&](std::size_t, ExitStatus& one) { status.Note(one); });
  SayStopBefore(set, done, status);
  return status.status();
}

}  // namespace

ExitStatus RunExport(const ExportOptions& options) {
  const OutputFormat* chosen = ChosenFormat(options);
  if (chosen == nullptr) return ExitStatus::Usage;
  // The format's own options, each checked against those its row declares.
  FormatSettings settings;
  for (const std::string& text : options.formatOptions) {
    const std::string wrong = SetOption(*chosen, text, settings);
    if (!wrong.empty()) {
      ReportUsage(wrong);
      return ExitStatus::Usage;
    }
  }
  // The Statistics sheet's thresholds and shifts, read as stats reads them.
  const std::optional<StatisticsOptions> statistics =
      ParseStatisticsOptions(options.thresholds, options.shifts);
  if (!statistics) return ExitStatus::Usage;
  OutputFormat given = WithSettings(*chosen, settings);
  given.statistics = &*statistics;
  const OutputFormat* format = &given;
  if (options.all && !format->allInOneFile) {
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
  const RecordingSet set = GatherRecordings(options.files, options.recursive);
  if (set.many()) return ExportMany(options, set, *format, showProgress);
  if (set.paths.empty()) return set.failure;
  ExportOptions one = options;
  one.file = set.paths.front();
  return ExportRecording(one, *format, showProgress, LocalFileSystem(), false);
}

}  // namespace korvan::cli
