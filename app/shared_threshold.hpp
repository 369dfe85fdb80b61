// A record window's one threshold: the toolbar's, drawn on the chart and
// filtering the table, is the first of the Statistics tab's thresholds in the
// record's unit, so that typing in either changes the other.
#pragma once

#include <optional>
#include <string_view>

#include "export/statistics/statistics_options.hpp"

namespace korvan::app {

// The first threshold in `unit`, the record's; nothing without one.
std::optional<double> WindowThreshold(const StatisticsOptions& options, std::string_view unit);

// The options with that threshold set to `value` (put first where there was
// none), or taken away for nothing.
StatisticsOptions WithWindowThreshold(StatisticsOptions options, std::string_view unit,
                                      std::optional<double> value);

}  // namespace korvan::app
