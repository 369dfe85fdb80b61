// The preview chart against the CSV of the same record: each value column's
// lines hold the CSV's values at their times, broken where a value is empty;
// overflows and infinite values have their markers; the axes and the title.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <QApplication>
#include <QCategoryAxis>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QObject>
#include <QPainter>
#include <QScatterSeries>
#include <QTest>

#include "chart/preview_chart.hpp"
#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/views/record_series.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/hang_limit.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::ColumnValue;
using korvan::RecordSeries;
using korvan::SeriesPoint;
using korvan::chart::ChartPoint;
using korvan::chart::ChartSeries;
using korvan::chart::PreviewChart;
using korvan::chart::SeriesRole;
using korvan::testing::CsvEvent;
using korvan::testing::kHangMs;
using State = ColumnValue::State;

constexpr double kDay = 86400;

struct Read {
  RecordSeries series;
  std::vector<CsvEvent> csv;
};

Read ReadRecord(const korvan::build::Record& record, std::size_t columns = 0) {
  korvan::build::Recording file;
  file.Add(record, 512);
  korvan::MemoryInput input(file.bytes());
  const korvan::ListedRecord listed{512, 3, 3};
  korvan::MemoryOutput out;
  korvan::NoProgress quiet;
  korvan::WriteFixedCsv(input, listed, out, quiet);
  return {korvan::ReadRecordSeries(input, listed, columns, quiet),
          korvan::testing::CsvEvents(out.text())};
}

// The chart's series of one role, in the chart's order.
std::vector<QXYSeries*> SeriesOf(PreviewChart& chart, SeriesRole role) {
  std::vector<QXYSeries*> found;
  for (QAbstractSeries* s : chart.series()) {
    const ChartSeries* described = chart.Described(s);
    if (described != nullptr && described->role == role)
      found.push_back(static_cast<QXYSeries*>(s));
  }
  return found;
}

// A hand-made series of one value column, for gaps in the middle of a record
// (a record's own empty values are all of it or nothing).
RecordSeries HandMade(const std::vector<ColumnValue>& values, std::optional<double> limit = {}) {
  RecordSeries s;
  s.modeName = "EMI_EF";
  s.unit = "V/m";
  s.limit = limit;
  s.count = 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.series[0].push_back(
        {3600.0 + 10.0 * static_cast<double>(i), static_cast<std::uint32_t>(i + 1), values[i]});
  }
  s.result.entriesDone = static_cast<std::uint32_t>(values.size());
  return s;
}

// The labels of the legend's shown markers: the chart of `series` in a view of
// its own, since the markers need the chart shown.
QStringList VisibleLegend(const RecordSeries& series) {
  QChartView view(std::make_unique<PreviewChart>(series, 1).release());  // the view owns it
  auto* shown = static_cast<PreviewChart*>(view.chart());
  view.resize(800, 400);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view, kHangMs)) return {QStringLiteral("not shown")};
  QStringList labels;
  for (QLegendMarker* marker : shown->legend()->markers()) {
    if (marker->isVisible()) labels.append(marker->label());
  }
  return labels;
}

ColumnValue Number(double v) {
  return {State::Number, v};
}
const ColumnValue kEmpty{State::None, 0};

}  // namespace

class PreviewChartTest final : public QObject {
  Q_OBJECT

 private slots:
  void linesHoldTheCsvValuesOfEveryMode();
  void emptyValuesBreakTheLine();
  void midnightContinuesIntoTheNextDay();
  void timeText_data();
  void timeText();
  void titleAndAxes();
  void toolTipNamesTheEvent();
  void wideRecordIsDrawnFromItsReducedSeries();
  void rendersAnImageOfTheAskedSize();
  void degenerateRecordsDrawAtOnce();
  void valueLabelsCarrySiPrefixes();
  void zoomedChartDrawsTheRangeReadAgain();
  void markedEventsLieOverAll();
  void copyShowsTheSameAtAnotherSize();
};

