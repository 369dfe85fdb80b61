// The chart as an engineer's tool, on data: value labels that read whole at
// every size, the value axis fitted to the events of the shown time range,
// the legend's numbers in the user's locale, dense records drawn as their
// envelope with the mean over it, the cursors, the zoom history and other
// records laid over the chart on one time axis.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QApplication>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QObject>
#include <QTest>

#include "chart/preview_chart.hpp"
#include "chart/zoom_history.hpp"
#include "export/views/record_series.hpp"
#include "recording/opened_recording.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/hang_limit.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::ColumnValue;
using korvan::RecordSeries;
using korvan::SeriesPoint;
using korvan::chart::ChartSeries;
using korvan::chart::PreviewChart;
using korvan::chart::Range;
using korvan::chart::SeriesRole;
using State = ColumnValue::State;
using korvan::testing::kHangMs;

// A record of the demo recording by its list line, read as the window reads it.
RecordSeries DemoRecord(int line, std::size_t columns = 1200) {
  const std::vector<std::uint8_t> bytes = korvan::build::DemoRecording();
  korvan::MemoryInput input(bytes);
  korvan::NoProgress quiet;
  const korvan::RecordList list = korvan::ScanRecording(input, quiet);
  const korvan::ListedRecord record = korvan::ListedAt(list, static_cast<std::size_t>(line - 1));
  return korvan::ReadRecordSeries(input, record, columns, quiet);
}

// A built record, read as the window reads it.
RecordSeries BuiltRecord(const korvan::build::Record& record, std::size_t columns = 1200) {
  korvan::build::Recording file;
  file.Add(record, 512);
  korvan::MemoryInput input(file.bytes());
  korvan::NoProgress quiet;
  return korvan::ReadRecordSeries(input, {512, 1, 1}, columns, quiet);
}

// A hand-made ESD record in volts: an event every ten seconds from 01:00 on.
RecordSeries Volts(const std::vector<double>& values) {
  RecordSeries s;
  s.modeName = "ESD_HBM";
  s.unit = "V";
  s.count = 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.series[0].push_back({3600.0 + 10.0 * static_cast<double>(i),
                           static_cast<std::uint32_t>(i + 1),
                           {State::Number, values[i]}});
  }
  s.result.entriesDone = static_cast<std::uint32_t>(values.size());
  s.read = {0, s.result.entriesDone};
  return s;
}

// The chart's series of one role, in the chart's order, with their places.
std::vector<std::pair<qsizetype, QXYSeries*>> SeriesOf(const PreviewChart& chart, SeriesRole role) {
  std::vector<std::pair<qsizetype, QXYSeries*>> found;
  const QList<QAbstractSeries*> all = chart.series();
  for (qsizetype i = 0; i < all.size(); ++i) {
    const ChartSeries* described = chart.Described(all[i]);
    if (described != nullptr && described->role == role) {
      found.emplace_back(i, static_cast<QXYSeries*>(all[i]));
    }
  }
  return found;
}

// The texts the chart's scene shows, as drawn: an axis label that does not
// fit its room is cut to "..." by the chart.
QStringList ShownTexts(const QChartView& view) {
  QStringList texts;
  for (const QGraphicsItem* item : view.scene()->items()) {
    const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
    if (text != nullptr && text->isVisible()) texts.append(text->toPlainText());
  }
  return texts;
}

}  // namespace

class ChartToolsTest final : public QObject {
  Q_OBJECT

 private slots:
  void logarithmicLabelsReadWholeAtEverySize_data();
  void logarithmicLabelsReadWholeAtEverySize();
  void valueAxisFollowsTheShownTimes();
  void valueAxisFitsTheRangeReadAgain();
  void legendAndToolTipsWriteTheLocalesNumbers();
  void denseRecordsDrawBandsWithTheirMeansOver();
  void zoomHistoryStepsBackAndForward();
  void cursorsStandOnEvents();
  void comparedRecordsShareTheTimeAxis();
};

void ChartToolsTest::logarithmicLabelsReadWholeAtEverySize_data() {
  QTest::addColumn<int>("line");
  QTest::addColumn<QSize>("size");
  // Demo records by their list line; 0: power densities over 300 decades.
  for (const int line : {12, 13, 14, 4, 0}) {
    for (const QSize size :
         {QSize(480, 260), QSize(900, 330), QSize(1200, 560), QSize(1600, 900), QSize(700, 1400)}) {
      QTest::addRow("record %d at %dx%d", line, size.width(), size.height()) << line << size;
    }
  }
}

