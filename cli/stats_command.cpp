// korvan-convert stats: the statistics of records of one recording or many,
// as a readable text, a tidy CSV or JSON, on standard output or into -o OUT
// through the save flow (an existing file is kept as its .BAK). Recordings
// are read side by side (-j) and written in the order given.
#include "cli/stats_command.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "cli/commands.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/opened_recording.hpp"
#include "cli/recording_runner.hpp"
#include "cli/recording_set.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_flow.hpp"
#include "export/statistics/plant_summary.hpp"
#include "export/statistics/recording_reading.hpp"
#include "export/statistics/statistics_output.hpp"
#include "files/path_text.hpp"
#include "recording/display_text.hpp"
#include "recording/messages.hpp"

namespace korvan::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStandardOutputArgument = "-";

bool ToStandardOutput(const std::string& output) {
  return output.empty() || output == kStandardOutputArgument;
}

// Reports how the record's walk ended, as export does; the exit status of it.
ExitStatus JudgeRecord(const std::string& path, const RecordStatistics& stats) {
  const ExportResult& result = stats.result;
  const std::string subject = path + ": record " + std::to_string(stats.listed.listNumber);
  if (result.status == ExportStatus::Stopped) {
    Report(subject, "stopped after " + std::to_string(result.entriesDone) + " of " +
                        std::to_string(result.EventCount) + " events; no statistics of it written");
  } else if (const std::string message = ExportMessage(result); !message.empty()) {
    Report(subject, message, result.error);
  }
  return ExitStatusOf(result.status);
}

std::optional<StatisticsFormat> FormatNamedOrByOutput(const StatsOptions& options) {
  if (options.format == "text") return StatisticsFormat::Text;
  if (options.format == "csv") return StatisticsFormat::Csv;
  if (options.format == "json") return StatisticsFormat::Json;
  if (!options.format.empty()) return std::nullopt;
  if (ToStandardOutput(options.output)) return StatisticsFormat::Text;
  std::string extension = Utf8Text(PathFromUtf8(options.output).extension());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".csv") return StatisticsFormat::Csv;
  if (extension == ".json") return StatisticsFormat::Json;
  return StatisticsFormat::Text;
}

// Why a recording gave no records, as the exit statuses' table says it.
std::string MeaningOf(ExitStatus status) {
  for (const ExitStatusInfo& info : kExitStatuses) {
    if (info.status == status) return std::string(info.meaning);
  }
  return "not read";
}

}  // namespace

std::optional<StatisticsOptions> ParseStatisticsOptions(const std::vector<std::string>& thresholds,
                                                        const std::string& shifts,
                                                        const std::string& percentiles) {
  StatisticsOptions options;
  for (const std::string& text : thresholds) {
    std::string why;
    const auto threshold = ParseThreshold(text, &why);
    if (!threshold) {
      ReportUsage("--threshold " + text + ": " + why);
      return std::nullopt;
    }
    options.thresholds.push_back(*threshold);
  }
  if (options.thresholds.size() > kMostThresholds) {
    ReportUsage("at most " + std::to_string(kMostThresholds) + " thresholds");
    return std::nullopt;
  }
  if (!shifts.empty()) {
    std::string why;
    const auto starts = ParseShifts(shifts, &why);
    if (!starts) {
      ReportUsage("--shifts " + shifts + ": " + why);
      return std::nullopt;
    }
    options.shifts = *starts;
  }
  if (!percentiles.empty()) {
    std::string why;
    const auto asked = ParsePercentiles(percentiles, &why);
    if (!asked) {
      ReportUsage("--percentiles " + percentiles + ": " + why);
      return std::nullopt;
    }
    options.percentiles = *asked;
  }
  return options;
}

namespace {

// The command line's part of the reading: bars on standard error, every
// failure reported as it comes, the output never the recording.
class CommandLineReading final : public ReadingSteps {
 public:
  CommandLineReading(RecordingStatistics& out, const RecordSelection& selection,
                     const std::string& output, bool showProgress, const EachRecord& each)
      : out_(out), selection_(selection), output_(output), shown_(showProgress), each_(each) {}