// Every mode's records: the points of each column's lines, in order, are the
// CSV's non-empty values; a run of empty values starts a new line.
void PreviewChartTest::linesHoldTheCsvValuesOfEveryMode() {
  int overflows = 0;
  int infinities = 0;
  int logCharts = 0;
  for (const auto& c : korvan::testing::ModeCases()) {
    const Read r = ReadRecord(c.record);
    PreviewChart chart(r.series, 3);
    logCharts += chart.logScale() ? 1 : 0;
    const QByteArray what = QByteArray::fromStdString(c.what);
    QVERIFY2(!r.csv.empty(), what);
    const std::size_t count = r.csv.front().fields.size();
    QCOMPARE(r.series.count, count);

    // The ESD modes' single column as stems with their tops, the others' as lines.
    QCOMPARE(chart.stems(), count == 1);
    const SeriesRole events_role = chart.stems() ? SeriesRole::Tops : SeriesRole::Line;
    std::vector<std::vector<QPointF>> drawn(count);
    std::vector<std::vector<std::uint32_t>> events(count);
    std::vector<int> lines(count, 0);
    for (QXYSeries* line : SeriesOf(chart, events_role)) {
      const ChartSeries* d = chart.Described(line);
      const auto points = line->points();
      QCOMPARE(static_cast<std::size_t>(points.size()), d->points.size());
      for (qsizetype i = 0; i < points.size(); ++i) {
        // The value drawn, where the axis has it (its logarithm on a logarithmic one).
        const ChartPoint& p = d->points[static_cast<std::size_t>(i)];
        const double value =
            korvan::chart::DrawnAt(p.event.value, chart.valueView().whole(), chart.logScale());
        QCOMPARE(points[i].y(), chart.valueView().scale().ToAxis(value));
        drawn[d->column].push_back({points[i].x(), value});
        events[d->column].push_back(p.event.eventNumber);
      }
      ++lines[d->column];
    }
    // A stem for each top, up from the axis's base and back.
    for (QXYSeries* stem : SeriesOf(chart, SeriesRole::Stems)) {
      const auto points = stem->points();
      const auto tops = SeriesOf(chart, SeriesRole::Tops).at(0)->points();
      QCOMPARE(points.size(), 3 * tops.size());
      for (qsizetype i = 0; i < points.size(); i += 3) {
        QCOMPARE(points[i], points[i + 2]);
        QCOMPARE(points[i + 1], tops[i / 3]);
      }
    }
    for (std::size_t col = 0; col < count; ++col) {
      std::size_t at = 0;
      int runs = 0;
      bool inRun = false;
      double previous = 0;
      for (const CsvEvent& e : r.csv) {
        const korvan::testing::CsvField& f = e.fields[col];
        if (f.state == State::None) {
          inRun = false;
          continue;
        }
        if (!inRun) ++runs;
        inRun = true;
        const QByteArray where = what + " event " + QByteArray::number(e.number) + " '" +
                                 QByteArray::fromStdString(f.text) + "'";
        QVERIFY2(at < drawn[col].size(), where);
        const QPointF p = drawn[col][at];
        QVERIFY2(events[col][at] == e.number, where);
        // The time of day, each step forward by less than a day.
        QVERIFY2(std::fmod(p.x(), kDay) == e.timeOfDay, where);
        QVERIFY2(p.x() >= previous && p.x() - previous < kDay, where);
        previous = p.x();
        if (f.state == State::Overflow) {
          QVERIFY2(r.series.limit && p.y() == *r.series.limit, where);
          ++overflows;
        } else if (std::isinf(f.value)) {
          QVERIFY2(p.y() == chart.top(), where);
          ++infinities;
        } else if (chart.logScale() && f.value <= 0) {
          // Zero or below on a logarithmic axis: at its bottom (the CSV's 0.000
          // may be a value just above zero, drawn where it lies).
          QVERIFY2(p.y() == chart.valueView().whole().low ||
                       (p.y() > 0 && korvan::testing::PrintsAs(p.y(), f)),
                   where);
        } else {
          QVERIFY2(korvan::testing::PrintsAs(p.y(), f), where);
          QVERIFY2(p.y() <= chart.top(), where);
        }
        ++at;
      }
      QVERIFY2(at == drawn[col].size(), what);
      // Lines break where a value is empty; stems join nothing.
      QVERIFY2(runs == lines[col] || (chart.stems() && lines[col] == (runs > 0 ? 1 : 0)), what);
    }

    // The markers: one per overflow at the limit, one per infinite value at the top.
    std::vector<std::pair<std::uint32_t, std::size_t>> overflowEvents;
    std::vector<std::pair<std::uint32_t, std::size_t>> infiniteEvents;
    for (const CsvEvent& e : r.csv) {
      for (std::size_t col = 0; col < count; ++col) {
        if (e.fields[col].state == State::Overflow) overflowEvents.emplace_back(e.number, col);
        if (e.fields[col].state == State::Infinite) {
          infiniteEvents.emplace_back(e.number, col);
        }
      }
    }
    for (const auto& [role, expected, y] :
         {std::tuple{SeriesRole::Overflow, overflowEvents, r.series.limit.value_or(0)},
          std::tuple{SeriesRole::Infinite, infiniteEvents, chart.top()}}) {
      const auto markers = SeriesOf(chart, role);
      QVERIFY2(markers.size() == (expected.empty() ? 0U : 1U), what);
      if (markers.empty()) continue;
      const ChartSeries* d = chart.Described(markers[0]);
      std::vector<std::pair<std::uint32_t, std::size_t>> marked;
      for (const auto& p : d->points) marked.emplace_back(p.event.eventNumber, p.column);
      std::sort(marked.begin(), marked.end());
      QVERIFY2(marked == expected, what);
      for (const QPointF& p : markers[0]->points()) {
        QVERIFY2(std::abs(chart.ValueOfPoint(p).y() - y) <= std::abs(y) * 1e-12, what);
      }
    }
    // The limit is dashed in only when something lies above it.
    QCOMPARE(SeriesOf(chart, SeriesRole::Limit).size(), overflowEvents.empty() ? 0U : 1U);
  }
  QVERIFY(overflows > 0);
  QVERIFY(infinities > 0);
  QVERIFY(logCharts > 0);
}