// Each decade's label whole (demo records 12 to 14 once read "..." at every
// label), as many as the plot's height has room for, the minor steps lines of
// their own.
void ChartToolsTest::logarithmicLabelsReadWholeAtEverySize() {
  QFETCH(int, line);
  QFETCH(QSize, size);
  auto owned = std::make_unique<PreviewChart>(
      line > 0 ? DemoRecord(line) : BuiltRecord(korvan::testing::DensitiesDownToZero()), line);
  PreviewChart& chart = *owned;
  QChartView view(owned.release());  // the view owns its chart
  chart.SetLogScale(true);
  QVERIFY(chart.logScale());
  view.resize(size);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view, kHangMs));
  QTRY_VERIFY_WITH_TIMEOUT(chart.plotArea().height() > 0, kHangMs);
  const QStringList texts = ShownTexts(view);
  for (const QString& text : texts) {
    QVERIFY2(!text.endsWith(QStringLiteral("...")), qPrintable(texts.join(QLatin1Char('|'))));
  }
  int shown = 0;
  for (const QString& label : chart.valueLabels()) {
    QVERIFY2(!label.isEmpty(), "a blank label");
    if (texts.contains(label)) ++shown;
  }
  QVERIFY2(shown >= 2, qPrintable(texts.join(QLatin1Char('|'))));
  QCOMPARE(shown, chart.valueLabels().size());
}

// 33 events of 0 to 5 V among discharges of up to 1000 V: zoomed in time to
// them, the axis shows 0 to 5 V, not 0 to 1000 V; values zoomed by hand stay
// as they are while the times move; the whole record shown, the whole axis.
void ChartToolsTest::valueAxisFollowsTheShownTimes() {
  std::vector<double> values;
  for (int i = 0; i < 200; ++i) values.push_back(i >= 100 && i < 133 ? (i % 6) : 200 + 4 * i);
  values[150] = 1000;
  PreviewChart chart(Volts(values), 1);
  const Range whole = chart.valueView().whole();
  QVERIFY(whole.high >= 1000);
  QVERIFY(chart.valueFollowsTime());
  // Events 101 to 133 lie from 3600 + 1000 to 3600 + 1320 seconds.
  chart.ShowTimes({4600, 4920});
  QVERIFY(chart.timeView().zoomed());
  Range shown = chart.valueView().shown();
  QVERIFY2(shown.low == 0 && shown.high >= 5 && shown.high <= 6,
           qPrintable(QStringLiteral("%1 to %2").arg(shown.low).arg(shown.high)));
  // Panned on to the 1000 V discharge: the axis takes it in.
  chart.ShowTimes({5000, 5200});
  QVERIFY(chart.valueView().shown().high >= 1000);
  // The values zoomed: kept while the times pan, until the whole record is shown.
  chart.ShowTimes({4600, 4920});
  chart.ZoomAt(chart.plotArea().center(), 0.5, Qt::Vertical);
  QVERIFY(!chart.valueFollowsTime());
  const Range zoomed = chart.valueView().shown();
  chart.PanBy(0.5, 0);
  QCOMPARE(chart.valueView().shown(), zoomed);
  chart.ResetZoom();
  QVERIFY(chart.valueFollowsTime());
  QCOMPARE(chart.valueView().shown(), whole);
  // On a logarithmic axis, the decades of the values shown.
  std::vector<double> decades;
  for (int i = 0; i < 100; ++i) decades.push_back(i < 50 ? 0.01 * (1 + i % 3) : 100.0 * (1 + i));
  PreviewChart log(Volts(decades), 1);
  log.SetLogScale(true);
  log.ShowTimes({3600, 3600 + 10 * 49});
  shown = log.valueView().shown();
  QVERIFY2(shown.low < 0.01 && shown.low > 0.005 && shown.high > 0.03 && shown.high < 0.05,
           qPrintable(QStringLiteral("%1 to %2").arg(shown.low).arg(shown.high)));
  QVERIFY(log.logScale());
}

