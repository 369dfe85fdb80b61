#include "chart/value_ticks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvan::chart {

namespace {

// Beyond every decade a double reaches (10^-324 to 10^308): an exponent of a
// finite logarithm, range-checked before it becomes an integer.
constexpr double kFarthestDecade = 400;
constexpr double kTallestAxis = 1e6;  // pixels

int Decade(double exponent) {
  return static_cast<int>(std::clamp(exponent, -kFarthestDecade, kFarthestDecade));
}

std::vector<ValueTick> LinearTicks(Range shown, double pixels, const LabelUnit& unit) {
  const double labels = std::max(2.0, std::floor(pixels / kValueLabelPixels));
  // A range across both ends of a double spans beyond one: the largest.
  const double width = std::min(shown.span(), std::numeric_limits<double>::max());
  const double step = NiceStep(width / labels);
  const double first = std::ceil(shown.low / step - 1e-9);
  const double last = std::floor(shown.high / step + 1e-9);
  if (!std::isfinite(first) || !std::isfinite(last) || last < first) return {};
  // The step leaves labels + 1 in the range at most; rounding far from zero
  // could count many more.
  const int count = static_cast<int>(std::min(last - first, labels + 1)) + 1;
  // One prefix for the axis: the largest label's, which may be a thousand
  // of it (labels up to 1000 V, rather than 0.2 kV to 1.0 kV).
  const double largest = std::max(std::abs(first), std::abs(last)) * step;
  int power = unit.decibel ? 0 : PrefixPower(largest * unit.scale * (1 - 1e-6));
  // A single digit of that prefix on steps below one of it (0.1 kV to 1.1
  // kV): the prefix below, in up to four digits (100 V to 1100 V), reads better.
  const double ofPrefix = std::pow(10.0, power);
  if (!unit.decibel && power > -24 && largest * unit.scale < 10 * ofPrefix &&
      step * unit.scale < ofPrefix * (1 - 1e-9)) {
    power -= 3;
  }
  const int decimals = LabelDecimals(step, unit, power);
  std::vector<ValueTick> ticks;
  ticks.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double k = first + i;
    const double v = k == 0 ? 0.0 : k * step;
    ticks.push_back({v, SiLabel(v, unit, power, decimals)});
  }
  return ticks;
}

std::vector<ValueTick> LogTicks(Range shown, double pixels, const LabelUnit& unit) {
  const double low = std::log10(shown.low);
  const double high = std::log10(shown.high);
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return {};
  const double decades = high - low;
  // Decades per label: one label at most beyond the farthest.
  const int perLabel = static_cast<int>(
      std::clamp(std::ceil(decades * kDecadeLabelPixels / pixels), 1.0, 2 * kFarthestDecade));
  const double perDecade = pixels / decades;
  // Where 2 and 5 times a decade are as far apart as decades need to be
  // (log 2 of a decade from 1 or 5 to the next), they are labelled too: a
  // range of two or three decades gets more than its two labels.
  const bool steps = perLabel == 1 && perDecade * std::log10(2.0) >= kDecadeLabelPixels;
  const bool minor = perLabel == 1 && perDecade >= kMinorTicksFromPixels;
  // A hair inside, so that rounding keeps a label at an end.
  const double slack = 1e-9 * std::max(1.0, decades);
  std::vector<ValueTick> ticks;
  for (int e = Decade(std::floor(low)); e <= Decade(std::ceil(high)); ++e) {
    const double decade = std::pow(10.0, e);
    if (e >= low - slack && e <= high + slack && e % perLabel == 0) {
      ticks.push_back({static_cast<double>(e), SiText(decade, unit, kLabelDigits)});
    }
    for (int m = 2; m <= 9; ++m) {
      const bool labelled = steps && (m == 2 || m == 5);
      if (!labelled && !minor) continue;
      const double value = m * decade;
      const double at = std::log10(value);
      if (labelled && at >= low - slack && at <= high + slack) {
        ticks.push_back({at, SiText(value, unit, kLabelDigits)});
      } else if (minor && at > low && at < high) {
        ticks.push_back({at, QString()});
      }
    }
  }
  return ticks;
}

}  // namespace

std::vector<ValueTick> ValueTicks(Range shown, bool log, double pixels, const LabelUnit& unit) {
  if (!std::isfinite(shown.low) || !std::isfinite(shown.high) || !(shown.high > shown.low)) {
    return {};
  }
  if (log && !(shown.low > 0)) return {};
  // No axis is taller than this, nor shorter than a pixel.
  const double height = std::isnan(pixels) ? 1 : std::clamp(pixels, 1.0, kTallestAxis);
  return log ? LogTicks(shown, height, unit) : LinearTicks(shown, height, unit);
}

}  // namespace korvan::chart
