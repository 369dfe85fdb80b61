// A time as people type it after reading a chart or an events table: "10:02",
// "10:02:03", "2025-03-15 10:02:03" for a record with a calendar date,
// "+1d 06:00" or "06:00 +1d" on a day after the first. The window's Go to
// time and korvan-convert plot's --from and --to read it.
#pragma once

#include <optional>

#include <QString>

#include "chart/time_axis.hpp"

namespace korvan::chart {

// The seconds from midnight of the record's first day of a time typed. A
// time of day alone is on the first day, or on the next where that is before
// `firstSeconds` (the first event's time); a date is one of the record's
// days only with a calendar date. Nothing where the text is no time.
std::optional<double> SecondsOf(const QString& text, const RecordDay& date, double firstSeconds);

}  // namespace korvan::chart