// A reduced record zoomed: fitted to its reduced points there first, then to
// the values read again for the range, which lie within them.
void ChartToolsTest::valueAxisFitsTheRangeReadAgain() {
  korvan::build::Record rf(10);
  rf.Levels(1100, 1000).Options(1);
  std::vector<int> peak;
  std::vector<int> average;
  for (int i = 0; i < 20000; ++i) {
    // Quiet from event 12,001 to 12,040, within a pixel column of 50 events
    // whose lowest and highest are loud.
    const bool quiet = i >= 12000 && i < 12040;
    peak.push_back(quiet ? 1200 + i % 5 : 1150 + (i * 37) % 150);
    average.push_back(quiet ? 1190 + i % 5 : 1100 + (i * 11) % 100);
  }
  korvan::testing::AddEntries(rf, 0, 1, peak, average);
  korvan::build::Recording file;
  file.Add(rf, 512);
  korvan::MemoryInput input(file.bytes());
  korvan::NoProgress quiet;
  const RecordSeries whole = korvan::ReadRecordSeries(input, {512, 1, 1}, 400, quiet);
  PreviewChart chart(whole, 1);
  chart.ShowTimes({12005, 12034});
  const Range reduced = chart.valueView().shown();
  const korvan::EntryRange range =
      korvan::EntriesBetween(input, {512, 1, 1}, whole, 12005, 12034, quiet);
  chart.SetDetail(korvan::ReadRecordRange(input, {512, 1, 1}, whole, range, 400, quiet),
                  chart.timeView().shown());
  const Range fitted = chart.valueView().shown();
  QVERIFY2(fitted.span() < reduced.span() / 4 && fitted.low >= reduced.low &&
               fitted.high <= reduced.high,
           qPrintable(QStringLiteral("%1 to %2 within %3 to %4")
                          .arg(fitted.low)
                          .arg(fitted.high)
                          .arg(reduced.low)
                          .arg(reduced.high)));
}

// The legend's and a tooltip's numbers as the user's locale writes them, as
// the axis labels are: "90,5 V" in German.
void ChartToolsTest::legendAndToolTipsWriteTheLocalesNumbers() {
  const QLocale was;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  RecordSeries volts = Volts({12.25, 90.5, 1500});
  volts.limit = 1000;
  volts.series[0][2].value = {State::Overflow, 1000};
  auto owned = std::make_unique<PreviewChart>(volts, 1);
  PreviewChart& chart = *owned;
  QChartView view(owned.release());  // the view owns its chart
  chart.SetThreshold(90.5);
  view.resize(800, 500);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view, kHangMs));
  QStringList legend;
  for (QLegendMarker* marker : chart.legend()->markers()) {
    if (marker->isVisible()) legend.append(marker->label());
  }
  QCOMPARE(legend, (QStringList{QStringLiteral("Value"), QStringLiteral("Overflow (above 1 kV)"),
                                QStringLiteral("Threshold 90,5 V")}));
  const auto hit = chart.PointNear(chart.PositionOf({3610, 90.5}), 4);
  QVERIFY(hit.has_value());
  QCOMPARE(chart.ToolTip(*hit), QStringLiteral("Event 2\n01:00:10\nValue: 90,5 V"));
  QLocale::setDefault(was);
}

