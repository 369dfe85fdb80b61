// The record window's Statistics tab: the tables per day and per shift of
// each day worked out by hand, for the record and the shown range; past the
// days' cap, the rest in one row; the record's values as a histogram and an
// exceedance curve, against a count of every event, in the record's unit and
// on a logarithmic axis where the values span decades.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "app/statistics_view.hpp"
#include "chart/distribution_chart.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/statistics/threshold_rule.hpp"
#include "export/statistics/value_statistics.hpp"
#include "export/views/record_entries.hpp"
#include "export/views/value_histogram.hpp"
#include "gated_file_system.hpp"
#include "gui_test_main.hpp"
#include "scripted_dialogs.hpp"
#include "tests/support/hang_limit.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::ColumnValue;
using korvan::app::RecordWindow;
using korvan::app::StatisticsView;
using korvan::app::TSDIAppForm;
using korvan::app::test::GatedFileSystem;
using korvan::app::test::kOperationTimeoutMs;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;
using korvan::chart::DistributionChart;
using korvan::testing::kHangMs;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr korvan::ListedRecord kListed{512, 1, 1};

constexpr int H(int hours, int minutes = 0, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

// RF power in dBm dated 14 March 2025: each event a peak reading at a time of
// day (the next day's past midnight), the average -5 dBm.
Bytes DbmRecording(const std::vector<std::pair<int, int>>& events) {
  korvan::build::Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  for (const auto& [reading, seconds] : events) {
    const int t = seconds % 86400;
    r.AddEntry({static_cast<std::int16_t>(reading), korvan::testing::Bcd(t % 60),
                korvan::testing::Bcd(t / 60 % 60), korvan::testing::Bcd(t / 3600), 1250, 0});
  }
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

// EMI field strength, 20,000 events a second from 22:00, peak and average on
// a walk between 120 and 150 dBµV/m, some peaks over the 147 dBµV/m limit.
Bytes FieldRecording() {
  korvan::build::Record r(7);
  r.Levels(1269, 769).Options(1).Date(0x14, 0x03, 0x45);
  std::vector<int> peak;
  std::vector<int> average;
  std::uint32_t x = 31;
  int walk = 1150;
  for (std::uint32_t i = 0; i < 20'000; ++i) {
    x = x * 1103515245U + 12345U;
    walk = std::clamp(walk + static_cast<int>((x >> 16) % 21) - 10, 1000, 1380);
    peak.push_back(i % 499 == 7 ? 1500 : walk);
    average.push_back(walk - 40 - static_cast<int>((x >> 8) % 20));
  }
  korvan::testing::AddEntries(r, H(22), 1, peak, average);
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// The points of a chart's series: the upper line of a histogram's area.
QList<QPointF> PointsOf(QAbstractSeries* series) {
  if (auto* area = qobject_cast<QAreaSeries*>(series)) return area->upperSeries()->points();
  return static_cast<QLineSeries*>(series)->points();
}

}  // namespace

class StatisticsTabTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void perDayAndPerShiftOfEachDayOfTheRecordAndTheShownRange();
  void pastTheDaysCapTheRestInOneRow();
  void theValuesAsAHistogramAndAnExceedanceCurve();
  void valuesOverDecadesOnALogarithmicAxis();
  void eachValueColumnListsTheValueStatistics();

 private:
  RecordWindow* Open(const Bytes& bytes) {
    dialogs_->openAnswers.push_back(WriteFile(dir_->filePath(QStringLiteral("r.esd")), bytes));
    window_->findChild<QAction*>(QStringLiteral("FileOpen1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    window_->findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    const auto windows = window_->findChildren<RecordWindow*>();
    if (windows.size() != 1) return nullptr;
    RecordWindow* shown = windows.first();
    if (!QTest::qWaitForWindowExposed(shown)) return nullptr;
    shown->Tabs()->setCurrentWidget(shown->FullStatistics());
    return Settle(shown) ? shown : nullptr;
  }
  static bool Settle(RecordWindow* window) {
    if (!window->Reading()) return true;
    QSignalSpy settled(window, &RecordWindow::Settled);
    return settled.wait(kOperationTimeoutMs);
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  GatedFileSystem files_;
  std::unique_ptr<TSDIAppForm> window_;
};

void StatisticsTabTest::init() {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_, files_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void StatisticsTabTest::cleanup() {
  files_.Release();
  window_.reset();
  dialogs_.reset();
  dir_.reset();
  korvan::app::test::ForgetRememberedPlaces();
  QLocale::setDefault(QLocale::system());
}

// Eight events over two days; a threshold on the edge of a value; shifts
// whose night shift goes on past midnight, so that a shift of the 14th holds
// events of the 15th.
void StatisticsTabTest::perDayAndPerShiftOfEachDayOfTheRecordAndTheShownRange() {
  constexpr int kDay = 86400;
  // Peaks (dBm): -10, -5, 0 (the limit), an overflow, -2, -20, -1, -10.1.
  RecordWindow* window = Open(DbmRecording({{1200, H(21, 59, 59)},
                                            {1250, H(22)},
                                            {1300, H(23, 30)},
                                            {1301, H(23, 59, 59)},
                                            {1280, kDay + H(0, 0, 1)},
                                            {1100, kDay + H(5, 59, 59)},
                                            {1290, kDay + H(6)},
                                            {1199, kDay + H(13, 59, 59)}}));
  QVERIFY(window != nullptr);
  StatisticsView* view = window->FullStatistics();
  Type(view->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds")), QStringLiteral("-10"));
  Type(view->findChild<QLineEdit*>(QStringLiteral("StatisticsShifts")),
       QStringLiteral("22:00,6:00"));
  QVERIFY(Settle(window));
  QVERIFY2(view->Note().isEmpty(), qPrintable(view->Note()));

  const QString days = QStringLiteral("Per day: events (peak | average at or above -10 dBm)");
  const QString shifts =
      QStringLiteral("Per shift of each day: events (peak | average at or above -10 dBm)");
  struct Cell {
    const QString& section;
    const char* row;
    const char* record;
    const char* shown;  // of events 3 to 7, 23:00 to 06:30
  };
  const Cell cells[] = {
      {days, "2025-03-14", "4 (4 | 4)", "2 (2 | 2)"},
      // -2, -20 and -1; -10.1 is below.
      {days, "2025-03-15", "4 (2 | 4)", "3 (2 | 3)"},
      {shifts, "2025-03-14 06:00–22:00", "1 (1 | 1)", "0"},
      {shifts, "2025-03-14 22:00–06:00", "5 (4 | 5)", "4 (3 | 4)"},
      {shifts, "2025-03-15 06:00–22:00", "2 (1 | 2)", "1 (1 | 1)"},
  };
  for (const Cell& c : cells) {
    QCOMPARE(view->Cell(c.section, QString::fromUtf8(c.row), 1), QString::fromUtf8(c.record));
  }
  window->Chart()->ShowTimes({H(23), kDay + H(6, 30)});
  QVERIFY(Settle(window));
  for (const Cell& c : cells) {
    QCOMPARE(view->Cell(c.section, QString::fromUtf8(c.row), 1), QString::fromUtf8(c.record));
    QCOMPARE(view->Cell(c.section, QString::fromUtf8(c.row), 2), QString::fromUtf8(c.shown));
  }
  // No thresholds: the days' events alone, under the bare title.
  view->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds"))->clear();
  Type(view->findChild<QLineEdit*>(QStringLiteral("StatisticsThresholds")), QString());
  QVERIFY(Settle(window));
  QCOMPARE(view->Cell(QStringLiteral("Per day"), QStringLiteral("2025-03-15"), 1),
           QStringLiteral("4"));
}

// Two events a day for 1,050 days: the first 1,000 days a row each, the other
// 50 days' 100 events in one row, as korvan-convert stats lists them.
void StatisticsTabTest::pastTheDaysCapTheRestInOneRow() {
  korvan::build::Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  // Every second event a little past midnight, a time earlier than the one before.
  korvan::testing::AddEntries(r, H(1), H(12) + 1, std::vector<int>(2100, 1250),
                              std::vector<int>(2100, 1250));
  korvan::build::Recording file;
  file.Add(r);
  const Bytes bytes = file.bytes();
  korvan::MemoryInput input(bytes);
  korvan::NoProgress quiet;
  const korvan::StatisticsOptions options;
  const korvan::RecordStatistics statistics = korvan::StatisticsOf(input, kListed, options, quiet);
  StatisticsView view(statistics.unit, options);
  view.SetRecord(&statistics);
  QCOMPARE(view.Cell(QStringLiteral("Per day"), QStringLiteral("2025-03-14"), 1),
           QStringLiteral("2"));
  // The 1,000th day, the last listed.
  QCOMPARE(view.Cell(QStringLiteral("Per day"), QStringLiteral("2027-12-08"), 1),
           QStringLiteral("2"));
  QCOMPARE(view.Cell(QStringLiteral("Per day"), QStringLiteral("2027-12-09"), 1), QString());
  QCOMPARE(view.Cell(QStringLiteral("Per day"), QStringLiteral("50 more days"), 1),
           QStringLiteral("100"));
  // The shifts' days begin with the night shift of the 13th, which the first event is in.
  QCOMPARE(view.Cell(QStringLiteral("Per shift of each day"),
                     QStringLiteral("2025-03-13 22:00–06:00"), 1),
           QStringLiteral("1"));
  QCOMPARE(view.Cell(QStringLiteral("Per shift of each day"), QStringLiteral("51 more days"), 1),
           QStringLiteral("101"));
}

// The histogram's bars hold every number of each value column once; the
// curve at each value counts the events at or above it, an overflow at its
// limit, as the threshold does.
void StatisticsTabTest::theValuesAsAHistogramAndAnExceedanceCurve() {
  const Bytes bytes = FieldRecording();
  RecordWindow* window = Open(bytes);
  QVERIFY(window != nullptr);
  StatisticsView* view = window->FullStatistics();
  QVERIFY(view->Histogram() != nullptr && view->Exceedance() != nullptr);

  korvan::MemoryInput input(bytes);
  korvan::NoProgress quiet;
  const korvan::RecordSeries whole =
      korvan::ReadRecordSeries(input, kListed, RecordWindow::kWidth, quiet);
  korvan::RecordEntries entries(input, kListed, whole);
  std::array<std::vector<ColumnValue>, 2> values;
  for (std::uint32_t i = 0; i < 20'000; ++i) {
    const auto event = entries.At(i);
    QVERIFY(event.has_value());
    for (std::size_t c = 0; c < 2; ++c)
      values[c].push_back(event->values[static_cast<std::size_t>(c)]);
  }

  // Beside the table, each in a tab; labelled once shown at its size.
  auto* tabs = view->TableTabs();
  QCOMPARE(tabs->count(), 3);
  tabs->setCurrentIndex(1);
  auto* shown = qobject_cast<QChartView*>(tabs->currentWidget());
  QVERIFY(shown != nullptr && shown->chart() == view->Histogram());
  // dB values span no decades: a linear axis, its labels in the unit.
  const DistributionChart* histogram = view->Histogram();
  QVERIFY(!histogram->logValues());
  QTRY_VERIFY_WITH_TIMEOUT(histogram->valueLabels().size() >= 3, kHangMs);
  for (const QString& label : histogram->valueLabels()) {
    QVERIFY2(label.endsWith(QString::fromUtf8(" dBµV/m")), qPrintable(label));
  }
  QCOMPARE(histogram->series().size(), 2);
  for (int c = 0; c < 2; ++c) {
    const QList<QPointF> points = PointsOf(histogram->series()[c]);
    // Each bar is its two upper corners.
    double counted = 0;
    for (qsizetype p = 0; p < points.size(); p += 2) counted += points[p].y();
    const auto numbers = std::count_if(
        values[static_cast<std::size_t>(c)].begin(), values[static_cast<std::size_t>(c)].end(),
        [](const ColumnValue& v) { return v.state == ColumnValue::State::Number; });
    QCOMPARE(counted, static_cast<double>(numbers));
  }
  QVERIFY(std::count_if(values[0].begin(), values[0].end(), [](const ColumnValue& v) {
            return v.state == ColumnValue::State::Overflow;
          }) > 30);

  const DistributionChart* exceedance = view->Exceedance();
  QCOMPARE(exceedance->series().size(), 2);
  for (int c = 0; c < 2; ++c) {
    const QList<QPointF> points = PointsOf(exceedance->series()[c]);
    QVERIFY(points.size() > 100);
    // A step at each value: its second point is the count at or above it, by
    // its logarithm on the axis of decades (the last point is the foot past
    // the largest).
    int checked = 0;
    for (qsizetype p = 0; p + 1 < points.size(); ++p) {
      if (p > 0 && points[p].x() != points[p - 1].x()) continue;
      const auto reaching = std::count_if(
          values[static_cast<std::size_t>(c)].begin(), values[static_cast<std::size_t>(c)].end(),
          [&](const ColumnValue& v) { return korvan::AtOrAbove(v, points[p].x()); });
      QCOMPARE(points[p].y(), std::log10(static_cast<double>(reaching)));
      ++checked;
    }
    QVERIFY(checked > 50);
    // At the least value: every event with a value.
    QCOMPARE(points.front().y(), std::log10(20'000.0));
  }
  tabs->setCurrentIndex(2);
  QCOMPARE(qobject_cast<QChartView*>(tabs->currentWidget())->chart(), exceedance);
  QTRY_VERIFY_WITH_TIMEOUT(exceedance->valueLabels().size() >= 3, kHangMs);
  // Its counts by decades from one event, as the locale writes numbers.
  QCOMPARE(exceedance->countLabels().front(), QStringLiteral("1"));
  QVERIFY2(exceedance->countLabels().contains(QStringLiteral("10,000")),
           qPrintable(exceedance->countLabels().join(QLatin1Char(' '))));
}

// Power densities from subnormal doubles to the limit: both charts' values on
// a logarithmic axis labelled with SI prefixes and the unit; the zeros have
// no place on it.
void StatisticsTabTest::valuesOverDecadesOnALogarithmicAxis() {
  korvan::build::Recording file;
  file.Add(korvan::testing::DensitiesDownToZero());
  const Bytes bytes = file.bytes();
  korvan::MemoryInput input(bytes);
  korvan::NoProgress quiet;
  const korvan::RecordSeries whole = korvan::ReadRecordSeries(input, kListed, 0, quiet);
  const std::array<std::vector<korvan::ValueCount>, 2> values{korvan::DistributionOf(whole, 0),
                                                              korvan::DistributionOf(whole, 1)};
  for (const auto kind :
       {DistributionChart::Kind::Histogram, DistributionChart::Kind::Exceedance}) {
    DistributionChart chart(kind, values, whole.count, whole.unit);
    chart.resize(600, 300);
    QVERIFY(chart.logValues());
    QVERIFY(chart.valueLabels().size() >= 3);
    for (const QString& label : chart.valueLabels()) {
      QVERIFY2(label.endsWith(QString::fromUtf8("W/m²")), qPrintable(label));
    }
  }
  const korvan::Histogram h = korvan::HistogramOf(values[0], 40, true);
  const std::uint64_t binned = std::accumulate(h.counts.begin(), h.counts.end(), std::uint64_t{0});
  std::uint64_t numbers = 0;
  for (const korvan::ValueCount& v : values[0]) {
    numbers += v.value.state == ColumnValue::State::Number ? v.count : 0;
  }
  QVERIFY(h.outside > 0);
  QCOMPARE(binned + h.outside, numbers);
}

// Each value column's section lists the value statistics every output gives,
// in their order, a value with an event followed by that event's row, then
// the percentiles and the thresholds; the record's cell and the shown range's
// each of their own statistics.
void StatisticsTabTest::eachValueColumnListsTheValueStatistics() {
  const auto statisticsOf = [](const Bytes& bytes, const korvan::StatisticsOptions& options) {
    korvan::MemoryInput input(bytes);
    korvan::NoProgress quiet;
    return korvan::StatisticsOf(input, kListed, options, quiet);
  };
  korvan::StatisticsOptions options;
  options.thresholds = {korvan::Threshold{-10, "dBm"}};
  const korvan::RecordStatistics record =
      statisticsOf(DbmRecording({{1200, H(9)}, {1301, H(10)}, {1250, H(11)}}), options);
  const korvan::RecordStatistics shown = statisticsOf(DbmRecording({{1250, H(11)}}), options);
  QCOMPARE(record.columns.size(), std::size_t{2});
  StatisticsView view(record.unit, options);
  view.SetRecord(&record);
  view.SetShown(&shown, false);

  QStringList rows;
  for (const korvan::ValueStatistic& statistic : korvan::kValueStatistics) {
    QString label =
        QString::fromUtf8(statistic.label.data(), static_cast<qsizetype>(statistic.label.size()));
    label[0] = label[0].toUpper();
    rows.append(label);
    if (statistic.withEvent) rows.append(label + QStringLiteral(" at"));
  }
  rows += {QStringLiteral("Median"), QStringLiteral("90th percentile"),
           QStringLiteral("99th percentile"), QStringLiteral("At or above -10 dBm")};
  for (const QString& section : {QStringLiteral("Peak (dBm)"), QStringLiteral("Average (dBm)")}) {
    const auto tops = view.Table()->findItems(section, Qt::MatchExactly);
    QCOMPARE(tops.size(), 1);
    QStringList listed;
    for (int r = 0; r < tops[0]->childCount(); ++r) {
      const QTreeWidgetItem* row = tops[0]->child(r);
      listed.append(row->text(0));
      QVERIFY2(!row->text(1).isEmpty() && !row->text(2).isEmpty(), qPrintable(row->text(0)));
    }
    QCOMPARE(listed, rows);
  }
  const QString peak = QStringLiteral("Peak (dBm)");
  // -10 dBm, an overflow and -5 dBm; the shown range -5 dBm alone.
  QCOMPARE(view.Cell(peak, QStringLiteral("Numbers"), 1), QStringLiteral("2"));
  QCOMPARE(view.Cell(peak, QStringLiteral("Overflows"), 1), QStringLiteral("1"));
  QCOMPARE(view.Cell(peak, QStringLiteral("Numbers"), 2), QStringLiteral("1"));
  QCOMPARE(view.Cell(peak, QStringLiteral("Largest"), 1), QStringLiteral(">0 dBm"));
  QCOMPARE(view.Cell(peak, QStringLiteral("Largest"), 2), QStringLiteral("-5 dBm"));
  QCOMPARE(view.Cell(peak, QStringLiteral("Largest at"), 1),
           QStringLiteral("#2  2025-03-14 10:00:00"));
  QCOMPARE(view.Cell(peak, QStringLiteral("Least at"), 2),
           QStringLiteral("#1  2025-03-14 11:00:00"));
}

KORVAN_GUI_TEST_MAIN(StatisticsTabTest)

#include "test_statistics_tab.moc"
