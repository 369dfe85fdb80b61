// The statistics of a record's value column, a row each, in the order every
// output gives them (the text's table, the CSV's rows, JSON's keys, the
// workbook's Statistics sheet): a new one is a row here. The percentiles
// asked for, the values at the range's limits and the thresholds follow them,
// each output in its own way.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "export/statistics/record_statistics.hpp"

namespace korvan {

struct ValueStatistic {
  std::string_view label;  // the text's and the sheet's title: "least"
  std::string_view key;    // the CSV's statistic and JSON's key: "min"
  // A count, without a unit; else a value in the record's unit.
  std::uint64_t (*count)(const ColumnStatistics&) = nullptr;
  ValueAt (*value)(const ColumnStatistics&) = nullptr;
  // The CSV and JSON give its value's first event and time.
  bool withEvent = false;
  // The text and the sheet give that event and time columns of their own
  // ("largest at").
  bool eventColumns = false;
  // A value between two (a mean): a whole-volt mode's value keeps a decimal.
  bool between = false;
};

inline constexpr std::array kValueStatistics{
    ValueStatistic{.label = "numbers",
                   .key = "numbers",
                   .count = [](const ColumnStatistics& c) { return c.numbers; }},
    ValueStatistic{.label = "overflows",
                   .key = "overflows",
                   .count = [](const ColumnStatistics& c) { return c.overflows; }},
    ValueStatistic{.label = "infinite",
                   .key = "infinite",
                   .count = [](const ColumnStatistics& c) { return c.infinite; }},
    ValueStatistic{
        .label = "none", .key = "none", .count = [](const ColumnStatistics& c) { return c.none; }},
    ValueStatistic{.label = "least",
                   .key = "min",
                   .value = [](const ColumnStatistics& c) { return c.least; },
                   .withEvent = true},
    ValueStatistic{.label = "largest",
                   .key = "max",
                   .value = [](const ColumnStatistics& c) { return c.largest; },
                   .withEvent = true,
                   .eventColumns = true},
    ValueStatistic{.label = "mean",
                   .key = "mean",
                   .value =
                       [](const ColumnStatistics& c) {
                         return ValueAt{c.mean, {}};
                       },
                   .between = true},
};

}  // namespace korvan