void PreviewChartTest::emptyValuesBreakTheLine() {
  const RecordSeries broken = HandMade({Number(1),
                                        kEmpty,
                                        Number(2),
                                        Number(3),
                                        kEmpty,
                                        kEmpty,
                                        Number(4),
                                        {State::Overflow, 20},
                                        kEmpty},
                                       20.0);
  // Lines are of the EMI and RF modes' two columns: the average has none here.
  RecordSeries twoColumns = broken;
  twoColumns.count = 2;
  PreviewChart chart(twoColumns, 1);
  const auto lines = SeriesOf(chart, SeriesRole::Line);
  QCOMPARE(lines.size(), 3U);
  QCOMPARE(lines[0]->points(), (QList<QPointF>{{3600, 1}}));
  QCOMPARE(lines[1]->points(), (QList<QPointF>{{3620, 2}, {3630, 3}}));
  QCOMPARE(lines[2]->points(), (QList<QPointF>{{3660, 4}, {3670, 20}}));
  // A lone value shows as its dot; every piece has the colour of its column.
  QVERIFY(lines[0]->pointsVisible());
  QCOMPARE(lines[1]->color(), lines[0]->color());
  QCOMPARE(lines[2]->color(), lines[0]->color());
  // One legend entry for the column, however often its line breaks.
  QCOMPARE(VisibleLegend(twoColumns),
           (QStringList{QStringLiteral("Peak"), QStringLiteral("Overflow (above 20 V/m)")}));
  const auto overflow = SeriesOf(chart, SeriesRole::Overflow);
  QCOMPARE(overflow.size(), 1U);
  QCOMPARE(overflow[0]->points(), (QList<QPointF>{{3670, 20}}));

  // One column: a stem for each value, none for an empty one.
  PreviewChart stems(broken, 1);
  QVERIFY(SeriesOf(stems, SeriesRole::Line).empty());
  const auto tops = SeriesOf(stems, SeriesRole::Tops);
  QCOMPARE(tops.size(), 1U);
  QCOMPARE(tops[0]->points(),
           (QList<QPointF>{{3600, 1}, {3620, 2}, {3630, 3}, {3660, 4}, {3670, 20}}));
  QCOMPARE(SeriesOf(stems, SeriesRole::Stems).at(0)->count(), 15);
  QCOMPARE(VisibleLegend(broken),
           (QStringList{QStringLiteral("Value"), QStringLiteral("Overflow (above 20 V/m)")}));

  // Nothing but empty values: no line at all, and the title says why.
  PreviewChart none(HandMade({kEmpty, kEmpty}), 1);
  QVERIFY(SeriesOf(none, SeriesRole::Line).empty());
  QVERIFY(SeriesOf(none, SeriesRole::Tops).empty());
  QVERIFY(none.title().contains(QStringLiteral("no values")));
}

