// The chart view driven as a user drives it, by synthetic mouse, wheel and key
// events: the tooltip of the point under the mouse stays up while the mouse
// rests there, a dragged rectangle zooms into the times and values inside it,
// the wheel zooms about the mouse, a middle-button or Ctrl drag and the arrow
// keys pan; the logarithmic value axis and the threshold line.
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCategoryAxis>
#include <QEvent>
#include <QHelpEvent>
#include <QLegend>
#include <QLineSeries>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "chart/chart_view.hpp"
#include "chart/preview_chart.hpp"
#include "export/views/record_series.hpp"
#include "tests/support/hang_limit.hpp"

namespace {

using korvan::ColumnValue;
using korvan::RecordSeries;
using korvan::chart::ChartView;
using korvan::chart::PreviewChart;
using korvan::chart::Range;
using korvan::chart::SeriesRole;
using State = ColumnValue::State;
using korvan::testing::kHangMs;

// One value column of `values`, an event every ten seconds from 10:00.
RecordSeries HandMade(const std::vector<ColumnValue>& values, const char* unit = "V/m") {
  RecordSeries s;
  s.modeName = "EMI_EF";
  s.unit = unit;
  s.count = 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.series[0].push_back(
        {36000.0 + 10.0 * static_cast<double>(i), static_cast<std::uint32_t>(i + 1), values[i]});
  }
  s.result.entriesDone = static_cast<std::uint32_t>(values.size());
  return s;
}

std::vector<ColumnValue> Wave(int n) {
  std::vector<ColumnValue> values;
  for (int i = 0; i < n; ++i) values.push_back({State::Number, 10 + 5 * std::sin(i / 7.0)});
  return values;
}

std::vector<QXYSeries*> SeriesOf(PreviewChart& chart, SeriesRole role) {
  std::vector<QXYSeries*> found;
  for (QAbstractSeries* s : chart.series()) {
    const auto* described = chart.Described(s);
    if (described != nullptr && described->role == role)
      found.push_back(static_cast<QXYSeries*>(s));
  }
  return found;
}

bool Near(double a, double b, double tolerance) {
  return std::abs(a - b) <= tolerance;
}

QByteArray Text(const Range& r) {
  return QByteArray::number(r.low, 'f', 3) + " to " + QByteArray::number(r.high, 'f', 3);
}

// A shown, active view of a chart.
struct Shown {
  std::unique_ptr<ChartView> view;
  PreviewChart* chart = nullptr;
  QWidget* viewport() const { return view->viewport(); }
  // Where a chart position lies in the viewport.
  QPoint At(QPointF chartPosition) const {
    return view->mapFromScene(chart->mapToScene(chartPosition));
  }
  QPoint AtValue(QPointF timeAndValue) const { return At(chart->PositionOf(timeAndValue)); }
  QPointF ValueAt(QPoint viewportPosition) const {
    return chart->ValueAt(chart->mapFromScene(view->mapToScene(viewportPosition)));
  }
};

Shown Show(const RecordSeries& series) {
  Shown s;
  s.view = std::make_unique<ChartView>(std::make_unique<PreviewChart>(series, 1));
  s.chart = s.view->Chart();
  s.view->resize(900, 500);
  s.view->show();
  if (!QTest::qWaitForWindowActive(s.view.get(), kHangMs)) s.view.reset();
  return s;
}

// Counts the tooltip requests a widget gets at a position: the application's,
// a pause after the mouse came to rest there.
class ToolTipRequests final : public QObject {
 public:
  ToolTipRequests(QWidget& widget, QPoint at) : widget_(widget), at_(at) {
    widget_.installEventFilter(this);
  }
  ~ToolTipRequests() override { widget_.removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && static_cast<QHelpEvent*>(event)->pos() == at_) ++count;
    return false;
  }
  int count = 0;

 private:
  QWidget& widget_;
  QPoint at_;
};

void Wheel(QWidget* on, QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWheelEvent wheel(at, on->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(on, &wheel);
}

}  // namespace

class ChartViewTest final : public QObject {
  Q_OBJECT

 private slots:
  void hoverShowsTheEventsToolTipAndKeepsIt();
  void draggedRectangleZoomsIntoIt();
  void wheelZoomsAboutTheMouse();
  void dragsAndKeysPan();
  void logarithmicValueAxis();
  void thresholdLine();
  void timeLabelsFollowTheZoom();
  void smallChartKeepsItsPlot();
};

