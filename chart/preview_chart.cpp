#include "chart/preview_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QCategoryAxis>
#include <QChartView>
#include <QCursor>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPixmap>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

namespace korvan::chart {

namespace {

constexpr double kDay = 86400;
// Steps between the time axis's labels, in seconds; beyond a day, whole days.
constexpr std::array<double, 18> kTimeSteps{1,   2,   5,    10,   15,   30,    60,    120,   300,
                                            600, 900, 1800, 3600, 7200, 10800, 21600, 43200, kDay};
constexpr double kMostTimeLabels = 8;
// Room left beyond the lowest and highest value, as a part of their span.
constexpr double kMargin = 0.05;
constexpr int kLineWidth = 2;
constexpr qreal kMarkerSize = 15;
constexpr qreal kEventDotSize = 5;
// Up to this many points, each event is drawn as a dot on its line.
constexpr std::size_t kMostEventDots = 300;
constexpr qreal kTitleScale = 1.3;

const std::array<QColor, 2> kColumnColours{QColor(0x1F, 0x5F, 0xBF), QColor(0xE0, 0x7B, 0x10)};
const QColor kOverflowColour(0xD0, 0x20, 0x20);
const QColor kInfiniteColour(0x80, 0x20, 0xA0);

bool IsInfinite(const ColumnValue& v) {
  return v.state == ColumnValue::State::Number && std::isinf(v.value);
}

struct Span {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  bool empty() const { return low > high; }
  // The span with room on both sides; `least` when it is a single value.
  Span Padded(double least) const {
    const double room =
        high > low ? (high - low) * kMargin : std::max(least, std::abs(high) * kMargin);
    return {low - room, high + room};
  }
};

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

double TimeStep(double span) {
  for (const double step : kTimeSteps) {
    if (span / step <= kMostTimeLabels) return step;
  }
  return kDay * std::ceil(span / kDay / kMostTimeLabels);
}

}  // namespace

QString TimeText(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::floor(seconds));
  const std::int64_t day = whole / static_cast<std::int64_t>(kDay);
  const std::int64_t t = whole % static_cast<std::int64_t>(kDay);
  QString text = QStringLiteral("%1:%2:%3")
                     .arg(t / 3600, 2, 10, QLatin1Char('0'))
                     .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(t % 60, 2, 10, QLatin1Char('0'));
  if (day > 0) text += QStringLiteral(" +%1d").arg(day);
  return text;
}

QString PreviewChart::ColumnName(std::size_t column, std::size_t count) {
  if (count < 2) return tr("Value");
  return column == 0 ? tr("Peak") : tr("Average");
}