void PreviewChartTest::midnightContinuesIntoTheNextDay() {
  korvan::build::Record hbm(2);
  hbm.Calibration(korvan::testing::kCalibrationCounts).Levels(3000, 2000);
  const Read r = ReadRecord(korvan::testing::AddEntries(hbm, 23 * 3600 + 59 * 60 + 50, 4,
                                                        {1500, 1800, 2050, 2210, 1255}));
  PreviewChart chart(r.series, 12);
  const auto lines = SeriesOf(chart, SeriesRole::Tops);
  QCOMPARE(lines.size(), 1U);
  QList<qreal> times;
  for (const QPointF& p : lines[0]->points()) times.append(p.x());
  QCOMPARE(times, (QList<qreal>{86390, 86394, 86398, 86402, 86406}));

  const auto axes = chart.axes(Qt::Horizontal);
  QCOMPARE(axes.size(), 1);
  auto* time = qobject_cast<QCategoryAxis*>(axes[0]);
  QVERIFY(time != nullptr);
  QVERIFY(time->min() <= 86390 && time->max() >= 86406);
  // No calendar date in this record: the day after the first is "+1d", under
  // its first label.
  QVERIFY(!r.series.date.has_value());
  const auto& labels = chart.timeLabels();
  QCOMPARE(static_cast<qsizetype>(labels.size()), time->categoriesLabels().size());
  bool nextDay = false;
  for (const korvan::chart::TimeLabel& label : labels) {
    QVERIFY(korvan::chart::TimeText(label.seconds).startsWith(label.time));
    if (label.seconds >= kDay && !nextDay) {
      QCOMPARE(label.day, QStringLiteral("+1d"));
      nextDay = true;
    } else {
      QVERIFY2(label.day.isEmpty(), qPrintable(label.time));
    }
  }
  QVERIFY(nextDay);
  QVERIFY(labels.front().seconds < kDay);
}

void PreviewChartTest::timeText_data() {
  QTest::addColumn<double>("seconds");
  QTest::addColumn<QString>("text");
  QTest::newRow("midnight") << 0.0 << QStringLiteral("00:00:00");
  QTest::newRow("last second") << 86399.0 << QStringLiteral("23:59:59");
  QTest::newRow("next day") << 86402.0 << QStringLiteral("00:00:02 +1d");
  QTest::newRow("two days on") << 2 * kDay + 3661 << QStringLiteral("01:01:01 +2d");
  QTest::newRow("a fraction") << 45296.75 << QStringLiteral("12:34:56");
}

void PreviewChartTest::timeText() {
  QFETCH(double, seconds);
  QFETCH(QString, text);
  QCOMPARE(korvan::chart::TimeText(seconds), text);
}

