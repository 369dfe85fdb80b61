#include "chart/value_scale.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvan::chart {

namespace {

// Room left beyond the lowest and highest value, as a part of their span.
constexpr double kMargin = 0.05;
// The linear range ends on steps of a twentieth of its span, about.
constexpr double kRoundingTicks = 20;

}  // namespace

ValueSpan SpanOf(const RecordSeries& series) {
  ValueSpan span;
  span.lowest = std::numeric_limits<double>::infinity();
  span.highest = -std::numeric_limits<double>::infinity();
  span.lowestPositive = std::numeric_limits<double>::infinity();
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      if (p.value.state == ColumnValue::State::None ||
          p.value.state == ColumnValue::State::Infinite) {
        continue;
      }
      const double v = p.value.value;
      span.lowest = std::min(span.lowest, v);
      span.highest = std::max(span.highest, v);
      if (v > 0) span.lowestPositive = std::min(span.lowestPositive, v);
      span.any = true;
    }
  }
  if (!span.any) return {};
  if (!std::isfinite(span.lowestPositive)) span.lowestPositive = 0;
  return span;
}

bool IsDecibelUnit(std::string_view unit) {
  return unit.starts_with("dB");
}

bool LogScaleOffered(std::string_view unit, const ValueSpan& span) {
  return !unit.empty() && !IsDecibelUnit(unit) && span.any && span.lowestPositive > 0;
}

bool LogScaleByDefault(std::string_view unit, const ValueSpan& span) {
  return LogScaleOffered(unit, span) && span.highest > kLogFromRatio * span.lowestPositive;
}

Range LinearRange(const ValueSpan& span) {
  if (!span.any) return {0, 1};
  double low = span.lowest;
  double high = span.highest;
  const double room = high > low ? (high - low) * kMargin : std::max(1.0, std::abs(high) * kMargin);
  low -= room;
  high += room;
  // Values that are never negative (volts, V/m, W) keep the axis at 0 or above.
  if (span.lowest >= 0 && low < 0) low = 0;
  const double step = NiceStep((high - low) / kRoundingTicks);
  return {std::floor(low / step) * step, std::ceil(high / step) * step};
}

Range LogRange(const ValueSpan& span) {
  if (!span.any || !(span.lowestPositive > 0)) return {1, 10};
  const double low = std::log10(span.lowestPositive);
  const double high = std::log10(std::max(span.highest, span.lowestPositive));
  // The same room as a linear axis leaves, in decades; a tenth of one at least.
  const double room = std::max((high - low) * kMargin, 2 * kMargin);
  return {std::pow(10.0, low - room), std::pow(10.0, high + room)};
}

double DrawnAt(const ColumnValue& v, Range whole, bool log) {
  if (v.state == ColumnValue::State::Infinite) return whole.high;
  if (log && !(v.value > 0)) return whole.low;
  return v.value;
}

}  // namespace korvan::chart
