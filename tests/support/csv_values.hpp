// The event lines of an exported CSV read back as numbers, so that the chart
// series can be checked against what the CSV says, each value to the precision
// it is printed with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recording/sensor_family.hpp"

namespace korvan::testing {

struct CsvField {
  ColumnValue::State state = ColumnValue::State::None;
  double value = 0;  // the printed number (+inf for " inf", which is Infinite)
  std::string text;  // as printed, blanks included
};

struct CsvEvent {
  std::uint32_t number = 0;
  double timeOfDay = 0;  // seconds from midnight, AM and PM applied
  std::string time;      // as printed, with its " AM" or " PM"
  std::vector<CsvField> fields;
};

// The lines of a CSV text, each without its CR LF; an unfinished last line
// (no CR LF after it) is kept as it is.
std::vector<std::string> CsvLines(const std::string& text);

// The event lines of a CSV export (every line after the column titles).
std::vector<CsvEvent> CsvEvents(const std::string& csv);

// Whether a value is what the field prints: "%3d" whole volts are truncated,
// "%4.3f" and "%4.3e" rounded to their last digit.
bool PrintsAs(double value, const CsvField& field);

}  // namespace korvan::testing
