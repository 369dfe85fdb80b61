// The one table of sensor families, and what a record's value columns do with
// a reading.
#include <array>
#include <cmath>

#include "recording/sensor_families.hpp"

namespace korvan {

namespace {

constexpr std::array<const SensorFamily*, 4> kFamilies{&kEsdFamily, &kEmiFieldStrengthFamily,
                                                       &kEmiPowerFamily, &kRfFamily};

// The decibel scale's groups of codes, each with the rule of its family.
struct ScaleGroup {
  std::int16_t lowest;
  std::int16_t highest;
  const SensorFamily* family;
};

const std::array<ScaleGroup, 3> kScaleGroups{{
    {-128, 6, &kEsdFamily},
    {7, 9, &kEmiFieldStrengthFamily},
    {10, 10, &kRfFamily},
}};

constexpr std::array<std::string_view, 2> kPeakAverageNames{"Peak", "Average"};
constexpr std::string_view kEsdName = "Value";

}  // namespace

std::span<const SensorFamily* const> SensorFamilies() {
  return kFamilies;
}

const SensorModeRow* FindSensorMode(std::int16_t code) {
  for (const SensorFamily* family : kFamilies) {
    for (const SensorModeRow& mode : family->modes) {
      if (static_cast<std::int16_t>(mode.code) == code) return &mode;
    }
  }
  return nullptr;
}

std::optional<std::string_view> SensorModeName(std::int16_t code) {
  const SensorModeRow* mode = FindSensorMode(code);
  if (mode == nullptr) return std::nullopt;
  return mode->name;
}

DecibelScaleRule DecibelScaleOf(std::int16_t code) {
  for (const ScaleGroup& group : kScaleGroups) {
    if (code >= group.lowest && code <= group.highest) return group.family->decodeScale;
  }
  return nullptr;
}

std::optional<ValueColumns> ValueColumnsOf(const RecordSettings& settings) {
  const SensorModeRow* mode = FindSensorMode(settings.SensorMode);
  if (mode == nullptr) return std::nullopt;
  return mode->columns(settings);
}

ColumnValue Limited(double value, std::optional<double> limit) {
  if (limit && value > *limit) return {ColumnValue::State::Overflow, *limit};
  if (!std::isfinite(value)) return {ColumnValue::State::Infinite, value};
  return {ColumnValue::State::Number, value};
}

std::string_view ValueColumns::name(std::size_t column) const {
  return layout == ColumnLayout::Esd ? kEsdName : kPeakAverageNames[column == 0 ? 0 : 1];
}

ColumnValue ValueColumns::Value(std::int16_t reading) const {
  // A CountsPerDb of 0 (equal upper and lower level counts) gives the decibel
  // scale no slope: no value can be read from it, and none is written.
  if (settings.CountsPerDb == 0) return {};
  return Limited(convert(reading, settings), limit);
}

}  // namespace korvan