void PreviewChartTest::titleAndAxes() {
  korvan::build::Record ef(7);
  ef.Levels(1269, 769).Options(1);
  const Read r = ReadRecord(korvan::testing::AddEntries(ef, 0, 1, {1131, 1402}, {931, 1000}));
  PreviewChart chart(r.series, 7);
  QCOMPARE(chart.title(), QString::fromUtf8("Record 00007  EMI_EF  in dB\u00B5V/m"));
  const auto* value = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Vertical).value(0));
  QVERIFY(value != nullptr);
  QCOMPARE(value->titleText(), QString::fromUtf8("dB\u00B5V/m"));
  // The overflow's limit (147) and the lowest value (100) lie inside the axis.
  QVERIFY(value->min() <= 100 && value->max() >= 147);
  // Decibels labelled as they are, in the record's unit.
  QVERIFY2(chart.valueLabels().contains(QString::fromUtf8("120 dB\u00B5V/m")),
           qPrintable(chart.valueLabels().join(QLatin1Char('|'))));
  QCOMPARE(VisibleLegend(r.series),
           (QStringList{QStringLiteral("Peak"), QStringLiteral("Average"),
                        QString::fromUtf8("Overflow (above 147 dB\u00B5V/m)")}));

  // An unknown mode has nothing to draw.
  korvan::build::Record unknown(5);
  PreviewChart none(ReadRecord(unknown.EventCount(2)).series, 2);
  QVERIFY(none.series().isEmpty());
  QVERIFY(none.title().startsWith(QStringLiteral("Record 00002  RECORD")));
}

void PreviewChartTest::toolTipNamesTheEvent() {
  korvan::build::Record ef(7);
  ef.Levels(1269, 769).Options(1);
  const Read r = ReadRecord(
      korvan::testing::AddEntries(ef, 13 * 3600, 60, {1131, 1402, 1200}, {931, 1000, 1100}));
  QChartView view(std::make_unique<PreviewChart>(r.series, 1).release());  // the view owns it
  auto* chart = static_cast<PreviewChart*>(view.chart());
  view.resize(800, 400);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view, kHangMs));
  const auto lines = SeriesOf(*chart, SeriesRole::Line);
  QCOMPARE(lines.size(), 2U);
  // The average is drawn first, under the peak.
  QCOMPARE(chart->Described(lines[0])->column, 1U);
  QXYSeries* peak = lines[1];
  QXYSeries* average = lines[0];
  const auto near = [&](QXYSeries* series, int i, QPointF off) {
    const auto hit = chart->PointNear(chart->PositionOf(series->at(i)) + off, 8);
    return hit ? chart->ToolTip(*hit) : QStringLiteral("nothing");
  };
  QCOMPARE(near(peak, 0, {3, -2}), QString::fromUtf8("Event 1\n13:00:00\nPeak: 120 dB\u00B5V/m"));
  QCOMPARE(near(average, 2, {-2, 4}),
           QString::fromUtf8("Event 3\n13:02:00\nAverage: 116.9 dB\u00B5V/m"));
  // The overflow's marker lies over the peak line's point at the limit.
  const auto overflow = SeriesOf(*chart, SeriesRole::Overflow);
  const auto hit = chart->PointNear(chart->PositionOf(peak->at(1)), 8);
  QVERIFY(hit.has_value());
  QCOMPARE(hit->series, overflow.at(0));
  QCOMPARE(chart->ToolTip(*hit),
           QString::fromUtf8("Event 2\n13:01:00\nPeak: Overflow (above 147 dB\u00B5V/m)"));
  // Too far from every point: nothing.
  QCOMPARE(near(peak, 0, {0, 30}), QStringLiteral("nothing"));
}

void PreviewChartTest::wideRecordIsDrawnFromItsReducedSeries() {
  korvan::build::Record rf(10);
  rf.Levels(1100, 1000).Options(1);
  std::vector<int> peak;
  std::vector<int> average;
  for (int i = 0; i < 5000; ++i) {
    peak.push_back(1200 + (i * 37) % 150);
    average.push_back(1150 + (i * 11) % 100);
  }
  const Read r = ReadRecord(korvan::testing::AddEntries(rf, 0, 1, peak, average), 400);
  PreviewChart chart(r.series, 1);
  std::size_t points = 0;
  for (QXYSeries* line : SeriesOf(chart, SeriesRole::Line))
    points += static_cast<std::size_t>(line->count());
  QVERIFY(points <= 2 * 2 * 400);
  QVERIFY(points >= 2 * 400);
  // Every point drawn is one of the CSV's events, with its value.
  for (QXYSeries* line : SeriesOf(chart, SeriesRole::Line)) {
    const ChartSeries* d = chart.Described(line);
    const auto drawn = line->points();
    for (std::size_t i = 0; i < d->points.size(); ++i) {
      const auto& p = d->points[i];
      const korvan::testing::CsvField& f = r.csv.at(p.event.eventNumber - 1).fields[p.column];
      const double y = drawn[static_cast<qsizetype>(i)].y();
      QVERIFY(f.state == State::Overflow ? y == *r.series.limit : korvan::testing::PrintsAs(y, f));
    }
  }
}