void ChartViewTest::hoverShowsTheEventsToolTipAndKeepsIt() {
  const Shown s = Show(HandMade({{State::Number, 12.5}, {State::Number, 14}, {State::Number, 11}}));
  QVERIFY(s.view != nullptr);
  // One value column: each event a stem with a marker on top.
  QXYSeries* line = SeriesOf(*s.chart, SeriesRole::Tops).at(0);
  const QString tip = QString::fromUtf8("Event 2\n10:00:10\nValue: 14 V/m");

  // From outside the plot onto the second event's point, a little off it.
  QTest::mouseMove(s.viewport(), QPoint(5, 5));
  const QPoint rest = s.AtValue(line->at(1)) + QPoint(3, -2);
  const ToolTipRequests requests(*s.viewport(), rest);
  QTest::mouseMove(s.viewport(), rest);
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kHangMs);
  QCOMPARE(QToolTip::text(), tip);
  // Still up after the pause at which the view asks for its own tooltip (and
  // found none in the chart, which hid the point's): once the view has had
  // that request, and a hide it would have asked for has come (a tooltip goes
  // 300 ms after it is told to; timers fire in the order they fall due).
  QTRY_VERIFY_WITH_TIMEOUT(requests.count > 0, kHangMs);
  QTimer afterAHide;
  afterAHide.setSingleShot(true);
  afterAHide.setTimerType(Qt::PreciseTimer);
  QSignalSpy due(&afterAHide, &QTimer::timeout);
  afterAHide.start(400);
  QVERIFY(due.wait(kHangMs));
  QVERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), tip);

  // Onto the next point: its own tooltip; away from every point: none.
  QTest::mouseMove(s.viewport(), s.AtValue(line->at(2)));
  QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QString::fromUtf8("Event 3\n10:00:20\nValue: 11 V/m"),
                            kHangMs);
  QTest::mouseMove(s.viewport(), s.AtValue({36005, 20}));
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), kHangMs);
}

