// The audit report of any records. The input is a recording from offset 512
// on, as the export harness takes it; the records it looks at are read as the
// report reads them, at thresholds and shifts the input picks, and drawn into
// a PDF in memory on A4 or Letter: a whole PDF, drawn in as many parts as the
// report says it has; then stopped at a point the input picks among those
// where it asks (between records and between pages): it ends there, never
// asks again, and leaves the PDF unfinished.
#include <cstdint>

#include <QBuffer>
#include <QDateTime>
#include <QPageSize>

#include "fuzz/fuzz_records.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/qt_application.hpp"
#include "report/audit_report.hpp"
#include "report/report_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzz;
  EnsureQtApplication();
  FuzzRecording recording(std::span(data, size));
  report::ReportContents contents;
  contents.options = StatisticsOptionsOf(recording.mix);
  contents.recordings = {"fuzz.esd"};
  contents.program = QStringLiteral("korvan-fuzz");
  contents.made = QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7));
  contents.pageSize = QPageSize((recording.mix & 1) != 0 ? QPageSize::Letter : QPageSize::A4);
  NoProgress quiet;
  for (const ListedRecord& record : recording.records) {
    contents.records.push_back(
        report::ReadReportRecord(recording.memory(), "fuzz.esd", record, contents.options, quiet));
  }

  std::int64_t asked = 0;
  QBuffer whole;
  whole.open(QIODevice::WriteOnly);
  {
    report::ReportDrawing drawing(contents, whole, [&asked] {
      ++asked;
      return false;
    });
    std::size_t parts = 1;
    while (drawing.Next()) ++parts;
    KORVAN_FUZZ_CHECK(drawing.end() == report::ReportEnd::Written);
    KORVAN_FUZZ_CHECK(parts == report::ReportDrawing::Parts(contents));
  }
  KORVAN_FUZZ_CHECK(whole.data().startsWith("%PDF-") && whole.data().trimmed().endsWith("%%EOF"));

  const std::int64_t at =
      1 + static_cast<std::int64_t>((recording.mix >> 8) % static_cast<std::uint64_t>(asked));
  std::int64_t stopAsked = 0;
  QBuffer stopped;
  stopped.open(QIODevice::WriteOnly);
  const report::ReportEnd end =
      report::WriteAuditReport(contents, stopped, [&stopAsked, at] { return ++stopAsked == at; });
  KORVAN_FUZZ_CHECK(end == report::ReportEnd::Stopped);
  KORVAN_FUZZ_CHECK(stopAsked == at);
  KORVAN_FUZZ_CHECK(!stopped.data().contains("%%EOF"));
  KORVAN_FUZZ_CHECK(stopped.data().size() < whole.data().size());
  return 0;
}
