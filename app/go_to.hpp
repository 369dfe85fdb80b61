// What "Go to event..." and "Go to time..." take as typed: an event's number
// ("1234", grouped as the user's locale groups it, "1,234" in en-US, or
// "#1234"), and a time as the chart and the table write it ("10:02",
// "10:02:03", "2025-03-15 10:02:03" with a calendar date, "+1d 06:00" or
// "06:00 +1d" on a day after the first).
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "chart/time_axis.hpp"

namespace korvan::app {

// The entry (from 0) of event number `text`, among `events`; nothing where
// the text is no number or no such event.
std::optional<std::uint32_t> EventEntryOf(const QString& text, std::uint32_t events);

// The seconds from midnight of the record's first day of a time typed. A
// time of day alone is on the first day, or on the next where that is before
// `firstSeconds` (the first event's time); a date is one of the record's
// days only with a calendar date. Nothing where the text is no time.
std::optional<double> SecondsOf(const QString& text, const chart::RecordDay& date,
                                double firstSeconds);

}  // namespace korvan::app
