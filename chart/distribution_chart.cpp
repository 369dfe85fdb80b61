#include "chart/distribution_chart.hpp"

#include <algorithm>
#include <cmath>

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QFontMetrics>
#include <QGraphicsSceneResizeEvent>
#include <QLineSeries>
#include <QLocale>
#include <QPen>

#include "chart/preview_chart.hpp"
#include "chart/value_scale.hpp"
#include "chart/value_ticks.hpp"
#include "export/views/value_histogram.hpp"

namespace korvan::chart {

namespace {

constexpr std::size_t kBins = 40;
// Where the exceedance curve ends past the largest value, below one event.
constexpr double kFoot = 0.5;
// A count's label takes about this much height, in lines of its font.
constexpr double kCountLabelLines = 2.5;
// Across, a label takes more room than up: the ticks are asked for as if the
// width were this much smaller, and smaller still until their labels fit.
constexpr double kAcrossRatios[] = {2.5, 4, 6, 10, 20};
// Below this height, in lines of the labels' font, the legend gives its room
// to the plot (the colours are those of the record's chart).
constexpr double kLegendLines = 13;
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
  count_ = count;
  setMargins(QMargins(2, 2, 2, 2));

  valueAxis_ = new QCategoryAxis(this);
  valueAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  addAxis(valueAxis_, Qt::AlignBottom);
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
        line->append(x, std::log10(static_cast<double>(it->events)));
        most = std::max(most, static_cast<double>(it->events));
      }
      // Past the largest value: the values beyond a float alone, or none.
      if (line->count() > 0) {
        const double beyond = static_cast<double>(
            curve.empty() || std::isfinite(curve.front().value) ? 0 : curve.front().events);
        line->append(line->at(line->count() - 1).x(), std::log10(std::max(beyond, kFoot)));
      }
      addSeries(line);
      line->attachAxis(valueAxis_);
    }
  }
  // The counts' axis: labelled as the user's locale writes numbers, on the
  // exceedance curve by decades from one event (the curve holds their logarithms).
  most_ = most;
  countAxis_ = new QCategoryAxis(this);
  countAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  if (kind == Kind::Histogram) {
    countAxis_->setRange(0, most * 1.05);
  } else {
    countAxis_->setRange(std::log10(kFoot), std::log10(most) + 0.15);
  }
  QAbstractAxis* countAxis = countAxis_;
  addAxis(countAxis, Qt::AlignLeft);
  for (QAbstractSeries* s : series()) s->attachAxis(countAxis);
  if (!empty()) valueAxis_->setRange(across(range_.low), across(range_.high));
  Relabel();
}

void DistributionChart::RelabelCounts(double height) {
  for (const QString& label : countAxis_->categoriesLabels()) countAxis_->remove(label);
  countLabels_.clear();
  const QFontMetrics metrics(countAxis_->labelsFont());
  const double room = std::max(1.0, height / (kCountLabelLines * metrics.height()));
  const auto add = [this](double at, double count) {
    const QString text = QLocale().toString(static_cast<qulonglong>(std::llround(count)));
    countAxis_->append(text, at);
    countLabels_.append(text);
  };
  if (kind_ == Kind::Histogram) {
    // Steps of 1, 2 or 5 times a power of ten, as many as the height holds.
    const double raw = most_ / room;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double f : {1.0, 2.0, 5.0, 10.0}) {
      step = f * power;
      if (step >= raw) break;
    }
    for (double at = 0; at <= most_ * 1.05; at += step) add(at, at);
  } else {
    // The decades within the axis, whose top lies a little above the most.
    const int decades = static_cast<int>(std::floor(countAxis_->max()));
    const int every = std::max(1, static_cast<int>(std::ceil((decades + 1) / room)));
    for (int d = 0; d <= decades; d += every) add(d, std::pow(10.0, d));
  }
  countAxis_->setStartValue(countAxis_->min());
}

void DistributionChart::resizeEvent(QGraphicsSceneResizeEvent* event) {
  QChart::resizeEvent(event);
  const double lines = event->newSize().height() / QFontMetrics(legend()->font()).height();
  legend()->setVisible(count_ > 1 && lines >= kLegendLines);
  Relabel();
}

void DistributionChart::Relabel() {
  const QSizeF size = plotArea().size();
  if (size == labelledSize_ || empty()) return;
  labelledSize_ = size;
  const double width = size.width();
  for (const QString& label : valueAxis_->categoriesLabels()) valueAxis_->remove(label);
  labels_.clear();
  const QFontMetrics metrics(valueAxis_->labelsFont());
  const double low = valueAxis_->min();
  const double span = valueAxis_->max() - low;
  // Room right of the plot for the part of the last label past its edge.
  int beyond = 0;
  // Labels run across: fewer of them than an axis of the same height holds,
  // and no more than their widths fit side by side.
  std::vector<ValueTick> ticks;
  for (const double ratio : kAcrossRatios) {
    ticks = ValueTicks(range_, log_, width / ratio, unit_);
    double taken = 0;
    for (const ValueTick& tick : ticks) taken += 1.3 * metrics.horizontalAdvance(tick.text);
    if (taken <= width) break;
  }
  for (const ValueTick& tick : ticks) {
    if (tick.text.isEmpty()) continue;
    valueAxis_->append(tick.text, tick.at);
    labels_.append(tick.text);
    const double x = span > 0 ? (tick.at - low) / span * width : 0;
    beyond =
        std::max(beyond, static_cast<int>(x + metrics.horizontalAdvance(tick.text) / 2.0 - width));
  }
  valueAxis_->setStartValue(low);
  RelabelCounts(size.height());
  const QMargins room(2, 2, std::max(2, beyond + 2), 2);
  if (margins() != room) setMargins(room);
}

}  // namespace korvan::chart
