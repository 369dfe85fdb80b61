// A time as people type it after reading a chart or an events table: "10:02",
// "10:02:03", "2025-03-15 10:02:03" for a record with a calendar date,
// "+1d 06:00" or "06:00 +1d" on a day after the first. The window's Go to
// time, the events table's filters and find, and korvan-convert plot's --from
// and --to read it.
#pragma once

#include <optional>

#include <QString>

#include "chart/time_axis.hpp"

namespace korvan::chart {

// The seconds from midnight of the record's first day of a time typed. A
// time of day alone is on the first day or, given `firstSeconds` (the first
// event's time), the first such moment from it on (the next day where it is
// before it). A date is one of the record's days only with a calendar date.
// A time to the minute is its first second, or with `end` its last. Nothing,
// with the reason in `why` where given, where the text is no time.
std::optional<double> SecondsOf(const QString& text, const RecordDay& date,
                                std::optional<double> firstSeconds, bool end = false,
                                QString* why = nullptr);

}  // namespace korvan::chart