PreviewChart::PreviewChart(const RecordSeries& series, std::int32_t listNumber)
    : unit_(FromUtf8(series.unit)), count_(series.count) {
  Span values;
  Span times;
  bool anyValue = false;
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      times.Add(p.seconds);
      if (p.value.state == ColumnValue::State::Empty) continue;
      anyValue = true;
      if (p.value.state == ColumnValue::State::Overflow) {
        values.Add(p.value.value);
      } else if (std::isfinite(p.value.value)) {
        values.Add(p.value.value);
      }
    }
  }
  if (values.empty()) values = {0, 1};
  if (times.empty()) times = {0, 1};
  Span y = values.Padded(1);
  // Values that are never negative (volts, V/m, W) keep the axis at 0 or above.
  if (values.low >= 0 && y.low < 0) y.low = 0;
  const Span x = times.Padded(1);
  top_ = y.high;

  QString title =
      tr("Record %1  %2").arg(listNumber, 5, 10, QLatin1Char('0')).arg(FromUtf8(series.modeName));
  if (!unit_.isEmpty()) title += tr("  in %1").arg(unit_);
  if (series.count == 0) {
    title += tr("  (an unknown sensor mode: no values)");
  } else if (!anyValue) {
    title += series.entries == 0 ? tr("  (no events)")
                                 : tr("  (no values: the record's level scale has no slope)");
  }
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
  timeAxis->setRange(x.low, x.high);
  timeAxis->setStartValue(x.low);
  const double step = TimeStep(x.high - x.low);
  for (double t = std::ceil(x.low / step) * step; t <= x.high; t += step) {
    timeAxis->append(TimeText(t), t);
  }
  addAxis(timeAxis.release(), Qt::AlignBottom);

  auto valueAxis = std::make_unique<QValueAxis>();
  valueAxis->setTitleText(unit_.isEmpty() ? tr("Value") : unit_);
  valueAxis->setRange(y.low, y.high);
  valueAxis->applyNiceNumbers();
  valueAxis->setLabelFormat(QStringLiteral("%.6g"));
  top_ = valueAxis->max();
  addAxis(valueAxis.release(), Qt::AlignLeft);

  for (std::size_t c = 0; c < series.count; ++c) AddColumn(series, c);

  // The markers last, so that they lie on top of the lines.
  ChartSeries overflow{SeriesRole::Overflow, 0, {}};
  ChartSeries infinite{SeriesRole::Infinite, 0, {}};
  QList<QPointF> overflowPoints;
  QList<QPointF> infinitePoints;
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      if (p.value.state == ColumnValue::State::Overflow) {
        overflowPoints.append({p.seconds, p.value.value});
        overflow.points.push_back({p, c});
      } else if (IsInfinite(p.value)) {
        infinitePoints.append({p.seconds, top_});
        infinite.points.push_back({p, c});
      }
    }
  }
  if (!overflowPoints.isEmpty() && series.limit) {
    // The limit itself, dashed, without a legend entry of its own.
    auto limit = std::make_unique<QLineSeries>();
    QPen pen(kOverflowColour);
    pen.setStyle(Qt::DashLine);
    pen.setWidth(1);
    limit->setPen(pen);
    limit->replace(QList<QPointF>{{x.low, *series.limit}, {x.high, *series.limit}});
    QXYSeries* added = Attach(std::move(limit), ChartSeries{SeriesRole::Limit, 0, {}});
    for (QLegendMarker* marker : legend()->markers(added)) marker->setVisible(false);
  }
  if (!overflowPoints.isEmpty()) {
    auto markers = std::make_unique<QScatterSeries>();
    markers->setName(series.limit ? tr("Overflow (above %1 %2)").arg(*series.limit).arg(unit_)
                                  : tr("Overflow"));
    markers->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    markers->setMarkerSize(kMarkerSize);
    markers->setColor(kOverflowColour);
    markers->setBorderColor(Qt::white);
    markers->replace(overflowPoints);
    Attach(std::move(markers), std::move(overflow));
  }
  if (!infinitePoints.isEmpty()) {
    auto markers = std::make_unique<QScatterSeries>();
    markers->setName(tr("Beyond a float (inf), drawn at the top"));
    markers->setMarkerShape(QScatterSeries::MarkerShapeStar);
    markers->setMarkerSize(kMarkerSize + 3);
    markers->setColor(kInfiniteColour);
    markers->setBorderColor(Qt::white);
    markers->replace(infinitePoints);
    Attach(std::move(markers), std::move(infinite));
  }
  legend()->setAlignment(Qt::AlignBottom);
  legend()->setVisible(series.count > 0);
}