void PreviewChartTest::rendersAnImageOfTheAskedSize() {
  const Read r = ReadRecord(korvan::testing::ModeCases().front().record);
  const QImage image =
      korvan::chart::RenderChart(std::make_unique<PreviewChart>(r.series, 1), QSize(640, 360));
  QCOMPARE(image.size(), QSize(640, 360));
  // Not one colour: the lines, the axes and the title are drawn.
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  QVERIFY(colours.size() > 10);
}

// Records whose values or times no usual record has, drawn as plot and the
// report draw them: zeros and subnormal power densities on the logarithmic
// axis they get by default, a clock that steps back at every event (a day
// more each), all events at one time, one event alone on a late day. Each is
// drawn at once with finite axes and no more labels than the plot has room
// for; one time alone gets the same room on any day.
void PreviewChartTest::degenerateRecordsDrawAtOnce() {
  using korvan::build::Record;
  const auto cdm = [] {
    Record r(0);
    r.Calibration(korvan::testing::kCalibrationCounts).Levels(3000, 2000).Distance(1.5F);
    return r;
  };
  const std::vector<int> readings(203, 1700);
  Record back = cdm();
  // 86399 seconds on: a second earlier on the next day.
  korvan::testing::AddEntries(back, 12 * 3600, 86399, readings);
  Record once = cdm();
  korvan::testing::AddEntries(once, 10 * 3600, 0, readings);
  RecordSeries late = HandMade({Number(4)});
  late.series[0][0].seconds = 300 * kDay + 5;
  struct Case {
    const char* what;
    RecordSeries series;
    bool log;
    double days;  // the time axis's whole span, at least
    bool lone;    // one time alone
  } cases[] = {
      {"densities down to zero", ReadRecord(korvan::testing::DensitiesDownToZero()).series, true, 0,
       false},
      {"a clock that steps back", ReadRecord(back).series, false, 202, false},
      {"all at one time", ReadRecord(once).series, false, 0, true},
      {"one event on day 300", late, false, 0, true},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<PreviewChart>(c.series, 1);
    PreviewChart& chart = *owned;
    QChartView view(owned.release());  // the view owns its chart
    view.resize(400, 300);
    (void)view.grab();
    QVERIFY2(chart.logScale() == c.log, c.what);
    const korvan::chart::Range time = chart.timeView().whole();
    const korvan::chart::Range value = chart.valueView().whole();
    QVERIFY2(std::isfinite(time.span()) && time.span() >= c.days * kDay, c.what);
    QVERIFY2(std::isfinite(value.low) && std::isfinite(value.high) && value.low < value.high,
             c.what);
    if (c.log) QVERIFY2(value.low > 0 && value.low <= 5e-324, c.what);
    if (c.lone) QVERIFY2(time.span() == 120, c.what);
    const QRectF area = chart.plotArea();
    QVERIFY2(area.width() > 0 && area.height() > 0, c.what);
    QVERIFY2(!chart.timeLabels().empty() && static_cast<double>(chart.timeLabels().size()) <=
                                                area.width() / korvan::chart::kLabelGap + 2,
             c.what);
    QVERIFY2(!chart.valueLabels().isEmpty() &&
                 static_cast<double>(chart.valueLabels().size()) <= 9 * area.height() / 24,
             c.what);
  }
}