// More events than pixel columns: each column a light band from its lowest
// to its highest value and a line of its mean over the bands, the average's
// on top of the peak's; the ESD modes' events as that band, not as a block
// of stems. Zoomed in to a few events, lines and stems again.
void ChartToolsTest::denseRecordsDrawBandsWithTheirMeansOver() {
  std::vector<int> peak;
  std::vector<int> average;
  for (int i = 0; i < 30000; ++i) {
    peak.push_back(1200 + (i * 37) % 150);
    average.push_back(1150 + (i * 11) % 100);
  }
  korvan::build::Record rf(10);
  rf.Levels(1100, 1000).Options(1);
  const RecordSeries emi = BuiltRecord(korvan::testing::AddEntries(rf, 0, 1, peak, average), 300);
  PreviewChart chart(emi, 1);
  QVERIFY(chart.dense());
  const auto means = SeriesOf(chart, SeriesRole::Mean);
  QCOMPARE(means.size(), 2U);
  // Each column's band, the line through its lowest and highest events in a
  // light opaque colour (no crossing of it darker), the peak's under the
  // average's, all under the means.
  const auto bands = SeriesOf(chart, SeriesRole::Line);
  QVERIFY(!bands.empty());
  std::array<QColor, 2> colours;
  for (const auto& [place, band] : bands) {
    const QColor colour = band->pen().color();
    QVERIFY2(colour.alpha() == 255 && colour.lightnessF() > 0.6, "a band is light");
    QCOMPARE(band->pen().width(), 1);
    QVERIFY(place < means.front().first);
    colours[chart.Described(band)->column] = colour;
  }
  QVERIFY(colours[0] != colours[1]);
  QVERIFY(chart.Described(bands.front().second)->column == 0);
  QVERIFY(chart.PointNear(chart.PositionOf(chart.ValueOfPoint(bands[0].second->at(5))), 4));
  // The average's mean drawn after the peak's, each a point per column at its mean.
  QCOMPARE(chart.Described(means[0].second)->column, 0U);
  QCOMPARE(chart.Described(means[1].second)->column, 1U);
  QVERIFY(means[0].first < means[1].first);
  for (const auto& [place, mean] : means) {
    const std::size_t column = chart.Described(mean)->column;
    QCOMPARE(static_cast<std::size_t>(mean->count()), emi.columns.size());
    for (std::size_t i = 0; i < emi.columns.size(); i += 37) {
      const korvan::ValueTally& t = emi.columns[i].tally[column];
      QCOMPARE(mean->at(static_cast<int>(i)).y(), t.sum / t.numbers);
    }
  }

  // An ESD record as dense: its band and mean, no stems.
  std::vector<int> levels;
  for (int i = 0; i < 5000; ++i) levels.push_back(1100 + (i * 53) % 1100);
  korvan::build::Record esd(2);
  esd.Calibration(korvan::testing::kCalibrationCounts).Levels(3000, 2000).Distance(2.0F);
  korvan::testing::AddEntries(esd, 3600, 1, levels);
  PreviewChart discharges(BuiltRecord(esd, 200), 1);
  QVERIFY(discharges.stems() && discharges.dense());
  QVERIFY(SeriesOf(discharges, SeriesRole::Stems).empty());
  QCOMPARE(SeriesOf(discharges, SeriesRole::Mean).size(), 1U);
  QVERIFY(!SeriesOf(discharges, SeriesRole::Line).empty());
  // Every event of a stretch read again: stems once more.
  korvan::build::Recording file;
  file.Add(esd, 512);
  korvan::MemoryInput input(file.bytes());
  korvan::NoProgress quiet;
  const RecordSeries whole = korvan::ReadRecordSeries(input, {512, 1, 1}, 200, quiet);
  PreviewChart zoomed(whole, 1);
  zoomed.ShowTimes({3600 + 1000, 3600 + 1040});
  const korvan::EntryRange range =
      korvan::EntriesBetween(input, {512, 1, 1}, whole, 4600, 4640, quiet);
  zoomed.SetDetail(korvan::ReadRecordRange(input, {512, 1, 1}, whole, range, 200, quiet),
                   zoomed.timeView().shown());
  QVERIFY(!zoomed.dense());
  QVERIFY(!SeriesOf(zoomed, SeriesRole::Stems).empty());
  QVERIFY(SeriesOf(zoomed, SeriesRole::Mean).empty());
}

