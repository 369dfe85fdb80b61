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
constexpr double kLargest = std::numeric_limits<double>::max();
// A linear axis ends within a quarter of the largest double either way, so
// that its span, and each zoom's and pan's arithmetic on it, is a number too.
constexpr double kFarthestEnd = kLargest / 4;

double Inside(double v) {
  return std::clamp(v, -kFarthestEnd, kFarthestEnd);
}

// The span from low to high; the largest double where it lies beyond one.
double Width(double low, double high) {
  return std::min(high - low, kLargest);
}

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
      if (!std::isfinite(v)) continue;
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
  const double room =
      high > low ? Width(low, high) * kMargin : std::max(1.0, std::abs(high) * kMargin);
  low = Inside(low - room);
  high = Inside(high + room);
  // Values that are never negative (volts, V/m, W) keep the axis at 0 or above.
  if (span.lowest >= 0 && low < 0) low = 0;
  const double step = NiceStep(Width(low, high) / kRoundingTicks);
  Range range{Inside(std::floor(low / step) * step), Inside(std::ceil(high / step) * step)};
  // Values beyond both ends at once (all beyond a quarter of the largest
  // double): the farthest half of the axis's side.
  if (!(range.high > range.low)) {
    if (range.high > 0) {
      range.low = range.high / 2;
    } else {
      range.high = range.low / 2;
    }
  }
  return range;
}

Range LogRange(const ValueSpan& span) {
  if (!span.any || !(span.lowestPositive > 0)) return {1, 10};
  const double low = std::log10(span.lowestPositive);
  const double high = std::log10(std::max(span.highest, span.lowestPositive));
  // The same room as a linear axis leaves, in decades; a tenth of one at least.
  const double room = std::max((high - low) * kMargin, 2 * kMargin);
  // Where the room would reach beyond a double (below its least number above
  // zero, above its largest), the axis ends at the values themselves.
  const double bottom = std::pow(10.0, low - room);
  const double top = std::pow(10.0, high + room);
  Range range{bottom > 0 ? bottom : span.lowestPositive,
              std::isfinite(top) ? top : std::max(span.highest, span.lowestPositive)};
  // Among a double's least numbers a tenth of a decade may not reach the
  // next one: a decade, then.
  if (!(range.high > range.low)) {
    if (range.low < kLargest / 10) {
      range.high = range.low * 10;
    } else {
      range.low = range.high / 10;
    }
  }
  return range;
}

double DrawnAt(const ColumnValue& v, Range whole, bool log) {
  if (v.state == ColumnValue::State::Infinite) return whole.high;
  if (log && !(v.value > 0)) return whole.low;
  return v.value;
}

}  // namespace korvan::chart