void PreviewChartTest::valueLabelsCarrySiPrefixes() {
  // Microvolts a metre: labelled as such, not as 3e-05.
  RecordSeries micro =
      HandMade({Number(1e-5), Number(3e-5), Number(2.5e-5), Number(0.5e-5), Number(4e-5)});
  QChartView view(std::make_unique<PreviewChart>(micro, 1).release());  // the view owns it
  auto& chart = *static_cast<PreviewChart*>(view.chart());
  view.resize(800, 500);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view, kHangMs));
  const QStringList labels = chart.valueLabels();
  QVERIFY2(labels.size() >= 3, qPrintable(labels.join(QLatin1Char('|'))));
  for (const QString& label : labels) {
    QVERIFY2(label.endsWith(QString::fromUtf8(" µV/m")), qPrintable(label));
    QVERIFY2(!label.contains(QLatin1Char('e')), qPrintable(label));
  }
  QVERIFY2(labels.contains(QString::fromUtf8("30 µV/m")),
           qPrintable(labels.join(QLatin1Char('|'))));
  // Zoomed into a tenth of a microvolt: finer steps, the same prefix.
  chart.ZoomTo(QRectF(chart.PositionOf({3600, 3.01e-5}), chart.PositionOf({3640, 2.99e-5})),
               Qt::Vertical);
  QStringList fine = chart.valueLabels();
  QVERIFY2(fine.contains(QString::fromUtf8("30.00 µV/m")) &&
               fine.contains(QString::fromUtf8("29.90 µV/m")),
           qPrintable(fine.join(QLatin1Char('|'))));
  QCOMPARE(fine.removeDuplicates(), 0);

  // Volts up to a thousand: in volts, not as 0.2 kV to 1.0 kV.
  RecordSeries volts = HandMade({Number(35), Number(999), Number(410), Number(1000)});
  volts.unit = "V";
  const PreviewChart esd(volts, 1);
  QVERIFY2(esd.valueLabels().contains(QStringLiteral("1000 V")) &&
               esd.valueLabels().contains(QStringLiteral("0 V")),
           qPrintable(esd.valueLabels().join(QLatin1Char('|'))));
}

// Zoomed, the chart draws the stretch of the record read again for the shown
// range, every event of it where they are few, in place of the whole record's
// reduced points there; without it, the whole record's points again.
void PreviewChartTest::zoomedChartDrawsTheRangeReadAgain() {
  korvan::build::Record rf(10);
  rf.Levels(1100, 1000).Options(1);
  std::vector<int> peak;
  std::vector<int> average;
  for (int i = 0; i < 20000; ++i) {
    peak.push_back(1200 + (i * 37) % 150);
    average.push_back(1150 + (i * 11) % 100);
  }
  korvan::testing::AddEntries(rf, 0, 1, peak, average);
  korvan::build::Recording file;
  file.Add(rf, 512);
  korvan::MemoryInput input(file.bytes());
  korvan::MemoryOutput out;
  korvan::NoProgress quiet;
  korvan::WriteFixedCsv(input, {512, 1, 1}, out, quiet);
  const auto csv = korvan::testing::CsvEvents(out.text());
  const RecordSeries whole = korvan::ReadRecordSeries(input, {512, 1, 1}, 400, quiet);
  PreviewChart chart(whole, 1);
  chart.ShowTimes({12000, 12049});
  const korvan::EntryRange range =
      korvan::EntriesBetween(input, {512, 1, 1}, whole, 12000, 12049, quiet);
  QCOMPARE(range, (korvan::EntryRange{12000, 12050}));
  chart.SetDetail(korvan::ReadRecordRange(input, {512, 1, 1}, whole, range, 400, quiet),
                  chart.timeView().shown());
  QVERIFY(chart.detail() != nullptr);
  // Every event of the range on each column's line, at its time with the CSV's value.
  for (QXYSeries* line : SeriesOf(chart, SeriesRole::Line)) {
    const ChartSeries* d = chart.Described(line);
    std::vector<std::uint32_t> inRange;
    for (std::size_t i = 0; i < d->points.size(); ++i) {
      const SeriesPoint& p = d->points[i].event;
      if (p.seconds < 12000 || p.seconds > 12049) continue;
      inRange.push_back(p.eventNumber);
      const auto& f = csv.at(p.eventNumber - 1);
      QCOMPARE(p.seconds, f.timeOfDay);
      const double y = line->at(static_cast<int>(i)).y();
      const korvan::testing::CsvField& field = f.fields[d->column];
      QVERIFY(field.state == State::Overflow ? y == *whole.limit
                                             : korvan::testing::PrintsAs(y, field));
    }
    std::vector<std::uint32_t> expected(50);
    std::iota(expected.begin(), expected.end(), 12001U);
    QCOMPARE(inRange, expected);
    // Outside it, the whole record's reduced points: far fewer than its events.
    QVERIFY(d->points.size() < 2 * 400 + 50);
    QVERIFY(line->pointsVisible());  // few events shown: each a dot
  }
  chart.SetDetail(std::nullopt);
  std::size_t inRange = 0;
  for (QXYSeries* line : SeriesOf(chart, SeriesRole::Line)) {
    for (const ChartPoint& p : chart.Described(line)->points) {
      if (p.event.seconds >= 12000 && p.event.seconds <= 12049) ++inRange;
    }
  }
  QVERIFY2(inRange < 10, qPrintable(QString::number(inRange)));
}

