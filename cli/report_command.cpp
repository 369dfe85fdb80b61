// korvan-convert report: every record of the recordings given, counted as
// stats counts them and read as the chart draws them (side by side with -j),
// then drawn into one PDF in the order given, through the save flow (an
// existing file is kept as its .BAK) or onto standard output.
#include "cli/report_command.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "cli/drawn_output.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/qt_start.hpp"
#include "cli/recording_runner.hpp"
#include "cli/recording_set.hpp"
#include "cli/standard_streams.hpp"
#include "cli/stats_command.hpp"
#include "cli/terminal_progress.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_flow.hpp"
#include "export/views/record_series.hpp"
#include "files/path_text.hpp"
#include "recording/messages.hpp"
#include "report/audit_report.hpp"
#include "report/report_output.hpp"

namespace korvan::cli {

namespace {

struct RecordingReport {
  RecordingStatistics statistics;
  std::vector<RecordSeries> series;  // beside statistics.records
};

RecordingReport ReadRecording(const std::string& path, FileSystem& fs,
                              const StatisticsOptions& options, const std::string& output,
                              bool showProgress) {
  RecordingReport read;
  read.statistics = StatisticsOfRecording(
      path, fs, RecordSelection{1, true}, options, output, showProgress,
      [&read](InputFile& file, const ListedRecord& record, RecordStatistics&, bool shown) {
        TerminalProgress progress("Reading record " + std::to_string(record.listNumber), shown);
        read.series.push_back(report::ReportSeriesOf(file, record, progress));
      });
  return read;
}

}  // namespace

ExitStatus RunReport(const ReportOptions& options, char* argv0, const std::string& program) {
  const auto statistics =
      ParseStatisticsOptions(options.thresholds, options.shifts, options.percentiles);
  if (!statistics) return ExitStatus::Usage;
  const bool toStandardOutput = options.output == kStandardOutputArgument;
  const RecordingSet set = GatherRecordings(options.files, options.recursive);
  const bool showProgress = !options.quiet && StandardErrorIsTerminal();

  report::ReportContents contents;
  contents.options = *statistics;
  ExitStatus status = set.failure;
  bool stopped = false;
  bool refused = false;
  const auto take = [&](RecordingReport& r) {
    RecordingStatistics& s = r.statistics;
    if (s.isOutput) {
      Report(options.output, messages::kErrorFileWrite, FileError::IsTheRecording);
      refused = true;
    }
    if (status == ExitStatus::Ok) status = s.status;
    stopped = stopped || s.stopped;
    if (!s.unreadable.empty()) contents.unreadable[contents.recordings.size()] = s.unreadable;
    contents.recordings.push_back(s.recording);
    for (std::size_t i = 0; i < s.records.size(); ++i) {
      contents.records.push_back({s.recording, std::move(s.records[i]), std::move(r.series[i])});
    }
  };
  const std::string output = toStandardOutput ? std::string() : options.output;
  if (!set.many()) {
    for (const std::string& path : set.paths) {
      RecordingReport r = ReadRecording(path, LocalFileSystem(), *statistics, output, showProgress);
      take(r);
    }
  } else {
    RunnerOptions runner;
    runner.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
    runner.showProgress = showProgress;
    runner.label = "Reading " + std::to_string(set.paths.size()) + " recordings";
    runner.readsPerByte = 3;
    const std::size_t done = RunRecordings<RecordingReport>(
        set.paths, runner,
        [&](std::size_t i, FileSystem& files) {
          return ReadRecording(set.paths[i], files, *statistics, output, false);
        },
        [&](std::size_t, RecordingReport& r) { take(r); });
    if (done < set.paths.size() && !stopped) {
      Report(set.paths[done], "stopped before it was read; " + std::to_string(done) + " of " +
                                  std::to_string(set.paths.size()) + " recordings read");
      stopped = true;
    }
  }
  const std::string name = toStandardOutput ? std::string(kStandardOutputName) : options.output;
  if (stopped) {
    Report(name, "stopped; no report written");
    return ExitStatus::Interrupted;
  }
  if (refused) return ExitStatus::WriteError;
  if (contents.records.empty() && status != ExitStatus::Ok) return status;

  const QtWithoutDisplay qt(argv0);
  contents.program = QString::fromStdString(program);
  contents.made = QDateTime::currentDateTime();
  contents.pageSize = options.paper == "letter" ? QPageSize(QPageSize::Letter)
                      : options.paper == "a4"   ? QPageSize(QPageSize::A4)
                                                : report::PageSizeFor(QLocale::system());

  // Drawn a record and a page at a time, stopped between any two.
  const auto write = [&](OutputFile& out) {
    return report::WriteAuditReportTo(contents, out, [] { return InterruptRequested(); });
  };
  // Each recording was compared with the output as it was opened.
  const MemoryInput none(std::vector<std::uint8_t>{});
  const ExportResult written = WriteDrawnOutput(none, options.output, kDocumentBackup, write);
  if (written.status == ExportStatus::Stopped) {
    Report(name, written.stoppedWhenComplete ? StoppedWhenCompleteMessage()
                 : toStandardOutput
                     ? "stopped while the report was written; what was written is unfinished"
                     : "stopped before the report was put in place; nothing was written");
    return ExitStatus::Interrupted;
  }
  if (written.status == ExportStatus::WriteError) {
    Report(name, messages::kErrorFileWrite, written.error);
    if (const auto kept = NotWrittenMessage(written); !kept.empty()) Report(name, kept);
    return status == ExitStatus::Ok ? ExitStatus::WriteError : status;
  }
  return status;
}

}  // namespace korvan::cli
