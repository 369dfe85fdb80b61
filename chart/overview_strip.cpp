#include "chart/overview_strip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "chart/strip_geometry.hpp"
#include "chart/value_scale.hpp"

namespace korvan::chart {

namespace {

const QColor kOutlineColour(0x8A, 0xA4, 0xCC);
const QColor kFrameColour(0xC8, 0xC8, 0xC8);
const QColor kOutsideColour(0x40, 0x40, 0x40, 70);
const QColor kWindowColour(0x20, 0x30, 0x50);
const QColor kRateGround(255, 255, 255, 200);
constexpr double kLeastWindowPixels = 4;

}  // namespace

OverviewStrip::OverviewStrip(ChartView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("OverviewStrip"));
  setFixedHeight(kHeight);
  setMouseTracking(true);
  setToolTip(tr("The whole record: drag the window of the times shown, or its edges"));
  PreviewChart* chart = view_.Chart();
  connect(chart, &PreviewChart::ShownRangeChanged, this, [this] {
    Outline();
    update();
  });
  connect(chart, &QChart::plotAreaChanged, this, [this] {
    Outline();
    update();
  });
  Outline();
}

void OverviewStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Outline();
}

QString OverviewStrip::RateText() const {
  if (!density_) return {};
  // Whole events from a hundred on; below, a tenth.
  const double highest = density_->highest;
  const QString rate = QLocale().toString(highest >= 100 ? std::round(highest) : highest, 'f',
                                          highest >= 100 ? 0 : 1);
  return density_->perHour() ? tr("%1 /h").arg(rate) : tr("%1 /min").arg(rate);
}

void OverviewStrip::Outline() {
  const PreviewChart* chart = view_.Chart();
  const RecordSeries& record = chart->record();
  const StripSpan span = PlotSpanIn(view_, *this);
  const Range whole = chart->timeView().whole();
  const auto pixels = static_cast<std::size_t>(std::max(1.0, std::ceil(span.width())));
  if (!record.columns.empty()) {
    // Events per minute or hour over the whole record, a bin's bar from its
    // first pixel to its last.
    density_ = DensityOf(record, whole, span.width());
    heights_.assign(pixels, 0);
    if (!(density_->highest > 0)) return;
    for (std::size_t b = 0; b < density_->events.size(); ++b) {
      const double from = density_->firstBin + static_cast<double>(b) * density_->binSeconds;
      const double x0 = (from - whole.low) / whole.span() * static_cast<double>(pixels);
      const double x1 =
          (from + density_->binSeconds - whole.low) / whole.span() * static_cast<double>(pixels);
      const double h = density_->Rate(b) / density_->highest;
      for (double x = std::max(0.0, std::floor(x0)); x < std::min(x1, static_cast<double>(pixels));
           ++x) {
        auto& at = heights_[static_cast<std::size_t>(x)];
        at = std::max(at, h);
      }
    }
    setToolTip(tr("The whole record's events per %1 (at most %2): drag the window of the times "
                  "shown, or its edges")
                   .arg(density_->perHour() ? tr("hour") : tr("minute"), RateText()));
    return;
  }
  density_.reset();
  std::vector<double> highest(pixels, -std::numeric_limits<double>::infinity());
  const Range values = chart->valueView().whole();
  const Scale& scale = chart->valueView().scale();
  const double low = scale.ToAxis(values.low);
  const double high = scale.ToAxis(values.high);
  const auto add = [&](double seconds, double v) {
    const double x = (seconds - whole.low) / whole.span() * static_cast<double>(pixels);
    if (!(x >= 0) || !std::isfinite(v)) return;
    const auto p = std::min(pixels - 1, static_cast<std::size_t>(x));
    highest[p] = std::max(highest[p], v);
  };
  for (std::size_t c = 0; c < record.count; ++c) {
    for (const SeriesPoint& p : record.series[c]) {
      if (p.value.state == ColumnValue::State::None) continue;
      add(p.seconds, DrawnAt(p.value, values, scale.log));
    }
  }
  heights_.assign(pixels, 0);
  for (std::size_t p = 0; p < pixels; ++p) {
    if (!std::isfinite(highest[p]) || !(high > low)) continue;
    heights_[p] = std::clamp((scale.ToAxis(highest[p]) - low) / (high - low), 0.05, 1.0);
  }
}

