#include "app/shared_threshold.hpp"

#include <algorithm>
#include <string>

namespace korvan::app {

namespace {

auto FirstIn(std::vector<Threshold>& thresholds, std::string_view unit) {
  return std::find_if(thresholds.begin(), thresholds.end(),
                      [unit](const Threshold& t) { return t.unit == unit; });
}

}  // namespace

std::optional<double> WindowThreshold(const StatisticsOptions& options, std::string_view unit) {
  for (const Threshold& t : options.thresholds) {
    if (t.unit == unit) return t.value;
  }
  return std::nullopt;
}

StatisticsOptions WithWindowThreshold(StatisticsOptions options, std::string_view unit,
                                      std::optional<double> value) {
  auto& thresholds = options.thresholds;
  const auto first = FirstIn(thresholds, unit);
  if (!value) {
    if (first != thresholds.end()) thresholds.erase(first);
    return options;
  }
  if (first != thresholds.end()) {
    first->value = *value;
  } else {
    // No more than the statistics count: the last makes room.
    if (thresholds.size() >= kMostThresholds) thresholds.pop_back();
    thresholds.insert(thresholds.begin(), Threshold{*value, std::string(unit)});
  }
  return options;
}

}  // namespace korvan::app
