#include "chart/preview_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QCategoryAxis>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSceneResizeEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPixmap>
#include <QScatterSeries>
#include <QValueAxis>

namespace korvan::chart {

namespace {

constexpr int kLineWidth = 2;
constexpr qreal kMarkerSize = 15;
constexpr qreal kEventDotSize = 5;
// Up to this many points, each event is drawn as a dot on its line.
constexpr std::size_t kMostEventDots = 300;
constexpr qreal kTitleScale = 1.3;
// The least spans a zoom shows: two seconds, a millionth of the linear value
// range, a hundredth of a decade.
constexpr double kLeastTimeSpan = 2;
constexpr double kLeastLinearPart = 1e-6;
constexpr double kLeastDecades = 0.01;
// Height of the plot area per value label, at the least.
constexpr double kValueLabelPixels = 40;
constexpr double kDecadeLabelPixels = 24;
constexpr double kMinorTicksFromPixels = 100;  // per decade
// Below this height a chart is compact: no title, no axis titles; below the
// next, its time labels have one line, without their days (the axis has no
// room for a second).
constexpr qreal kCompactHeight = 320;
constexpr qreal kOneLineLabelsHeight = 220;
// The axis's sizes before the chart is laid out.
constexpr QSizeF kUnlaidPlot{800, 400};

const std::array<QColor, 2> kColumnColours{QColor(0x1F, 0x5F, 0xBF), QColor(0xE0, 0x7B, 0x10)};
const QColor kOverflowColour(0xD0, 0x20, 0x20);
const QColor kInfiniteColour(0x80, 0x20, 0xA0);
const QColor kThresholdColour(0x10, 0x80, 0x30);

bool IsInfinite(const ColumnValue& v) {
  return v.state == ColumnValue::State::Infinite;
}

bool AnyValue(const RecordSeries& series) {
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      if (p.value.state != ColumnValue::State::None) return true;
    }
  }
  return false;
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The time range of every point, with a little room on both sides.
Range TimeRange(const RecordSeries& series) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      low = std::min(low, p.seconds);
      high = std::max(high, p.seconds);
    }
  }
  if (low > high) return {0, 1};
  const double room = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
  return {low - room, high + room};
}

AxisView ValueView(const ValueSpan& span, bool log) {
  const Range whole = log ? LogRange(span) : LinearRange(span);
  return AxisView(whole, Scale{log}, log ? kLeastDecades : whole.span() * kLeastLinearPart);
}

// A label of the category axis: unique (an axis keys its categories by their
// text), its day on a second line.
QString CategoryText(const TimeLabel& label, std::size_t index) {
  const QString unique = QStringLiteral("<!--%1-->").arg(index);
  if (label.day.isEmpty()) return label.time + unique;
  return QStringLiteral("<p align=center>%1<br>%2</p>").arg(label.time, label.day) + unique;
}

void HideLegend(QChart& chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(false);
}

}  // namespace

QString PreviewChart::ColumnName(std::size_t column, std::size_t count) {
  if (count < 2) return tr("Value");
  return column == 0 ? tr("Peak") : tr("Average");
}