QRectF OverviewStrip::ShownWindow() const {
  const PreviewChart* chart = view_.Chart();
  const StripSpan span = PlotSpanIn(view_, *this);
  const Range whole = chart->timeView().whole();
  const Range shown = chart->timeView().shown();
  double x0 = span.X(shown.low, whole);
  double x1 = span.X(shown.high, whole);
  // A window too narrow to see or grip: a few pixels about its middle.
  if (x1 - x0 < kLeastWindowPixels) {
    const double middle = (x0 + x1) / 2;
    x0 = middle - kLeastWindowPixels / 2;
    x1 = middle + kLeastWindowPixels / 2;
  }
  return {QPointF(x0, 1), QPointF(x1, height() - 1)};
}

void OverviewStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const StripSpan span = PlotSpanIn(view_, *this);
  const double bottom = height() - 1;
  painter.setPen(kFrameColour);
  painter.drawRect(QRectF(span.left, 1, span.width(), bottom - 1));
  painter.setPen(Qt::NoPen);
  painter.setBrush(kOutlineColour);
  const double tall = bottom - 3;
  for (std::size_t p = 0; p < heights_.size(); ++p) {
    if (heights_[p] <= 0) continue;
    const double h = heights_[p] * tall;
    painter.drawRect(QRectF(span.left + static_cast<double>(p), bottom - h, 1, h));
  }
  // The times not shown dimmed; those shown framed, with grips at its edges.
  const QRectF shown = ShownWindow();
  painter.setBrush(kOutsideColour);
  painter.drawRect(QRectF(QPointF(span.left, 1), QPointF(shown.left(), bottom)));
  painter.drawRect(QRectF(QPointF(shown.right(), 1), QPointF(span.right, bottom)));
  QPen frame(kWindowColour);
  frame.setWidth(2);
  painter.setPen(frame);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(shown);
  painter.setBrush(kWindowColour);
  painter.setPen(Qt::NoPen);
  const double grip = height() / 3.0;
  for (const double x : {shown.left(), shown.right()}) {
    painter.drawRect(QRectF(x - 2, height() / 2.0 - grip / 2, 4, grip));
  }
  // The highest rate in the strip's top left corner, on a light ground so
  // that it reads over the bars.
  if (density_) {
    const QString rate = RateText();
    const QFontMetricsF metrics(font());
    const QRectF box(span.left + 4, 2, metrics.horizontalAdvance(rate) + 6, metrics.height());
    painter.setBrush(kRateGround);
    painter.drawRect(box);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(box, Qt::AlignCenter, rate);
  }
}

OverviewStrip::Grip OverviewStrip::GripAt(double x) const {
  const QRectF shown = ShownWindow();
  if (std::abs(x - shown.left()) <= kEdgePixels) return Grip::Left;
  if (std::abs(x - shown.right()) <= kEdgePixels) return Grip::Right;
  if (x > shown.left() && x < shown.right()) return Grip::Move;
  return Grip::None;
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  PreviewChart* chart = view_.Chart();
  const StripSpan span = PlotSpanIn(view_, *this);
  const Range whole = chart->timeView().whole();
  const double x = event->position().x();
  grip_ = GripAt(x);
  if (grip_ == Grip::None) {
    // Beside the window: brought there, and dragged on from there.
    const Range shown = chart->timeView().shown();
    const double at = span.Seconds(x, whole);
    chart->ShowTimes({at - shown.span() / 2, at + shown.span() / 2}, ViewChange::Strip);
    grip_ = Grip::Move;
  }
  pressedAt_ = span.Seconds(x, whole);
  pressedShown_ = chart->timeView().shown();
  event->accept();
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  if (grip_ == Grip::None) {
    const Grip over = GripAt(x);
    setCursor(over == Grip::Move   ? Qt::OpenHandCursor
              : over == Grip::None ? Qt::ArrowCursor
                                   : Qt::SizeHorCursor);
    return;
  }
  PreviewChart* chart = view_.Chart();
  const StripSpan span = PlotSpanIn(view_, *this);
  const Range whole = chart->timeView().whole();
  const double at = std::clamp(span.Seconds(x, whole), whole.low, whole.high);
  const double by = at - pressedAt_;
  Range wanted = pressedShown_;
  switch (grip_) {
    case Grip::Move:
      wanted = {pressedShown_.low + by, pressedShown_.high + by};
      break;
    case Grip::Left:
      wanted.low = std::min(at, pressedShown_.high);
      break;
    case Grip::Right:
      wanted.high = std::max(at, pressedShown_.low);
      break;
    case Grip::None:
      break;
  }
  chart->ShowTimes(wanted, ViewChange::Strip);
  event->accept();
}

void OverviewStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (grip_ != Grip::None && event->button() == Qt::LeftButton) {
    grip_ = Grip::None;
    view_.Chart()->EndRun();  // the next drag is a step of its own
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace korvan::chart