  Progress& Scanning() override {
    return bar_.emplace("Scanning " + PrintableUtf8(out_.recording), shown_);
  }
  bool ScanStopped(OpenOutcome outcome) override {
    bar_.reset();
    return outcome != OpenOutcome::CannotOpen && InterruptRequested();
  }
  std::optional<std::vector<ListedRecord>> Chosen(InputFile& recording,
                                                  const RecordList& list) override {
    if (!ToStandardOutput(output_) && recording.IsSameFile(PathFromUtf8(output_))) {
      out_.isOutput = true;
      out_.status = ExitStatus::WriteError;
      return std::nullopt;
    }
    if (ToStandardOutput(output_) && IsSameFile(recording, *StandardOutput())) {
      Report("-", "standard output is the recording itself");
      out_.status = ExitStatus::WriteError;
      return std::nullopt;
    }
    std::vector<ListedRecord> records;
    const std::size_t count = list.lines.size();
    if (selection_.all) {
      for (std::size_t i = 0; i < count; ++i) records.push_back(ListedAt(list, i));
      return records;
    }
    const std::int64_t number = selection_.record;
    if (number < 1 || static_cast<std::uint64_t>(number) > count) {
      ReportUsage(out_.recording + ": no record " + std::to_string(number) + "; the file holds " +
                  RecordCount(count) + " (1 to " + std::to_string(count) + ")");
      out_.status = ExitStatus::Usage;
      return std::nullopt;
    }
    records.push_back(ListedAt(list, static_cast<std::size_t>(number - 1)));
    return records;
  }
  bool StopBefore(std::size_t index, std::size_t count) override {
    if (!InterruptRequested()) return false;
    Report(out_.recording, "stopped after " + std::to_string(index) + " of " + RecordCount(count));
    return true;
  }
  Progress& Reading(std::size_t, std::size_t count, const ListedRecord& record) override {
    return bar_.emplace("Counting record " + std::to_string(record.listNumber) +
                            (count > 1 ? " of " + std::to_string(count) : std::string()),
                        shown_);
  }
  bool Done(InputFile& recording, const ListedRecord& record, RecordStatistics& stats,
            Progress&) override {
    bar_.reset();
    const ExitStatus status = JudgeRecord(out_.recording, stats);
    if (stats.result.status == ExportStatus::Stopped) return false;
    if (each_) each_(recording, record, stats, shown_);
    if (out_.status == ExitStatus::Ok) out_.status = status;
    return true;
  }

 private:
  RecordingStatistics& out_;
  const RecordSelection& selection_;
  const std::string& output_;
  bool shown_;
  const EachRecord& each_;
  std::optional<TerminalProgress> bar_;
};

}  // namespace

RecordingStatistics StatisticsOfRecording(const std::string& path, FileSystem& fs,
                                          const RecordSelection& selection,
                                          const StatisticsOptions& options,
                                          const std::string& output, bool showProgress,
                                          const EachRecord& each) {
  RecordingStatistics out;
  out.recording = path;
  CommandLineReading steps(out, selection, output, showProgress, each);
  RecordingReading read = ReadRecording(fs, PathFromUtf8(path), options, steps);
  switch (read.end) {
    case ReadingEnd::Unreadable:
      out.status = ExitStatusOf(read.outcome);
      out.stopped = out.status == ExitStatus::Interrupted;
      if (const std::string_view message = OpenMessage(read.outcome); !message.empty()) {
        Report(path, message, read.error);
        out.unreadable = WithReason(message, read.error);
      }
      break;
    case ReadingEnd::Stopped:
      if (read.chosen == 0) Report(path, "stopped during the scan");
      out.status = ExitStatus::Interrupted;
      out.stopped = true;
      break;
    case ReadingEnd::Refused:
    case ReadingEnd::Read:
      break;
  }
  out.records = std::move(read.records);
  return out;
}

