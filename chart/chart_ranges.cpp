#include "chart/chart_ranges.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace korvan::chart {

namespace {

// Room on each side of the times, as a part of their span; about one time
// alone, a minute.
constexpr double kTimeMargin = 0.05;
constexpr double kLoneTimeRoom = 60;
// Beside two events shown.
constexpr double kEventsRoom = 0.05;
constexpr double kLeastEventsRoom = 1;

}  // namespace

void TimeSpan::Add(const RecordSeries& series, double offset) {
  for (std::size_t c = 0; c < series.count; ++c) {
    for (const SeriesPoint& p : series.series[c]) {
      const double t = p.seconds + offset;
      if (!std::isfinite(t)) continue;
      low = any ? std::min(low, t) : t;
      high = any ? std::max(high, t) : t;
      any = true;
    }
  }
}

Range TimeSpan::Whole() const {
  if (!any) return {0, 1};
  const double room = high > low ? (high - low) * kTimeMargin : kLoneTimeRoom;
  return {low - room, high + room};
}

Range Around(double a, double b) {
  const double room = std::max(std::abs(b - a) * kEventsRoom, kLeastEventsRoom);
  return {std::min(a, b) - room, std::max(a, b) + room};
}

double DayOffset(const RecordSeries& chart, const RecordSeries& compared) {
  if (!chart.date || !compared.date) return 0;
  constexpr double kDay = 86400;
  return static_cast<double>(
             (std::chrono::sys_days(*compared.date) - std::chrono::sys_days(*chart.date)).count()) *
         kDay;
}

AxisView ValueAxisView(const ValueSpan& span, bool log) {
  const Range whole = log ? LogRange(span) : LinearRange(span);
  return AxisView(whole, Scale{log}, log ? kLeastDecades : whole.span() * kLeastLinearPart);
}

ValueSpan Joined(const ValueSpan& a, const ValueSpan& b) {
  if (!a.any) return b;
  if (!b.any) return a;
  ValueSpan out;
  out.any = true;
  out.lowest = std::min(a.lowest, b.lowest);
  out.highest = std::max(a.highest, b.highest);
  if (a.lowestPositive > 0 && b.lowestPositive > 0) {
    out.lowestPositive = std::min(a.lowestPositive, b.lowestPositive);
  } else {
    out.lowestPositive = std::max(a.lowestPositive, b.lowestPositive);
  }
  return out;
}

}  // namespace korvan::chart
