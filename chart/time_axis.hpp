// The labels of a chart's time axis: times of day on steps that fit the
// axis's width, and below the first label of each day its date, or "+Nd" (the
// days after the record's first) when the record's date is no calendar date.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "chart/view_range.hpp"

namespace korvan::chart {

using RecordDay = std::optional<std::chrono::year_month_day>;

struct TimeLabel {
  double seconds = 0;
  QString time;  // "hh:mm:ss" or "hh:mm"
  QString day;   // the date or "+Nd" below the first label of a day; empty below the others
  bool operator==(const TimeLabel&) const = default;
};

// The width a text takes on the axis, in pixels.
using TextWidth = std::function<double(const QString&)>;

// Room left between two labels, in pixels.
inline constexpr double kLabelGap = 16;

// The labels of the seconds in `shown` (from midnight before the first event)
// on an axis `pixels` wide: the finest step of the usual ones (1, 2, 5, 10, 15,
// 30 seconds, as many minutes, 1, 2, 3, 6, 12 hours, days) whose labels fit,
// each with kLabelGap to spare in its step and in the axis's width over the
// labels and one; a single label when none fit.
std::vector<TimeLabel> TimeLabels(Range shown, double pixels, const RecordDay& date,
                                  const TextWidth& width);

// "hh:mm:ss", and " +Nd" on the days after the first.
QString TimeText(double seconds);
// The date of day `day` after the record's first ("2025-03-15"); without a
// calendar date "+Nd", and nothing for the first day.
QString DayText(std::int64_t day, const RecordDay& date);
// An event's time: "2025-03-15 00:00:02" with a calendar date, else TimeText.
QString EventTimeText(double seconds, const RecordDay& date);

}  // namespace korvan::chart