void ChartViewTest::draggedRectangleZoomsIntoIt() {
  const Shown s = Show(HandMade(Wave(200)));
  QVERIFY(s.view != nullptr);
  const QRectF area = s.chart->plotArea();
  const QPoint from = s.At(area.topLeft() + QPointF(area.width() * 0.2, area.height() * 0.3));
  const QPoint to = s.At(area.topLeft() + QPointF(area.width() * 0.6, area.height() * 0.8));
  const QPointF a = s.ValueAt(from);
  const QPointF b = s.ValueAt(to);

  QTest::mousePress(s.viewport(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(s.viewport(), (from + to) / 2);
  QTest::mouseMove(s.viewport(), to);
  QTest::mouseRelease(s.viewport(), Qt::LeftButton, Qt::NoModifier, to);
  const Range time = s.chart->timeView().shown();
  const Range value = s.chart->valueView().shown();
  QVERIFY2(Near(time.low, a.x(), 0.01) && Near(time.high, b.x(), 0.01), Text(time));
  QVERIFY2(Near(value.low, b.y(), 1e-3) && Near(value.high, a.y(), 1e-3), Text(value));
  // The Qt axes show the same.
  const auto* up = qobject_cast<QCategoryAxis*>(s.chart->axes(Qt::Vertical).value(0));
  QVERIFY(up != nullptr && Near(up->min(), value.low, 1e-9) && Near(up->max(), value.high, 1e-9));

  // A flat drag zooms the times only; a click none.
  const Range before = s.chart->valueView().shown();
  const QPoint left = s.At(area.center() - QPointF(100, 0));
  QTest::mousePress(s.viewport(), Qt::LeftButton, Qt::NoModifier, left);
  QTest::mouseMove(s.viewport(), left + QPoint(200, 3));
  QTest::mouseRelease(s.viewport(), Qt::LeftButton, Qt::NoModifier, left + QPoint(200, 3));
  QCOMPARE(s.chart->valueView().shown(), before);
  QVERIFY(s.chart->timeView().shown().span() < time.span());
  const Range zoomed = s.chart->timeView().shown();
  QTest::mouseClick(s.viewport(), Qt::LeftButton, Qt::NoModifier, left);
  QCOMPARE(s.chart->timeView().shown(), zoomed);

  // Esc ends a drag without zooming.
  QTest::mousePress(s.viewport(), Qt::LeftButton, Qt::NoModifier, left);
  QTest::mouseMove(s.viewport(), left + QPoint(150, 100));
  QTest::keyClick(s.view.get(), Qt::Key_Escape);
  QTest::mouseRelease(s.viewport(), Qt::LeftButton, Qt::NoModifier, left + QPoint(150, 100));
  QCOMPARE(s.chart->timeView().shown(), zoomed);

  s.chart->ResetZoom();
  QVERIFY(!s.chart->zoomed());
}

void ChartViewTest::wheelZoomsAboutTheMouse() {
  const Shown s = Show(HandMade(Wave(200)));
  QVERIFY(s.view != nullptr);
  const QRectF area = s.chart->plotArea();
  const QPoint at = s.At(area.topLeft() + QPointF(area.width() * 0.25, area.height() * 0.5));
  const QPointF under = s.ValueAt(at);
  const double span = s.chart->timeView().shown().span();
  // A notch towards the screen zooms in by 0.8, the time under the mouse staying.
  Wheel(s.viewport(), at, 120);
  QVERIFY(Near(s.chart->timeView().shown().span(), span * 0.8, 1e-6));
  QVERIFY(Near(s.ValueAt(at).x(), under.x(), 0.05));
  QCOMPARE(s.chart->valueView().shown(), s.chart->valueView().whole());
  // With Ctrl the values; back out, the whole range.
  Wheel(s.viewport(), at, 240, Qt::ControlModifier);
  QVERIFY(
      Near(s.chart->valueView().shown().span(), s.chart->valueView().whole().span() * 0.64, 1e-9));
  QVERIFY(Near(s.ValueAt(at).y(), under.y(), 1e-3));
  Wheel(s.viewport(), at, -1200);
  QCOMPARE(s.chart->timeView().shown(), s.chart->timeView().whole());
}

void ChartViewTest::dragsAndKeysPan() {
  const Shown s = Show(HandMade(Wave(200)));
  QVERIFY(s.view != nullptr);
  const QRectF area = s.chart->plotArea();
  Wheel(s.viewport(), s.At(area.center()), 360);  // zoomed in, room to pan
  const Range zoomed = s.chart->timeView().shown();

  // The chart follows a middle-button drag: 100 pixels right shows earlier times.
  const QPoint from = s.At(area.center());
  QTest::mousePress(s.viewport(), Qt::MiddleButton, Qt::NoModifier, from);
  QTest::mouseMove(s.viewport(), from + QPoint(100, 0));
  QTest::mouseRelease(s.viewport(), Qt::MiddleButton, Qt::NoModifier, from + QPoint(100, 0));
  const double moved = zoomed.span() * 100 / area.width();
  QVERIFY2(Near(s.chart->timeView().shown().low, zoomed.low - moved, 0.01),
           Text(s.chart->timeView().shown()));
  QCOMPARE(s.chart->timeView().shown().span(), zoomed.span());

  // Ctrl and the left button pan as well.
  const Range before = s.chart->timeView().shown();
  QTest::mousePress(s.viewport(), Qt::LeftButton, Qt::ControlModifier, from);
  QTest::mouseMove(s.viewport(), from - QPoint(50, 0));
  QTest::mouseRelease(s.viewport(), Qt::LeftButton, Qt::ControlModifier, from - QPoint(50, 0));
  QVERIFY(Near(s.chart->timeView().shown().low, before.low + moved / 2, 0.01));

  // Arrow keys: a tenth of the span.
  const Range keyed = s.chart->timeView().shown();
  QTest::keyClick(s.view.get(), Qt::Key_Right);
  QVERIFY(Near(s.chart->timeView().shown().low, keyed.low + keyed.span() / 10, 1e-6));
  QTest::keyClick(s.view.get(), Qt::Key_Minus);
  QVERIFY(Near(s.chart->timeView().shown().span(), keyed.span() / 0.8, 1e-6));
}

void ChartViewTest::logarithmicValueAxis() {
  // Power from a milliwatt to a hundred watts, and a zero.
  const Shown s = Show(HandMade(
      {{State::Number, 0.001}, {State::Number, 0}, {State::Number, 100}, {State::Number, 2}}, "W"));
  QVERIFY(s.view != nullptr);
  QVERIFY(s.chart->logScaleOffered());
  QVERIFY(s.chart->logScale());
  // Five decades and a twentieth of them beyond each end.
  const Range whole = s.chart->valueView().whole();
  QVERIFY2(Near(std::log10(whole.low), -3.25, 1e-9) && Near(std::log10(whole.high), 2.25, 1e-9),
           Text(whole));
  QXYSeries* tops = SeriesOf(*s.chart, SeriesRole::Tops).at(0);
  // The series hold the logarithms: the zero at the bottom, the others where they lie.
  const QList<QPointF> points = tops->points();
  QCOMPARE(points.size(), 4);
  const std::vector<double> values{0.001, whole.low, 100, 2};
  for (qsizetype i = 0; i < points.size(); ++i) {
    QVERIFY(Near(s.chart->ValueOfPoint(points[i]).y(), values[static_cast<std::size_t>(i)],
                 values[static_cast<std::size_t>(i)] * 1e-12));
    QCOMPARE(points[i].x(), 36000.0 + 10 * static_cast<double>(i));
  }
  // Each stem from the bottom up to its value.
  QXYSeries* stems = SeriesOf(*s.chart, SeriesRole::Stems).at(0);
  QCOMPARE(stems->count(), 12);
  QCOMPARE(stems->at(6).y(), std::log10(whole.low));
  QCOMPARE(stems->at(7).y(), points[2].y());
  // The tooltip the value.
  const auto hit =
      s.chart->PointNear(s.chart->PositionOf(s.chart->ValueOfPoint(points[1])) + QPointF(0, 2), 8);
  QVERIFY(hit.has_value());
  QCOMPARE(hit->index, 1);
  QCOMPARE(s.chart->ToolTip(*hit), QStringLiteral("Event 2\n10:00:10\nValue: 0 W"));
  // Labelled in decades with their prefixes.
  QVERIFY2(s.chart->valueLabels().contains(QStringLiteral("1 mW")) &&
               s.chart->valueLabels().contains(QStringLiteral("100 W")),
           qPrintable(s.chart->valueLabels().join(QLatin1Char('|'))));
  // A decade the same part of the plot's height wherever it lies.
  const QPointF one = s.chart->PositionOf({36000, 1});
  const QPointF ten = s.chart->PositionOf({36000, 10});
  const QPointF hundred = s.chart->PositionOf({36000, 100});
  QVERIFY(Near(one.y() - ten.y(), s.chart->plotArea().height() / 5.5, 0.5));
  QVERIFY(Near(one.y() - ten.y(), ten.y() - hundred.y(), 1e-6));

  s.chart->SetLogScale(false);
  QCOMPARE(tops->at(1), QPointF(36010, 0));
  QCOMPARE(s.chart->axes(Qt::Vertical).size(), 1);
  QCOMPARE(tops->attachedAxes().size(), 2);

  // Decibels are offered no logarithmic axis.
  PreviewChart decibels(HandMade({{State::Number, 1}, {State::Number, 1e5}}, "dBm"), 1);
  QVERIFY(!decibels.logScaleOffered());
  decibels.SetLogScale(true);
  QVERIFY(!decibels.logScale());
}

void ChartViewTest::thresholdLine() {
  PreviewChart chart(HandMade(Wave(50)), 1);
  chart.SetThreshold(12.5);
  auto lines = SeriesOf(chart, SeriesRole::Threshold);
  QCOMPARE(lines.size(), 1U);
  const Range time = chart.timeView().whole();
  QCOMPARE(lines[0]->points(), (QList<QPointF>{{time.low, 12.5}, {time.high, 12.5}}));
  QCOMPARE(lines[0]->name(), QStringLiteral("Threshold 12.5 V/m"));
  chart.SetThreshold(9);
  QCOMPARE(SeriesOf(chart, SeriesRole::Threshold).at(0)->at(0).y(), 9.0);
  chart.SetThreshold(std::nullopt);
  QVERIFY(SeriesOf(chart, SeriesRole::Threshold).empty());
  QVERIFY(!chart.threshold().has_value());
}

void ChartViewTest::timeLabelsFollowTheZoom() {
  const Shown s = Show(HandMade(Wave(400)));  // 10:00 to 11:06:30
  QVERIFY(s.view != nullptr);
  const auto labelsIn = [&](const Range& shown) {
    for (const auto& label : s.chart->timeLabels()) {
      if (!shown.Contains(label.seconds)) return false;
    }
    return !s.chart->timeLabels().empty();
  };
  QVERIFY(labelsIn(s.chart->timeView().shown()));
  const double wideStep = s.chart->timeLabels().at(1).seconds - s.chart->timeLabels().at(0).seconds;
  const QRectF area = s.chart->plotArea();
  s.chart->ZoomTo(
      QRectF(area.left() + area.width() * 0.4, area.top(), area.width() * 0.05, area.height()),
      Qt::Horizontal);
  QVERIFY(labelsIn(s.chart->timeView().shown()));
  QVERIFY(s.chart->timeLabels().size() >= 2);
  QVERIFY(s.chart->timeLabels().at(1).seconds - s.chart->timeLabels().at(0).seconds < wideStep);
  // Seconds shown on steps below a minute.
  QCOMPARE(s.chart->timeLabels().at(0).time.size(), 8);
  const auto* axis = qobject_cast<QCategoryAxis*>(s.chart->axes(Qt::Horizontal).value(0));
  QVERIFY(axis != nullptr);
  QCOMPARE(axis->titleText(), QStringLiteral("Time of day"));

  // Across days: the axis says so, dated or not.
  for (const bool dated : {true, false}) {
    RecordSeries weeks = HandMade(Wave(3));
    for (std::size_t i = 0; i < 3; ++i) {
      weeks.series[0][i].seconds = 36000 + static_cast<double>(i) * 7 * 86400;
    }
    if (dated) weeks.date = std::chrono::year(2025) / 3 / 14;
    PreviewChart chart(weeks, 1);
    const auto* across = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal).value(0));
    QCOMPARE(across->titleText(), dated ? QStringLiteral("Date and time")
                                        : QStringLiteral("Time of day and days after the first"));
  }
}

