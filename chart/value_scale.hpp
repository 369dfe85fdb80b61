// The value axis of a record's chart: the span of its values, a linear or a
// logarithmic range over them, and where each value is drawn on it. A
// logarithmic axis is offered for values in a linear unit with at least one
// value above zero, and chosen at first where they span more than three decades.
#pragma once

#include <string_view>

#include "chart/view_range.hpp"
#include "export/views/record_series.hpp"

namespace korvan::chart {

// The finite numbers of a record's series and its overflow limit where an
// overflow is drawn at it.
struct ValueSpan {
  double lowest = 0;
  double highest = 0;
  double lowestPositive = 0;  // 0 when no value is above zero
  bool any = false;
};

ValueSpan SpanOf(const RecordSeries& series);

// Decibels are a logarithm already.
bool IsDecibelUnit(std::string_view unit);

bool LogScaleOffered(std::string_view unit, const ValueSpan& span);
inline constexpr double kLogFromRatio = 1000;  // three decades
bool LogScaleByDefault(std::string_view unit, const ValueSpan& span);

// A linear range with a little room beyond the values, on steps of 1, 2 or 5
// times a power of ten; never below 0 for values that are not.
Range LinearRange(const ValueSpan& span);
// From the lowest value above zero to the highest, with room beyond both.
Range LogRange(const ValueSpan& span);

// Where a value is drawn on an axis showing `whole`: an overflow at its limit
// (value), a value beyond a float at the top, and on a logarithmic axis a value
// of zero or below at the bottom.
double DrawnAt(const ColumnValue& v, Range whole, bool log);

}  // namespace korvan::chart