PreviewChart::PreviewChart(const RecordSeries& series, std::int32_t listNumber)
    : record_(series), unit_(FromUtf8(series.unit)), span_(SpanOf(series)) {
  logOffered_ = LogScaleOffered(series.unit, span_);
  time_ = AxisView(TimeRange(series), Scale{false}, kLeastTimeSpan);
  value_ = ValueView(span_, LogScaleByDefault(series.unit, span_));

  QString title =
      tr("Record %1  %2").arg(listNumber, 5, 10, QLatin1Char('0')).arg(FromUtf8(series.modeName));
  if (!unit_.isEmpty()) title += tr("  in %1").arg(unit_);
  if (series.count == 0) {
    title += tr("  (an unknown sensor mode: no values)");
  } else if (!AnyValue(series)) {
    title += series.entries() == 0 ? tr("  (no events)")
                                   : tr("  (no values: the record's level scale has no slope)");
  }
  title_ = title;
  setTitle(title);
  QFont titleFont = this->titleFont();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * kTitleScale);
  setTitleFont(titleFont);
  std::size_t points = 0;
  for (std::size_t c = 0; c < series.count; ++c) points += series.series[c].size();
  showEvents_ = points <= kMostEventDots;

  auto timeAxis = std::make_unique<QCategoryAxis>();
  timeAxis->setTitleText(tr("Time of day"));
  timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  timeAxis_ = timeAxis.get();
  addAxis(timeAxis.release(), Qt::AlignBottom);

  linearAxis_ = std::make_unique<QValueAxis>();
  logAxis_ = std::make_unique<QLogValueAxis>();
  linear_ = linearAxis_.get();
  log_ = logAxis_.get();
  const QString valueTitle = unit_.isEmpty() ? tr("Value") : unit_;
  linear_->setTitleText(valueTitle);
  linear_->setLabelFormat(QStringLiteral("%.6g"));
  linear_->setTickType(QValueAxis::TicksDynamic);
  linear_->setTickAnchor(0);
  log_->setTitleText(valueTitle);
  log_->setLabelFormat(QStringLiteral("%g"));
  if (logScale()) {
    shownValueAxis_ = logAxis_.release();
  } else {
    shownValueAxis_ = linearAxis_.release();
  }
  addAxis(shownValueAxis_, Qt::AlignLeft);

  // The legend in column order; the lines in the other order, so that the peak
  // is drawn over the average.
  for (std::size_t c = 0; c < series.count; ++c) AddLegendKey(c);
  for (std::size_t c = series.count; c-- > 0;) AddColumn(c);

  // The markers last, so that they lie on top of the lines.
  ChartSeries overflow{SeriesRole::Overflow, 0, {}};
  ChartSeries infinite{SeriesRole::Infinite, 0, {}};
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      if (p.value.state == ColumnValue::State::Overflow) {
        overflow.points.push_back({p, c});
      } else if (IsInfinite(p.value)) {
        infinite.points.push_back({p, c});
      }
    }
  }
  if (!overflow.points.empty() && series.limit) {
    // The limit itself, dashed, without a legend entry of its own.
    auto limit = std::make_unique<QLineSeries>();
    QPen pen(kOverflowColour);
    pen.setStyle(Qt::DashLine);
    pen.setWidth(1);
    limit->setPen(pen);
    HideLegend(*this, Attach(std::move(limit), ChartSeries{SeriesRole::Limit, 0, {}}));
  }
  if (!overflow.points.empty()) {
    auto markers = std::make_unique<QScatterSeries>();
    markers->setName(series.limit ? tr("Overflow (above %1 %2)").arg(*series.limit).arg(unit_)
                                  : tr("Overflow"));
    markers->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    markers->setMarkerSize(kMarkerSize);
    markers->setColor(kOverflowColour);
    markers->setBorderColor(Qt::white);
    Attach(std::move(markers), std::move(overflow));
  }
  if (!infinite.points.empty()) {
    auto markers = std::make_unique<QScatterSeries>();
    markers->setName(tr("Beyond a float (inf), drawn at the top"));
    markers->setMarkerShape(QScatterSeries::MarkerShapeStar);
    markers->setMarkerSize(kMarkerSize + 3);
    markers->setColor(kInfiniteColour);
    markers->setBorderColor(Qt::white);
    Attach(std::move(markers), std::move(infinite));
  }
  legend()->setAlignment(Qt::AlignBottom);
  legend()->setVisible(series.count > 0);
  // The plot gets the room: no frame of background around the chart.
  layout()->setContentsMargins(0, 0, 0, 0);
  setBackgroundRoundness(0);

  ApplyRanges();
  connect(this, &QChart::plotAreaChanged, this, [this] { Relabel(); });
}

PreviewChart::~PreviewChart() = default;