// Each zoom, pan and jump a step back; a run of one kind (wheel notches, the
// steps of one drag) one step; a new change after going back forgets what lay
// ahead.
void ChartToolsTest::zoomHistoryStepsBackAndForward() {
  using korvan::chart::ShownView;
  using korvan::chart::ViewChange;
  korvan::chart::ZoomHistory history;
  const auto view = [](double low) { return ShownView{{low, low + 10}, {0, 1}, true}; };
  history.Before(view(0), ViewChange::Jump);
  history.Before(view(1), ViewChange::Wheel);
  history.Before(view(2), ViewChange::Wheel);  // the same run
  history.Before(view(3), ViewChange::Pan);
  history.EndRun();
  history.Before(view(4), ViewChange::Pan);  // a drag of its own
  QCOMPARE(history.Back(view(5)), view(4));
  QCOMPARE(history.Back(view(4)), view(3));
  QCOMPARE(history.Back(view(3)), view(1));
  QCOMPARE(history.Forward(view(1)), view(3));
  QCOMPARE(history.Back(view(3)), view(1));
  QCOMPARE(history.Back(view(1)), view(0));
  QVERIFY(!history.Back(view(0)));
  QVERIFY(history.canGoForward());
  history.Before(view(0), ViewChange::Jump);
  QVERIFY(!history.canGoForward());
  // Never more than it keeps.
  for (int i = 0; i < 1000; ++i) history.Before(view(i + 10), ViewChange::Jump);
  int back = 0;
  while (history.Back(view(-1))) ++back;
  QCOMPARE(back, static_cast<int>(korvan::chart::ZoomHistory::kMostViews));

  // On a chart: its zooms and pans, and going back restores each view.
  std::vector<double> values(400, 3);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 50);
  auto owned = std::make_unique<PreviewChart>(Volts(values), 1);
  PreviewChart& chart = *owned;
  QChartView shown(owned.release());  // the view owns its chart
  shown.resize(800, 500);
  shown.show();
  QVERIFY(QTest::qWaitForWindowExposed(&shown, kHangMs));
  const ShownView whole = chart.view();
  QVERIFY(!chart.canGoBack());
  chart.ShowTimes({4000, 5000});
  const ShownView jumped = chart.view();
  for (int i = 0; i < 3; ++i) chart.ZoomAt(chart.plotArea().center(), 0.8, Qt::Horizontal);
  const ShownView wheeled = chart.view();
  chart.PanBy(0.1, 0);
  chart.PanBy(0.1, 0);
  chart.Back();
  QCOMPARE(chart.view(), wheeled);
  chart.Back();
  QCOMPARE(chart.view(), jumped);
  chart.Back();
  QCOMPARE(chart.view(), whole);
  QVERIFY(!chart.canGoBack());
  chart.Forward();
  QCOMPARE(chart.view(), jumped);
  // A value zoomed by hand comes back as it was.
  chart.ZoomAt(chart.plotArea().center(), 0.5, Qt::Vertical);
  const ShownView byHand = chart.view();
  chart.ResetZoom();
  chart.Back();
  QCOMPARE(chart.view(), byHand);
  QVERIFY(!chart.valueFollowsTime());
}

// A cursor stands on an event: a line across the chart at its time, a
// marker on its value, its time and value in the legend; under the marks.
// Placed where no point is, it takes the event nearest in time.
void ChartToolsTest::cursorsStandOnEvents() {
  PreviewChart chart(Volts({5, 13, 65, 191, 611}), 1);
  const auto near = chart.EventNearTime(3600 + 24);
  QVERIFY(near.has_value());
  QCOMPARE(near->event.eventNumber, 3U);
  chart.SetCursor(0, near);
  chart.SetCursor(1, chart.EventNearTime(1e9));
  QCOMPARE(chart.cursor(1)->event.eventNumber, 5U);
  const auto lines = SeriesOf(chart, SeriesRole::Cursor);
  QCOMPARE(lines.size(), 2U);
  QCOMPARE(lines[0].second->name(), QStringLiteral("Cursor 1: 01:00:20, 65 V"));
  QCOMPARE(lines[1].second->name(), QStringLiteral("Cursor 2: 01:00:40, 611 V"));
  QCOMPARE(lines[0].second->at(0).x(), 3620.0);
  QCOMPARE(lines[0].second->at(1).x(), 3620.0);
  QVERIFY(lines[0].second->at(1).y() >= chart.valueView().whole().high);
  const auto marks = SeriesOf(chart, SeriesRole::CursorMark);
  QCOMPARE(marks.size(), 2U);
  QCOMPARE(marks[1].second->at(0), QPointF(3640, 611));
  chart.SetMarked({{chart.record().series[0][1], 0}});
  QVERIFY(SeriesOf(chart, SeriesRole::Marked).front().first > marks.back().first);
  // Kept on a logarithmic axis and in a copy; taken away again.
  chart.SetLogScale(true);
  QCOMPARE(SeriesOf(chart, SeriesRole::CursorMark)[1].second->at(0).y(), std::log10(611.0));
  QCOMPARE(SeriesOf(*chart.Copy(), SeriesRole::Cursor).size(), 2U);
  chart.SetCursor(0, std::nullopt);
  QCOMPARE(SeriesOf(chart, SeriesRole::Cursor).size(), 1U);
  QVERIFY(!chart.cursor(0));
}

