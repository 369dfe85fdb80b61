// The audit report of recordings as a PDF (QPdfWriter, vector drawings): a
// first page with the recordings, their records' monitors (or why one could
// not be read), the period covered, the thresholds and shifts counted, when
// and by what it was made, and the contents (each part's first page); the
// summary per recording (monitor) as stats gives it for several recordings:
// each one's settings, records, events, period, monitored time and gaps,
// rate, counts at or above each threshold, the largest values and where they
// were, the ranking by the first threshold, the totals and the days across
// the recordings with their worst shift; a table of every record with its
// statistics; then a page per record with its
// summary line, its statistics, its chart with the threshold lines, its
// events per hour of the day and per shift (a shift's bar with its count at
// or above the first threshold), its days with their events, counts at or
// above each threshold and shifts, and its ten largest events. Nothing is
// cut, and the text has no ligatures. Pages are numbered "Page N of M". Both
// korvan-convert report and the window draw it through this one function; it
// needs a QGuiApplication (the offscreen platform will do), and the chart a
// QApplication.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QPageSize>
#include <QString>

#include "export/statistics/record_statistics.hpp"
#include "export/views/record_series.hpp"

namespace korvan::report {

// One record of the report: its statistics and its chart's series.
struct ReportRecord {
  std::string recording;  // as the command line or the window names it
  RecordStatistics stats;
  RecordSeries series;
};

struct ReportContents {
  std::vector<std::string> recordings;  // in the order given, also those without records
  std::vector<ReportRecord> records;    // in that order, each recording's in list order
  // Why a recording could not be read, by its place in recordings.
  std::map<std::size_t, std::string> unreadable;
  StatisticsOptions options;
  QString program;  // "korvan-convert 1.0.5"
  QDateTime made;
  QPageSize pageSize = QPageSize(QPageSize::A4);
};

// A4, or Letter where the locale's country uses it (the United States,
// Canada, Mexico, ...).
QPageSize PageSizeFor(const QLocale& locale);

// How many columns of a record's chart series the report draws (its width in
// points, about).
inline constexpr std::size_t kReportChartColumns = 600;

// Whether to stop: asked between the report's records and between its pages.
using StopCheck = std::function<bool()>;

enum class ReportEnd {
  Written,
  Stopped,  // unfinished: nothing more is written into the output after the stop
  Failed,   // the PDF could not be made or written
};

// The report drawn a part at a time, for a caller that takes its thread back
// between parts (the window's event loop): the cover with the table of every
// record, then each record's pages, all laid out once without drawing to
// count the pages, then drawn. Made and used on one thread; `contents` and
// `out` (open for writing) outlive it.
class ReportDrawing {
 public:
  ReportDrawing(const ReportContents& contents, QIODevice& out, StopCheck stop = {});
  ~ReportDrawing();
  ReportDrawing(const ReportDrawing&) = delete;
  ReportDrawing& operator=(const ReportDrawing&) = delete;

  // Lays out or draws the next part; false once there is none: the report is
  // written, or stopped, or failed.
  bool Next();
  // How many times Next lays out or draws a part of a report of `contents`:
  // the cover and each record, twice.
  static std::size_t Parts(const ReportContents& contents);
  ReportEnd end() const;
  // Why it failed.
  const QString& why() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes the whole report into out (open for writing), asking `stop` between
// its records and between its pages.
ReportEnd WriteAuditReport(const ReportContents& contents, QIODevice& out,
                           const StopCheck& stop = {}, QString* why = nullptr);

}  // namespace korvan::report