void PreviewChart::resizeEvent(QGraphicsSceneResizeEvent* event) {
  const bool oneLine = event->newSize().height() < kOneLineLabelsHeight;
  const bool relabel = oneLine != oneLineLabels_;
  oneLineLabels_ = oneLine;
  const bool compact = event->newSize().height() < kCompactHeight;
  if (compact != compact_) {
    compact_ = compact;
    setTitle(compact ? QString() : title_);
    timeAxis_->setTitleVisible(!compact);
    linear_->setTitleVisible(!compact);
    log_->setTitleVisible(!compact);
  }
  QChart::resizeEvent(event);
  // The plot area may have changed before this event came.
  if (relabel) {
    labelledWidth_ = -1;
    Relabel();
  }
}

void PreviewChart::AddLegendKey(std::size_t column) {
  const auto& points = record_.series[column];
  const bool drawn = std::any_of(points.begin(), points.end(), [](const SeriesPoint& p) {
    return p.value.state != ColumnValue::State::None;
  });
  if (!drawn) return;
  auto key = std::make_unique<QLineSeries>();
  key->setName(ColumnName(column, record_.count));
  QPen pen(kColumnColours[column % kColumnColours.size()]);
  pen.setWidth(kLineWidth);
  key->setPen(pen);
  Attach(std::move(key), ChartSeries{SeriesRole::Key, column, {}});
}

void PreviewChart::AddColumn(std::size_t column) {
  const QColor colour = kColumnColours[column % kColumnColours.size()];
  std::vector<ChartPoint> run;
  const auto flush = [&] {
    if (run.empty()) return;
    auto line = std::make_unique<QLineSeries>();
    line->setName(ColumnName(column, record_.count));
    QPen pen(colour);
    pen.setWidth(kLineWidth);
    line->setPen(pen);
    line->setColor(colour);
    // A value between two gaps: a line of one point draws nothing without its dot.
    if (showEvents_ || run.size() == 1) {
      line->setPointsVisible(true);
      line->setMarkerSize(kEventDotSize);
    }
    // The column's legend entry is its key.
    HideLegend(*this,
               Attach(std::move(line), ChartSeries{SeriesRole::Line, column, std::move(run)}));
    run.clear();
  };
  for (const SeriesPoint& p : record_.series[column]) {
    if (p.value.state == ColumnValue::State::None) {
      flush();
      continue;
    }
    run.push_back({p, column});
  }
  flush();
}

QXYSeries* PreviewChart::Attach(std::unique_ptr<QXYSeries> series, ChartSeries described) {
  QXYSeries* raw = series.get();
  addSeries(series.release());  // the chart owns its series
  raw->attachAxis(timeAxis_);
  raw->attachAxis(shownValueAxis_);
  const auto [it, added] = described_.emplace(raw, std::move(described));
  order_.push_back(raw);
  Redraw(raw, it->second);
  return raw;
}

void PreviewChart::Redraw(QXYSeries* series, const ChartSeries& described) {
  const Range whole = value_.whole();
  const bool log = logScale();
  const auto across = [&](double v) {
    const double y = DrawnAt({ColumnValue::State::Number, v}, whole, log);
    return QList<QPointF>{{time_.whole().low, y}, {time_.whole().high, y}};
  };
  QList<QPointF> points;
  switch (described.role) {
    case SeriesRole::Key:
      return;
    case SeriesRole::Limit:
      points = across(record_.limit.value_or(0));
      break;
    case SeriesRole::Threshold:
      points = across(threshold_.value_or(0));
      break;
    case SeriesRole::Line:
    case SeriesRole::Overflow:
    case SeriesRole::Infinite:
      points.reserve(static_cast<qsizetype>(described.points.size()));
      for (const ChartPoint& p : described.points) {
        points.append({p.event.seconds, DrawnAt(p.event.value, whole, log)});
      }
      break;
  }
  series->replace(points);
}

const ChartSeries* PreviewChart::Described(const QAbstractSeries* series) const {
  const auto it = described_.find(series);
  return it == described_.end() ? nullptr : &it->second;
}

