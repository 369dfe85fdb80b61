// The calendar date a record started on, read from its header as the summary
// line prints it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "recording/layout.hpp"

namespace korvan {

// The two-digit year the summary line shows for a year byte: its BCD year
// count minus 20, wrapped into 0 to 99 for a byte below 0x20 (which would
// otherwise make it negative).
int ShownYear(std::uint8_t yearByte);

// The record's start date: day (header byte 84), month (85) and year (86), each
// BCD. The summary line prints the day and month in the other order when the
// start time is in 12-hour form, but the bytes mean the same in both forms.
//
// The year byte counts years from 1980: 0x20 is 2000, 0x45 is 2025 and 0x19 is
// 1999, so the year always ends in the two digits the summary line shows.
//
// Nothing when a nibble of the three bytes is not a decimal digit or the day
// does not exist in that month of that year (day 0, month 13, 29 February of a
// common year).
std::optional<std::chrono::year_month_day> RecordDate(
    std::span<const std::uint8_t, kHeaderSize> header);

}  // namespace korvan