void PreviewChartTest::markedEventsLieOverAll() {
  const Read r = ReadRecord(
      korvan::testing::AddEntries(korvan::build::Record(7).Levels(1269, 769).Options(1), 13 * 3600,
                                  60, {1131, 1200, 1250, 1300}, {931, 1000, 1100, 1150}));
  QChartView view(std::make_unique<PreviewChart>(r.series, 1).release());  // the view owns it
  auto* chart = static_cast<PreviewChart*>(view.chart());
  view.resize(800, 400);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view, kHangMs));
  std::vector<ChartPoint> marks;
  for (std::size_t i : {std::size_t{1}, std::size_t{3}})
    marks.push_back({r.series.series[0][i], 0});
  chart->SetMarked(marks);
  const auto marked = SeriesOf(*chart, SeriesRole::Marked);
  QCOMPARE(marked.size(), 1U);
  QCOMPARE(marked[0]->count(), 2);
  QCOMPARE(chart->series().last(), marked[0]);  // drawn last, over everything
  QCOMPARE(marked[0]->name(), QStringLiteral("Selected (2)"));
  // A click there hits the mark, which stands for its event.
  const auto hit = chart->PointNear(chart->PositionOf(chart->ValueOfPoint(marked[0]->at(1))), 8);
  QVERIFY(hit.has_value());
  QCOMPARE(hit->series, marked[0]);
  QCOMPARE(chart->EventOf(*hit)->event.eventNumber, 4U);
  // The threshold set later stays under the marks, and so do the events drawn again.
  chart->SetThreshold(118);
  chart->SetDetail(std::nullopt);
  QCOMPARE(chart->series().last(), SeriesOf(*chart, SeriesRole::Marked).at(0));
  chart->SetMarked({});
  QVERIFY(SeriesOf(*chart, SeriesRole::Marked).empty());
}

void PreviewChartTest::copyShowsTheSameAtAnotherSize() {
  const Read r = ReadRecord(korvan::testing::ModeCases().front().record);
  PreviewChart chart(r.series, 3);
  chart.ZoomTo(QRectF(chart.PositionOf({chart.timeView().whole().low, 0}),
                      chart.PositionOf({chart.timeView().whole().high, 0}))
                   .adjusted(100, -50, -100, 50),
               Qt::Horizontal);
  chart.SetThreshold(2);
  chart.SetHeading(QStringLiteral("demo.esd — 00003 ESD_CDM"));
  const std::unique_ptr<PreviewChart> copy = chart.Copy();
  QCOMPARE(copy->timeView().shown(), chart.timeView().shown());
  QCOMPARE(copy->valueView().shown(), chart.valueView().shown());
  QCOMPARE(copy->logScale(), chart.logScale());
  QCOMPARE(copy->threshold(), chart.threshold());
  QCOMPARE(copy->heading(), chart.heading());
  QCOMPARE(copy->title(), chart.heading());
  // Laid out and drawn at the size asked, into any device.
  QImage image(QSize(1600, 900), QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    korvan::chart::PaintChart(*copy, painter, QSizeF(1600, 900), QRectF(0, 0, 1600, 900));
  }
  QCOMPARE(copy->size(), QSizeF(1600, 900));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 5) {
    for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
  }
  QVERIFY(colours.size() > 10);
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  PreviewChartTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_preview_chart.moc"