// A small chart leaves out its title and axis titles and the dates under its
// time labels, for which the axis has no room, and lays its legend over the
// plot rather than in a row of its own.
void ChartViewTest::smallChartKeepsItsPlot() {
  RecordSeries dated = HandMade(Wave(100));
  dated.date = std::chrono::year(2025) / 3 / 14;
  const Shown s = Show(dated);
  QVERIFY(s.view != nullptr);
  QCOMPARE(s.chart->timeLabels().at(0).day, QStringLiteral("2025-03-14"));
  QVERIFY(s.chart->title().startsWith(QStringLiteral("Record 00001")));
  QVERIFY(s.chart->legend()->isAttachedToChart());
  s.view->resize(600, 280);
  QTRY_VERIFY_WITH_TIMEOUT(s.chart->title().isEmpty(), kHangMs);
  QTRY_VERIFY_WITH_TIMEOUT(s.chart->timeLabels().at(0).day.isEmpty(), kHangMs);
  QVERIFY(!s.chart->legend()->isAttachedToChart());
  QTRY_VERIFY_WITH_TIMEOUT(s.chart->plotArea().contains(s.chart->legend()->geometry()), kHangMs);
  s.view->resize(420, 180);
  QTRY_VERIFY_WITH_TIMEOUT(s.chart->timeLabels().at(0).day.isEmpty(), kHangMs);
  s.view->resize(900, 500);
  QTRY_COMPARE_WITH_TIMEOUT(s.chart->timeLabels().at(0).day, QStringLiteral("2025-03-14"), kHangMs);
  QVERIFY(!s.chart->title().isEmpty());
  QVERIFY(s.chart->legend()->isAttachedToChart());

  // Several days on one line of labels: the midnights say their dates.
  RecordSeries days = HandMade(Wave(2));
  days.date = std::chrono::year(2025) / 3 / 14;
  days.series[0].back().seconds = 10 * 86400.0;
  const Shown w = Show(days);
  QVERIFY(w.view != nullptr);
  w.view->resize(1000, 180);
  QTRY_VERIFY_WITH_TIMEOUT(
      w.chart->timeLabels().size() >= 2 && w.chart->timeLabels().at(0).day.isEmpty(), kHangMs);
  QStringList texts;
  for (const auto& label : w.chart->timeLabels()) texts << label.time;
  QVERIFY2(!texts.contains(QStringLiteral("00:00")), qPrintable(texts.join(u' ')));
  QVERIFY2(texts.contains(QStringLiteral("2025-03-16")), qPrintable(texts.join(u' ')));
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ChartViewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_chart_view.moc"