void PreviewChart::AddColumn(const RecordSeries& series, std::size_t column) {
  const QColor colour = kColumnColours[column % kColumnColours.size()];
  bool first = true;
  QList<QPointF> run;
  std::vector<ChartPoint> described;
  const auto flush = [&] {
    if (run.isEmpty()) return;
    auto line = std::make_unique<QLineSeries>();
    line->setName(ColumnName(column, series.count));
    QPen pen(colour);
    pen.setWidth(kLineWidth);
    line->setPen(pen);
    line->setColor(colour);
    // A value between two gaps: a line of one point draws nothing without its dot.
    if (showEvents_ || run.size() == 1) {
      line->setPointsVisible(true);
      line->setMarkerSize(kEventDotSize);
    }
    line->replace(run);
    QXYSeries* added =
        Attach(std::move(line), ChartSeries{SeriesRole::Line, column, std::move(described)});
    // One legend entry per value column, however often its line is broken.
    if (!first) {
      for (QLegendMarker* marker : legend()->markers(added)) marker->setVisible(false);
    }
    first = false;
    run.clear();
    described.clear();
  };
  for (const SeriesPoint& p : series.series[column]) {
    if (p.value.state == ColumnValue::State::Empty) {
      flush();
      continue;
    }
    run.append({p.seconds, IsInfinite(p.value) ? top_ : p.value.value});
    described.push_back({p, column});
  }
  flush();
}

QXYSeries* PreviewChart::Attach(std::unique_ptr<QXYSeries> series, ChartSeries described) {
  QXYSeries* raw = series.get();
  addSeries(series.release());  // the chart owns its series
  for (QAbstractAxis* axis : axes()) raw->attachAxis(axis);
  described_.emplace(raw, std::move(described));
  connect(raw, &QXYSeries::hovered, this, [this, raw](const QPointF& at, bool entered) {
    if (entered) {
      QToolTip::showText(QCursor::pos(), ToolTip(raw, at));
    } else {
      QToolTip::hideText();
    }
  });
  return raw;
}

const ChartSeries* PreviewChart::Described(const QAbstractSeries* series) const {
  const auto it = described_.find(series);
  return it == described_.end() ? nullptr : &it->second;
}

QString PreviewChart::ToolTip(QXYSeries* series, const QPointF& at) {
  const ChartSeries* described = Described(series);
  if (described == nullptr || described->points.empty()) return {};
  // Nearest on the screen: a reduced line holds a column's lowest and highest
  // value at almost the same time. Distances are measured in the plot area's
  // pixels, so that the chart need not be laid out to answer.
  const auto* across = qobject_cast<const QValueAxis*>(axes(Qt::Horizontal).value(0));
  const auto* up = qobject_cast<const QValueAxis*>(axes(Qt::Vertical).value(0));
  const QRectF area = plotArea();
  const double xScale = (area.width() > 0 ? area.width() : 1) / (across->max() - across->min());
  const double yScale = (area.height() > 0 ? area.height() : 1) / (up->max() - up->min());
  const QList<QPointF> points = series->points();
  qsizetype nearest = 0;
  double best = std::numeric_limits<double>::max();
  for (qsizetype i = 0; i < points.size(); ++i) {
    const double dx = (points[i].x() - at.x()) * xScale;
    const double dy = (points[i].y() - at.y()) * yScale;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = i;
    }
  }
  const ChartPoint& p = described->points[static_cast<std::size_t>(nearest)];
  QString value;
  switch (p.event.value.state) {
    case ColumnValue::State::Overflow:
      value = tr("Overflow (above %1 %2)").arg(p.event.value.value).arg(unit_);
      break;
    case ColumnValue::State::Number:
      value = std::isinf(p.event.value.value)
                  ? tr("inf %1 (beyond a float)").arg(unit_)
                  : QStringLiteral("%1 %2").arg(p.event.value.value, 0, 'g', 7).arg(unit_);
      break;
    case ColumnValue::State::Empty:
      value = tr("no value");
      break;
  }
  return tr("Event %1\n%2\n%3: %4")
      .arg(p.event.eventNumber)
      .arg(TimeText(p.event.seconds))
      .arg(ColumnName(p.column, count_))
      .arg(value);
}

QImage RenderChart(std::unique_ptr<QChart> chart, QSize size) {
  // Given to the view at construction: a chart set later would orphan the view's own.
  QChartView view(chart.release());  // the view owns its chart
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(size);
  return view.grab().toImage();
}

}  // namespace korvan::chart
