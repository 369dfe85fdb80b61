// The number a spreadsheet holds for a date-time, on the record sheets and the
// Statistics sheet alike.
#pragma once

#include <cstdint>

#include "export/walk/event_time.hpp"

namespace korvan {

// Days from 1899-12-30, the time of day their fraction. Without a calendar
// date the days are those past the record's first midnight (shown as the time
// of day alone).
inline double SpreadsheetDays(std::int64_t days, std::int64_t secondsOfDay) {
  // One division of whole seconds: the nearest double to the exact time, so
  // that no reader shows a second less.
  return static_cast<double>(days * kSecondsPerDay + secondsOfDay) / kSecondsPerDay;
}

}  // namespace korvan
