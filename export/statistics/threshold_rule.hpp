// The one rule of a threshold, as korvan-convert stats and the report count
// and as the record window's toolbar, chart, table and Statistics tab count:
// a value reaches a threshold when it lies at or above it.
#pragma once

#include "recording/sensor_family.hpp"

namespace korvan {

// A number at or above the threshold; an overflow (above its limit, which it
// carries) where the threshold is not above the limit; a value beyond a float
// always; an empty value, or one that is no number at all, never.
inline bool AtOrAbove(const ColumnValue& v, double threshold) {
  // NaN compares false.
  return v.state != ColumnValue::State::None && v.value >= threshold;
}

}  // namespace korvan
