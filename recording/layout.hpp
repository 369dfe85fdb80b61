// The framing of a recording file and its record header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvan {

inline constexpr std::uint16_t kRecordMarker = 0xAA55;
inline constexpr std::int64_t kBlockSize = 512;
inline constexpr std::size_t kHeaderSize = 101;
inline constexpr std::int64_t kEntryOffset = 96;  // entry 0, from the record's marker
inline constexpr std::size_t kEntrySize = 8;
inline constexpr std::size_t kMaxRecords = 100000;
// Offsets are signed 32-bit: a file must stay below 2 GiB.
inline constexpr std::int64_t kMaxFileSize = 0x7FFFFFFF;

// Byte offsets of the record header fields.
namespace header {
inline constexpr std::size_t kMarker = 0;
inline constexpr std::size_t kDistance = 2;
inline constexpr std::size_t kSensorMode = 6;
inline constexpr std::size_t kOptions = 7;
inline constexpr std::size_t kReferenceVoltage = 33;
inline constexpr std::size_t kRecordInterval = 33;
inline constexpr std::size_t kAveragingTime = 41;
inline constexpr std::size_t kReferenceFlag = 46;
inline constexpr std::size_t kReferenceText = 48;
inline constexpr std::size_t kEventCount = 60;
inline constexpr std::size_t kCalibrationCounts = 64;
inline constexpr std::size_t kStartDay = 84;
inline constexpr std::size_t kStartMonth = 85;
inline constexpr std::size_t kStartYear = 86;
inline constexpr std::size_t kUpperLevelCount = 88;
inline constexpr std::size_t kLowerLevelCount = 90;
inline constexpr std::size_t kLevelCorrection = 92;
inline constexpr std::size_t kAttenuation = 93;
inline constexpr std::size_t kStartSeconds = 98;
inline constexpr std::size_t kStartMinutes = 99;
inline constexpr std::size_t kStartHours = 100;
}  // namespace header

// Bits of an hours byte (record start time and event time stamps).
inline constexpr std::uint8_t kTwelveHourBit = 0x40;
inline constexpr std::uint8_t kPmBit = 0x20;
inline constexpr std::uint8_t kTwelveHourMask = 0x1F;

// Sensor mode codes, as the signed header byte 6.
enum class SensorMode : std::int8_t {
  ESD_CDM = 0,
  ESD_MM = 1,
  ESD_HBM = 2,
  ESD_RAW = 3,
  EMI_EF = 7,
  EMI_PD = 8,
  EMI_EIRP = 9,
  RF = 10,
  ESD_20kV_CDM = -128,
  ESD_20kV_RAW = -125,
};

struct SensorModeInfo {
  SensorMode mode;
  std::string_view name;
};

inline constexpr std::array<SensorModeInfo, 10> kSensorModes{{
    {SensorMode::ESD_CDM, "ESD_CDM"},
    {SensorMode::ESD_MM, "ESD_MM"},
    {SensorMode::ESD_HBM, "ESD_HBM"},
    {SensorMode::ESD_RAW, "ESD_RAW"},
    {SensorMode::EMI_EF, "EMI_EF"},
    {SensorMode::EMI_PD, "EMI_PD"},
    {SensorMode::EMI_EIRP, "EMI_EIRP"},
    {SensorMode::RF, "RF"},
    {SensorMode::ESD_20kV_CDM, "ESD_20kV_CDM"},
    {SensorMode::ESD_20kV_RAW, "ESD_20kV_RAW"},
}};

// The mode's name, or nothing for a code outside the ten known modes.
constexpr std::optional<std::string_view> SensorModeName(std::int16_t code) {
  for (const auto& info : kSensorModes) {
    if (static_cast<std::int16_t>(info.mode) == code) return info.name;
  }
  return std::nullopt;
}

}  // namespace korvan
