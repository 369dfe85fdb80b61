// The framing of a recording file, its record header and its event entries.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Byte offsets within an event entry.
namespace entry {
inline constexpr std::size_t kReading = 0;  // 2 bytes: the ESD reading, or the peak reading
inline constexpr std::size_t kSeconds = 2;
inline constexpr std::size_t kMinutes = 3;
inline constexpr std::size_t kHours = 4;
inline constexpr std::size_t kAverageLow = 5;   // the average reading's low byte
inline constexpr std::size_t kAverageHigh = 7;  // and its high byte; byte 6 lies between
}  // namespace entry

// Which bytes of an entry a mode reads, and so its CSV column titles.
enum class ColumnLayout {
  Esd,          // one value: the reading, then the time stamp (bytes 0 to 4)
  PeakAverage,  // a peak and an average: all eight bytes
};

// How many leading bytes of an entry the layout reads: an entry is present when
// they lie inside the file.
constexpr std::size_t EntryBytesRead(ColumnLayout layout) {
  return layout == ColumnLayout::Esd ? entry::kHours + 1 : kEntrySize;
}

// The bytes a single entry's value read takes, before its time stamp read.
constexpr std::size_t ValueBytesRead(ColumnLayout layout) {
  return layout == ColumnLayout::Esd ? entry::kSeconds : kEntrySize;
}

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

}  // namespace korvan
