// The value axis's ticks for the range it shows and the pixels of its height:
// on a linear axis steps of 1, 2 or 5 times a power of ten, labelled with one
// SI prefix for them all; on a logarithmic one every decade, or every few
// where the decades are many, 2 and 5 times each decade labelled too where a
// decade is tall enough, and blank minor steps (2 to 9 times a decade) where
// a decade has room for them. However wide or narrow the range (a
// double's whole span, 600 decades), the ticks are no more than the height
// has room for.
#pragma once

#include <vector>

#include <QString>

#include "chart/si_prefix.hpp"
#include "chart/view_range.hpp"

namespace korvan::chart {

// Height of the axis per label, at the least.
inline constexpr double kValueLabelPixels = 32;
inline constexpr double kDecadeLabelPixels = 24;
inline constexpr double kMinorTicksFromPixels = 100;  // per decade
// Significant digits of a value's label.
inline constexpr int kLabelDigits = 6;

struct ValueTick {
  double at = 0;  // on the axis: the value, or on a logarithmic axis its logarithm
  QString text;   // empty for a minor step
  bool operator==(const ValueTick&) const = default;
};

// Bottom up. `shown` must lie above zero on a logarithmic axis; a range that
// is no range (not finite, empty, or at or below zero on a logarithmic axis)
// has no ticks.
std::vector<ValueTick> ValueTicks(Range shown, bool log, double pixels, const LabelUnit& unit);

}  // namespace korvan::chart