// Records of another day and another unit laid over an EMI_EF record in V/m:
// one time axis over them all, a record dated a day later a day to the
// right; the one of the same unit on the chart's value axis, the power
// density on an axis of W/m² on the right; each with its legend entry and
// colour; taken away again, its axis with it.
void ChartToolsTest::comparedRecordsShareTheTimeAxis() {
  const RecordSeries field = DemoRecord(7);  // EMI_EF in V/m, 2026-06-01 14:05
  const RecordSeries power = DemoRecord(5);  // EMI_PD in W/m², 2026-06-02 09:00
  RecordSeries later = field;                // the same a day later, ten times as strong
  later.date =
      std::chrono::year_month_day(std::chrono::sys_days(*field.date) + std::chrono::days(1));
  for (auto& column : later.series) {
    for (SeriesPoint& p : column) p.value.value *= 10;
  }
  auto owned = std::make_unique<PreviewChart>(field, 7);
  PreviewChart& chart = *owned;
  QChartView shown(owned.release());  // the view owns its chart
  shown.resize(1000, 500);
  shown.show();
  QVERIFY(QTest::qWaitForWindowExposed(&shown, kHangMs));
  const Range ownTimes = chart.timeView().whole();
  const double ownTop = chart.valueView().whole().high;
  const int sameUnit = chart.AddCompared(later, QStringLiteral("later.esd 00007 EMI_EF"));
  const int otherUnit = chart.AddCompared(power, QStringLiteral("demo.esd 00005 EMI_PD"));
  QCOMPARE(chart.compared().size(), 2U);
  QCOMPARE(chart.compared()[0].offset, 86400.0);
  QCOMPARE(chart.compared()[0].axis, 0U);
  QCOMPARE(chart.compared()[1].axis, 1U);
  QCOMPARE(chart.otherAxes().size(), 1U);
  QCOMPARE(chart.otherAxes()[0].unit, power.unit);
  QVERIFY(chart.compared()[0].colour != chart.compared()[1].colour);
  // One time axis over all: the later record's first event a day on.
  const Range times = chart.timeView().whole();
  QVERIFY(times.low <= ownTimes.low && times.high >= later.series[0].back().seconds + 86400);
  QVERIFY(chart.valueView().whole().high >= 10 * field.series[0].front().value.value);
  QVERIFY(chart.valueView().whole().high > ownTop);
  const auto compared = SeriesOf(chart, SeriesRole::Compared);
  QVERIFY(compared.size() >= 4);
  const ChartSeries* first = chart.Described(compared.front().second);
  QCOMPARE(compared.front().second->at(0).x(),
           first->points.front().event.seconds + chart.compared()[first->axis == 0 ? 0 : 1].offset);
  const auto legend = [&chart] {
    QStringList labels;
    for (QLegendMarker* marker : chart.legend()->markers()) {
      if (marker->isVisible()) labels.append(marker->label());
    }
    return labels;
  };
  // The legend's markers are shown once it is laid out again.
  QTRY_VERIFY_WITH_TIMEOUT(!legend().isEmpty(), kHangMs);
  QCOMPARE(legend(), (QStringList{QStringLiteral("Peak"), QStringLiteral("Average"),
                                  QStringLiteral("Overflow (above 20 V/m)"),
                                  QStringLiteral("later.esd 00007 EMI_EF"),
                                  QStringLiteral("demo.esd 00005 EMI_PD")}));
  QVERIFY(!chart.otherAxes()[0].labels.isEmpty());
  QVERIFY(chart.otherAxes()[0].labels.front().endsWith(QString::fromUtf8("W/m²")));
  // Zoomed to the later day: the axes fit what they show there.
  chart.ShowTimes({86400 + 14 * 3600, 86400 + 15 * 3600});
  double laterHighest = 0;
  for (const auto& column : later.series) {
    for (const SeriesPoint& p : column) laterHighest = std::max(laterHighest, p.value.value);
  }
  QVERIFY(chart.valueView().shown().high >= laterHighest &&
          chart.valueView().shown().high <= 1.25 * laterHighest);
  chart.ShowTimes({14 * 3600, 15 * 3600});
  QVERIFY(chart.valueView().shown().high < laterHighest / 2);
  chart.RemoveCompared(otherUnit);
  QVERIFY(chart.otherAxes().empty());
  chart.RemoveCompared(sameUnit);
  QVERIFY(chart.compared().empty());
  QVERIFY(SeriesOf(chart, SeriesRole::Compared).empty());
  chart.ResetZoom();
  QCOMPARE(chart.timeView().whole(), ownTimes);
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ChartToolsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_chart_tools.moc"
