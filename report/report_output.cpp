#include "report/report_output.hpp"

#include <system_error>
#include <utility>

#include <QIODevice>

#include "export/statistics/record_statistics.hpp"

namespace korvan::report {

namespace {

// The PDF written through the file layer as it is made, as every output is.
class OutputDevice final : public QIODevice {
 public:
  explicit OutputDevice(OutputFile& out) : out_(out) { open(QIODevice::WriteOnly); }
  bool failed() const { return failed_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (failed_ || !out_.Write({data, static_cast<std::size_t>(size)})) {
      failed_ = true;
      return -1;
    }
    return size;
  }

 private:
  OutputFile& out_;
  bool failed_ = false;
};

}  // namespace

RecordSeries ReportSeriesOf(InputFile& recording, const ListedRecord& record, Progress& progress) {
  return ReadRecordSeries(recording, record, kReportChartColumns, progress);
}

ReportRecord ReadReportRecord(InputFile& recording, std::string recordingName,
                              const ListedRecord& record, const StatisticsOptions& options,
                              Progress& progress) {
  ReportRecord read;
  read.recording = std::move(recordingName);
  read.stats = StatisticsOf(recording, record, options, progress);
  if (read.stats.result.status != ExportStatus::Stopped) {
    read.series = ReportSeriesOf(recording, record, progress);
  }
  return read;
}

ExportResult WriteAuditReportTo(const ReportContents& contents, OutputFile& out,
                                const StopCheck& stop) {
  ExportResult result;
  OutputDevice device(out);
  const ReportEnd end = WriteAuditReport(contents, device, stop);
  // The file layer gives a write up as interrupted only for a stop.
  const bool interrupted = device.failed() && out.LastError() == std::errc::interrupted;
  if (end == ReportEnd::Stopped || interrupted) {
    result.status = ExportStatus::Stopped;
    result.kept = OutputKept::Previous;
  } else if (end == ReportEnd::Failed || device.failed()) {
    result.status = ExportStatus::WriteError;
    result.error = out.LastError();
  }
  return result;
}

}  // namespace korvan::report