ExitStatus RunStats(const StatsOptions& options) {
  const auto format = FormatNamedOrByOutput(options);
  if (!format) {
    ReportUsage("--format " + options.format + ": text, csv or json");
    return ExitStatus::Usage;
  }
  const auto statistics =
      ParseStatisticsOptions(options.thresholds, options.shifts, options.percentiles);
  if (!statistics) return ExitStatus::Usage;
  const bool toStandardOutput = ToStandardOutput(options.output);
  std::error_code ec;
  if (!toStandardOutput && fs::is_directory(PathFromUtf8(options.output), ec)) {
    ReportUsage(options.output + ": a folder; -o names the file the statistics go to");
    return ExitStatus::Usage;
  }
  const RecordingSet set = GatherRecordings(options.files, options.recursive);
  const bool showProgress = !options.quiet && StandardErrorIsTerminal();
  const RecordSelection selection{options.record, options.all};

  ExitStatus status = set.failure;
  const auto note = [&status](ExitStatus one) {
    if (status == ExitStatus::Ok) status = one;
  };
  StatisticsWriter writer(*format);
  const auto out = StandardOutput();
  bool outputFailed = false;
  std::string kept;  // for -o FILE: written once every recording is counted
  bool refused = false;
  bool stopped = false;
  const auto put = [&](const std::string& text) {
    if (!toStandardOutput) {
      kept += text;
    } else if (!outputFailed && !text.empty() && !out->Write(text)) {
      outputFailed = true;
    }
  };
  put(writer.Begin());
  PlantSummaryBuilder summary(*statistics);
  const auto take = [&](RecordingStatistics& r) {
    if (r.isOutput) {
      Report(options.output, messages::kErrorFileWrite, FileError::IsTheRecording);
      refused = true;
    }
    for (const RecordStatistics& record : r.records) {
      put(writer.Record(r.recording, record));
      summary.Add(r.recording, record);
    }
    if (r.records.empty()) {
      if (r.status == ExitStatus::Ok) {
        summary.Empty(r.recording);
      } else {
        summary.Failed(r.recording, MeaningOf(r.status));
      }
    }
    note(r.status);
    stopped = stopped || r.stopped;
  };

  std::size_t done = 0;
  if (!set.many()) {
    for (const std::string& path : set.paths) {
      RecordingStatistics r = StatisticsOfRecording(path, LocalFileSystem(), selection, *statistics,
                                                    options.output, showProgress);
      take(r);
      ++done;
    }
  } else {
    RunnerOptions runner;
    runner.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
    runner.showProgress = showProgress;
    runner.label = "Counting " + std::to_string(set.paths.size()) + " recordings";
    done = RunRecordings<RecordingStatistics>(
        set.paths, runner,
        [&](std::size_t i, FileSystem& files) {
          return StatisticsOfRecording(set.paths[i], files, selection, *statistics, options.output,
                                       false);
        },
        [&](std::size_t, RecordingStatistics& r) { take(r); });
    if (done < set.paths.size() && !stopped) {
      Report(set.paths[done], "stopped before it was read; " + std::to_string(done) + " of " +
                                  std::to_string(set.paths.size()) + " recordings counted");
      stopped = true;
    }
  }
  // Several recordings: what each of them and all of them come to.
  if (set.many() && !set.paths.empty() && !stopped) put(writer.Summary(summary.Finish()));
  put(writer.End());
  // A stop is what a script must tell first, whatever failed before it.
  if (stopped) status = ExitStatus::Interrupted;

  if (toStandardOutput) {
    if (outputFailed || !out->Close()) {
      Report(kStandardOutputName, messages::kErrorFileWrite, out->LastError());
      return status == ExitStatus::Ok ? ExitStatus::WriteError : status;
    }
    return status;
  }
  if (refused) return ExitStatus::WriteError;
  // Statistics cut short by a stop are no output to keep.
  if (stopped) {
    Report(options.output, "stopped before the output was put in place; nothing was written");
    return ExitStatus::Interrupted;
  }
  // Each recording was compared with the output as it was opened.
  const MemoryInput none(std::vector<std::uint8_t>{});
  const ExportResult saved = SaveOutput(
      LocalFileSystem(), none, PathFromUtf8(options.output), kDocumentBackup,
      [&](OutputFile& file) {
        ExportResult result;
        if (!file.Write(kept)) {
          result.status = ExportStatus::WriteError;
          result.error = file.LastError();
        }
        return result;
      },
      [] { return InterruptRequested(); });
  ReportBackup(saved.replaced, options.output);
  if (saved.status == ExportStatus::Stopped) {
    // The statistics were complete; the stop came while they were stored.
    Report(options.output, StoppedWhenCompleteMessage());
    return ExitStatus::Interrupted;
  }
  if (saved.status == ExportStatus::WriteError) {
    Report(options.output, messages::kErrorFileWrite, saved.error);
    if (const auto previous = NotWrittenMessage(saved); !previous.empty())
      Report(options.output, previous);
    return status == ExitStatus::Ok ? ExitStatus::WriteError : status;
  }
  return status;
}

}  // namespace korvan::cli
