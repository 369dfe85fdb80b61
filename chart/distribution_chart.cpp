#include "chart/distribution_chart.hpp"

#include <algorithm>
#include <cmath>

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QGraphicsSceneResizeEvent>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QValueAxis>

#include "chart/preview_chart.hpp"
#include "chart/value_scale.hpp"
#include "chart/value_ticks.hpp"
#include "export/views/value_histogram.hpp"

namespace korvan::chart {

namespace {

constexpr std::size_t kBins = 40;
// A value's label takes about this much width.
constexpr double kLabelWidthPerHeight = 2.5;
const QColor kColours[] = {QColor(0x1F, 0x4E, 0x9A), QColor(0xC0, 0x50, 0x10)};

ValueSpan SpanOfValues(const std::array<std::vector<ValueCount>, 2>& values, std::size_t count) {
  ValueSpan span;
  for (std::size_t c = 0; c < count; ++c) {
    for (const ValueCount& v : values[c]) {
      if (v.value.state != ColumnValue::State::Number &&
          v.value.state != ColumnValue::State::Overflow) {
        continue;
      }
      const double x = v.value.value;
      if (!std::isfinite(x)) continue;
      span.lowest = span.any ? std::min(span.lowest, x) : x;
      span.highest = span.any ? std::max(span.highest, x) : x;
      if (x > 0)
        span.lowestPositive = span.lowestPositive > 0 ? std::min(span.lowestPositive, x) : x;
      span.any = true;
    }
  }
  return span;
}

}  // namespace

DistributionChart::DistributionChart(Kind kind,
                                     const std::array<std::vector<ValueCount>, 2>& values,
                                     std::size_t count, const std::string& unit)
    : kind_(kind), unit_(LabelUnitOf(unit)) {
  setObjectName(kind == Kind::Histogram ? QStringLiteral("HistogramChart")
                                        : QStringLiteral("ExceedanceChart"));
  const ValueSpan span = SpanOfValues(values, count);
  log_ = span.any && LogScaleByDefault(unit, span);
  const Range shown = !span.any ? Range{0, 0} : log_ ? LogRange(span) : LinearRange(span);
  range_ = shown;
  const auto across = [this](double v) { return log_ ? std::log10(v) : v; };
  // Small beside the statistics: no titles, whose room the plot needs (the tab
  // names it, the labels carry the unit).
  setToolTip(kind == Kind::Histogram ? tr("Events per value")
                                     : tr("Events at or above each value"));
  legend()->setAlignment(Qt::AlignBottom);
  legend()->setVisible(count > 1);
  setMargins(QMargins(2, 2, 2, 2));

  valueAxis_ = new QCategoryAxis(this);
  valueAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  addAxis(valueAxis_, Qt::AlignBottom);
  QAbstractAxis* countAxis = nullptr;
  double most = 1;
  for (std::size_t c = 0; c < count; ++c) {
    const QString name = PreviewChart::ColumnName(c, count);
    QPen pen(kColours[c]);
    pen.setWidthF(1.5);
    if (kind == Kind::Histogram) {
      const Histogram h = HistogramOf(values[c], kBins, log_);
      auto* upper = new QLineSeries(this);
      for (std::size_t b = 0; b < h.counts.size(); ++b) {
        const auto n = static_cast<double>(h.counts[b]);
        upper->append(across(h.edges[b]), n);
        upper->append(across(h.edges[b + 1]), n);
        most = std::max(most, n);
      }
      auto* area = new QAreaSeries(upper);
      area->setName(name);
      area->setPen(pen);
      QColor fill = kColours[c];
      fill.setAlpha(110);
      area->setBrush(fill);
      addSeries(area);
      area->attachAxis(valueAxis_);
    } else {
      // A step down at each value: at or above x lie those of the next value up.
      const std::vector<Exceedance> curve = ExceedanceOf(values[c]);
      auto* line = new QLineSeries(this);
      line->setName(name);
      line->setPen(pen);
      for (auto it = curve.rbegin(); it != curve.rend(); ++it) {
        if (!std::isfinite(it->value) || (log_ && !(it->value > 0))) continue;
        const double x = across(it->value);
        if (line->count() > 0) line->append(x, line->at(line->count() - 1).y());
        line->append(x, static_cast<double>(it->events));
        most = std::max(most, static_cast<double>(it->events));
      }
      // Past the largest value: the values beyond a float alone, or none.
      if (line->count() > 0) {
        const double beyond = static_cast<double>(
            curve.empty() || std::isfinite(curve.front().value) ? 0 : curve.front().events);
        line->append(line->at(line->count() - 1).x(), std::max(beyond, 0.5));
      }
      addSeries(line);
      line->attachAxis(valueAxis_);
    }
  }
  if (kind == Kind::Histogram) {
    auto* axis = new QValueAxis(this);
    axis->setRange(0, most * 1.05);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTickCount(3);
    axis->applyNiceNumbers();
    countAxis = axis;
  } else {
    auto* axis = new QLogValueAxis(this);
    axis->setBase(10);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setRange(0.5, most * 2);
    countAxis = axis;
  }
  addAxis(countAxis, Qt::AlignLeft);
  for (QAbstractSeries* s : series()) s->attachAxis(countAxis);
  if (!empty()) valueAxis_->setRange(across(range_.low), across(range_.high));
  Relabel();
}

void DistributionChart::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QChart::resizeEvent(event);
  Relabel();
}

void DistributionChart::Relabel() {
  const double width = plotArea().width();
  if (width == labelledWidth_ || empty()) return;
  labelledWidth_ = width;
  for (const QString& label : valueAxis_->categoriesLabels()) valueAxis_->remove(label);
  labels_.clear();
  // Labels run across: fewer of them than an axis of the same height holds.
  for (const ValueTick& tick : ValueTicks(range_, log_, width / kLabelWidthPerHeight, unit_)) {
    if (tick.text.isEmpty()) continue;
    valueAxis_->append(tick.text, tick.at);
    labels_.append(tick.text);
  }
  valueAxis_->setStartValue(valueAxis_->min());
}

}  // namespace korvan::chart
