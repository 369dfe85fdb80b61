// The audit report of recordings as a PDF (QPdfWriter, vector drawings): a
// first page with the recordings, their records' monitors, the period
// covered, the thresholds and shifts counted, and when and by what it was
// made; a table of every record with its statistics; then a page per record
// with its summary line, its statistics, its chart with the threshold lines,
// its events per hour of the day and per shift, and its ten largest events.
// Pages are numbered "Page N of M". Both korvan-convert report and the window
// draw it through this one function; it needs a QGuiApplication (the
// offscreen platform will do), and the chart a QApplication.
#pragma once

#include <string>
#include <vector>

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QPageSize>
#include <QString>

#include "export/record_series.hpp"
#include "export/record_statistics.hpp"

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

// Writes the report into out (open for writing). False with a reason when the
// PDF could not be made or written.
bool WriteAuditReport(const ReportContents& contents, QIODevice& out, QString* why = nullptr);

}  // namespace korvan::report