void PreviewChart::SetLogScale(bool log) {
  if (log == logScale() || (log && !logOffered_)) return;
  value_ = ValueView(span_, log);
  QAbstractAxis* old = shownValueAxis_;
  removeAxis(old);  // detaches it from every series; the chart no longer owns it
  if (log) {
    linearAxis_.reset(linear_);
    shownValueAxis_ = logAxis_.release();
  } else {
    logAxis_.reset(log_);
    shownValueAxis_ = linearAxis_.release();
  }
  addAxis(shownValueAxis_, Qt::AlignLeft);
  for (QXYSeries* s : order_) {
    s->attachAxis(shownValueAxis_);
    Redraw(s, described_.at(s));
  }
  ApplyRanges();
}

void PreviewChart::SetThreshold(std::optional<double> value) {
  if (value && !std::isfinite(*value)) value.reset();
  threshold_ = value;
  if (!value) {
    if (thresholdLine_ != nullptr) {
      removeSeries(thresholdLine_);  // the chart no longer owns it
      described_.erase(thresholdLine_);
      order_.erase(std::find(order_.begin(), order_.end(), thresholdLine_));
      delete thresholdLine_;
      thresholdLine_ = nullptr;
    }
    return;
  }
  if (thresholdLine_ == nullptr) {
    auto line = std::make_unique<QLineSeries>();
    QPen pen(kThresholdColour);
    pen.setStyle(Qt::DashDotLine);
    pen.setWidth(kLineWidth);
    line->setPen(pen);
    thresholdLine_ = line.get();
    Attach(std::move(line), ChartSeries{SeriesRole::Threshold, 0, {}});
  } else {
    Redraw(thresholdLine_, described_.at(thresholdLine_));
  }
  thresholdLine_->setName(tr("Threshold %1 %2").arg(*value, 0, 'g', 6).arg(unit_).trimmed());
}

QPointF PreviewChart::PositionOf(QPointF timeAndValue) const {
  const QRectF area = plotArea();
  return {area.left() + time_.FractionOf(timeAndValue.x()) * area.width(),
          area.bottom() - value_.FractionOf(timeAndValue.y()) * area.height()};
}

QPointF PreviewChart::ValueAt(QPointF position) const {
  const QRectF area = plotArea();
  if (area.width() <= 0 || area.height() <= 0) return {time_.At(0), value_.At(0)};
  return {time_.At((position.x() - area.left()) / area.width()),
          value_.At((area.bottom() - position.y()) / area.height())};
}

void PreviewChart::ZoomTo(const QRectF& area, Qt::Orientations axes) {
  const QPointF a = ValueAt(area.topLeft());
  const QPointF b = ValueAt(area.bottomRight());
  if (axes & Qt::Horizontal) time_.Show(a.x(), b.x());
  if (axes & Qt::Vertical) value_.Show(a.y(), b.y());
  ApplyRanges();
}

void PreviewChart::ZoomAt(QPointF position, double factor, Qt::Orientations axes) {
  const QPointF at = ValueAt(position);
  if (axes & Qt::Horizontal) time_.Zoom(at.x(), factor);
  if (axes & Qt::Vertical) value_.Zoom(at.y(), factor);
  ApplyRanges();
}

void PreviewChart::PanBy(double across, double up) {
  time_.Pan(across);
  value_.Pan(up);
  ApplyRanges();
}

void PreviewChart::ResetZoom() {
  time_.Reset();
  value_.Reset();
  ApplyRanges();
}

void PreviewChart::ApplyRanges() {
  timeAxis_->setRange(time_.shown().low, time_.shown().high);
  timeAxis_->setStartValue(time_.shown().low);
  // A logarithmic axis drops the label of its lowest decade when its range
  // starts exactly there: the range starts a hair below it.
  const double low = value_.shown().low * (logScale() ? 1 - 1e-9 : 1);
  shownValueAxis_->setRange(low, value_.shown().high);
  labelledWidth_ = -1;  // the labels of other ranges
  Relabel();
  emit ShownRangeChanged();
}

