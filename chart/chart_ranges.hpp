// The whole ranges a chart's axes can show: the times of its records (its
// own and those laid over it) with a little room on both sides, and a value
// axis over the values of one unit.
#pragma once

#include "chart/value_scale.hpp"
#include "chart/view_range.hpp"
#include "export/views/record_series.hpp"

namespace korvan::chart {

// The least spans a zoom shows: two seconds, a millionth of the linear value
// range, a hundredth of a decade.
inline constexpr double kLeastTimeSpan = 2;
inline constexpr double kLeastLinearPart = 1e-6;
inline constexpr double kLeastDecades = 0.01;

// The times of records' points, widened by each one's.
struct TimeSpan {
  double low = 0;
  double high = 0;
  bool any = false;
  // The points of `series`, `offset` seconds later than they stand.
  void Add(const RecordSeries& series, double offset = 0);
  // With a little room on both sides; the same room about one time alone
  // (a single event, or all at once) on any day.
  Range Whole() const;
};

// The times from `a` to `b` (in either order) with a little room on both
// sides, a second at least: to show two events and those between them.
Range Around(double a, double b);

// The seconds to add to the times of `compared` to lay them on the time axis
// of `chart`: the days from the one's first day to the other's where both
// have a calendar date, else none (by the time of day).
double DayOffset(const RecordSeries& chart, const RecordSeries& compared);

// A value axis over the values of `span`.
AxisView ValueAxisView(const ValueSpan& span, bool log);

// Both spans' values.
ValueSpan Joined(const ValueSpan& a, const ValueSpan& b);

}  // namespace korvan::chart