void PreviewChart::Relabel() {
  if (relabelling_) return;
  relabelling_ = true;
  const QRectF area = plotArea();
  const double width = area.width() > 0 ? area.width() : kUnlaidPlot.width();
  const double height = area.height() > 0 ? area.height() : kUnlaidPlot.height();

  if (width != labelledWidth_) {
    labelledWidth_ = width;
    const QFontMetricsF metrics(timeAxis_->labelsFont());
    std::vector<TimeLabel> labels =
        TimeLabels(time_.shown(), width, record_.date,
                   [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    if (oneLineLabels_) {
      for (TimeLabel& label : labels) label.day.clear();
    }
    if (labels != timeLabels_) {
      timeLabels_ = std::move(labels);
      for (const QString& label : timeAxis_->categoriesLabels()) timeAxis_->remove(label);
      for (std::size_t i = 0; i < timeLabels_.size(); ++i) {
        timeAxis_->append(CategoryText(timeLabels_[i], i), timeLabels_[i].seconds);
      }
    }
  }

  const Range shown = value_.shown();
  if (logScale()) {
    const double decades = std::log10(shown.high / shown.low);
    const double perLabel = std::max(1.0, std::ceil(decades * kDecadeLabelPixels / height));
    const double base = std::pow(10.0, perLabel);
    if (log_->base() != base) log_->setBase(base);
    const int minor = perLabel == 1 && height / decades >= kMinorTicksFromPixels ? 8 : 0;
    if (log_->minorTickCount() != minor) log_->setMinorTickCount(minor);
  } else {
    const double labels = std::max(2.0, std::floor(height / kValueLabelPixels));
    const double step = NiceStep(shown.span() / labels);
    if (linear_->tickInterval() != step) linear_->setTickInterval(step);
  }
  relabelling_ = false;
}

std::optional<ChartHit> PreviewChart::PointNear(QPointF position, double radius) const {
  const QRectF area = plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
  std::optional<ChartHit> best;
  double bestDistance = radius * radius;
  for (QXYSeries* series : order_) {
    const ChartSeries& described = described_.at(series);
    if (described.role != SeriesRole::Line && described.role != SeriesRole::Overflow &&
        described.role != SeriesRole::Infinite) {
      continue;
    }
    const QList<QPointF> points = series->points();
    for (qsizetype i = 0; i < points.size(); ++i) {
      const QPointF at = PositionOf(points[i]);
      if (!area.contains(at)) continue;
      const QPointF d = at - position;
      const double distance = d.x() * d.x() + d.y() * d.y();
      // Later series lie on top: a marker over its line's point wins.
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = ChartHit{series, i, at};
      }
    }
  }
  return best;
}

QString PreviewChart::ToolTip(const ChartHit& hit) const {
  const ChartSeries* described = Described(hit.series);
  if (described == nullptr || hit.index < 0 ||
      static_cast<std::size_t>(hit.index) >= described->points.size()) {
    return {};
  }
  const ChartPoint& p = described->points[static_cast<std::size_t>(hit.index)];
  QString value;
  switch (p.event.value.state) {
    case ColumnValue::State::Overflow:
      value = tr("Overflow (above %1 %2)").arg(p.event.value.value).arg(unit_);
      break;
    case ColumnValue::State::Number:
      value = QStringLiteral("%1 %2").arg(p.event.value.value, 0, 'g', 7).arg(unit_);
      break;
    case ColumnValue::State::Infinite:
      value = tr("inf %1 (beyond a float)").arg(unit_);
      break;
    case ColumnValue::State::None:
      value = tr("no value");
      break;
  }
  return tr("Event %1\n%2\n%3: %4")
      .arg(p.event.eventNumber)
      .arg(EventTimeText(p.event.seconds, record_.date))
      .arg(ColumnName(p.column, record_.count))
      .arg(value.trimmed());
}

QImage RenderChart(std::unique_ptr<QChart> chart, QSize size) {
  // Given to the view at construction: a chart set later would orphan the view's own.
  QChartView view(chart.release());  // the view owns its chart
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(size);
  return view.grab().toImage();
}

}  // namespace korvan::chart
