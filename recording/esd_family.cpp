// The ESD sensors: one value column, volts, from the reading in entry bytes 0
// and 1.
//
// clang-format off
// | Mode         | Code | Summary part                               | Value                                 | Column  |
// |--------------|------|--------------------------------------------|---------------------------------------|---------|
// | ESD_CDM      | 0    | CDM model, distance in inches, 3-char ref. | ConvertEsdLevel (calibration table)   | "%3d"   |
// | ESD_MM       | 1    | MM model, distance in inches, 3-char ref.  | ConvertEsdLevel (calibration table)   | "%3d"   |
// | ESD_HBM      | 2    | HBM model, distance in inches, 3-char ref. | ConvertEsdLevel (calibration table)   | "%3d"   |
// | ESD_RAW      | 3    | RAW input, 5-char reference                | raw voltage, factor 0.015, no limit   | "%4.3f" |
// | ESD_20kV_CDM | -128 | 20 kV CDM, distance in metres, 4-char ref. | ConvertEsdLevel (20 kV decibel scale) | "%3d"   |
// | ESD_20kV_RAW | -125 | 20 kV RAW input, 5-char reference          | raw voltage, factor 0.1, capped 99.99 | "%4.3f" |
// clang-format on
//
// The levels saturate: the calibration table's at 999 V (its top) and 5 V (its
// floor), the 20 kV sensor's at 20000 V, its raw voltage at 99.99 V.
//
// Every part also says whether the CDM filter is on (Options bit 0) and which
// antenna is used (Options bit 7). The decibel scale: 0.05 × (upper − lower)
// counts per dB, the upper count standing for 40 dB; the record's ten
// calibration counts come with it.
#include "recording/bytes.hpp"
#include "recording/esd_level.hpp"
#include "recording/numeric.hpp"
#include "recording/sensor_families.hpp"

namespace korvan {

namespace {

using Kind = SummaryPiece::Kind;
using numeric::Extended;

constexpr SummaryPiece kDistanceInches{Kind::DistanceInches};
constexpr SummaryPiece kFilter{Kind::OptionBit, {}, 0, 0, {" cdm filter on;", " cdm filter off;"}};
constexpr SummaryPiece kAntenna{
    Kind::OptionBit, {}, 7, 0, {" Remote  Antenna;", " Local   Antenna;"}};
constexpr SummaryPiece kVolts{Kind::Text, " V;"};
// The reference voltage's characters: the three of the ESD sensor's models
// after the field's first byte, four or five from its first for the others.
constexpr SummaryPiece kThreeCharReference{Kind::Chars,
                                           " Reference=", header::kReferenceVoltage + 1, 3};
constexpr SummaryPiece kFourCharReference{Kind::Chars, " Reference=", header::kReferenceVoltage, 4};
constexpr SummaryPiece kFiveCharReference{Kind::Chars, " Reference=", header::kReferenceVoltage, 5};

constexpr SummaryPiece kCdm[] = {
    {Kind::Text, "ESD Sensor; CDM model;"},
    kDistanceInches,
    kFilter,
    kAntenna,
    kThreeCharReference,
    kVolts,
};
constexpr SummaryPiece kMm[] = {
    {Kind::Text, "ESD Sensor; MM   model;"},
    kDistanceInches,
    kFilter,
    kAntenna,
    kThreeCharReference,
    kVolts,
};
constexpr SummaryPiece kHbm[] = {
    {Kind::Text, "ESD Sensor; HBM model;"},
    kDistanceInches,
    kFilter,
    kAntenna,
    kThreeCharReference,
    kVolts,
};
constexpr SummaryPiece kRaw[] = {
    {Kind::Text, "ESD Sensor; RAW  input;"}, kFilter, kAntenna, kFiveCharReference, kVolts,
};
// The 20 kV sensor's antenna piece also sets RemoteAntenna, which its level
// conversion reads.
constexpr SummaryPiece kTwentyKvCdm[] = {
    {Kind::Text, "ESD Sensor 20kV; CDM model;"},
    {Kind::DistanceMetres},
    kFilter,
    {Kind::OptionBit, {}, 7, 0, {" Remote  Antenna;", " Local   Antenna;"}, true},
    kFourCharReference,
    kVolts,
};
constexpr SummaryPiece kTwentyKvRaw[] = {
    {Kind::Text, "ESD Sensor 20kV; RAW  input;"}, kFilter, kAntenna, kFiveCharReference, kVolts,
};

constexpr std::string_view kVoltUnit = "V";
constexpr std::string_view kUnits[] = {kVoltUnit};

double Level(std::int16_t reading, const RecordSettings& s) {
  return ConvertEsdLevel(reading, s);
}

// The reading as decibels above ZeroDbCount, turned into an amplitude ratio
// and scaled to volts; never negative, infinite beyond a float.
double RawVolts(std::int16_t reading, const RecordSettings& s) {
  return RawEsdVoltage(DecadeValue(reading, s), kEsdRawFactor);
}

double TwentyKvRawVolts(std::int16_t reading, const RecordSettings& s) {
  return CapTwentyKvVoltage(RawEsdVoltage(DecadeValue(reading, s), kTwentyKvRawFactor));
}

ValueColumns Columns(const RecordSettings& s, Notation notation,
                     double (*convert)(std::int16_t, const RecordSettings&)) {
  return {ColumnLayout::Esd, kVoltUnit, std::nullopt, notation, convert, s};
}

ValueColumns LevelColumns(const RecordSettings& s) {
  ValueColumns columns = Columns(s, Notation::Integer, Level);
  columns.top = kCalibratedTop;
  columns.floor = kCalibratedFloor;
  return columns;
}
ValueColumns TwentyKvLevelColumns(const RecordSettings& s) {
  ValueColumns columns = Columns(s, Notation::Integer, Level);
  columns.top = kTwentyKvTop;
  return columns;
}
ValueColumns RawColumns(const RecordSettings& s) {
  return Columns(s, Notation::Fixed, RawVolts);
}
ValueColumns TwentyKvRawColumns(const RecordSettings& s) {
  ValueColumns columns = Columns(s, Notation::Fixed, TwentyKvRawVolts);
  columns.top = static_cast<double>(kTwentyKvRawTop);
  return columns;
}

constexpr SensorModeRow kModes[] = {
    {SensorMode::ESD_CDM, "ESD_CDM", kCdm, LevelColumns},
    {SensorMode::ESD_MM, "ESD_MM", kMm, LevelColumns},
    {SensorMode::ESD_HBM, "ESD_HBM", kHbm, LevelColumns},
    {SensorMode::ESD_RAW, "ESD_RAW", kRaw, RawColumns},
    {SensorMode::ESD_20kV_CDM, "ESD_20kV_CDM", kTwentyKvCdm, TwentyKvLevelColumns},
    {SensorMode::ESD_20kV_RAW, "ESD_20kV_RAW", kTwentyKvRaw, TwentyKvRawColumns},
};

// The constants are held in their own precisions: 0.05 extended, 40.0 single.
constexpr Extended kCountsPerDbPerCount = 0.05L;
constexpr float kUpperLevel = 40.0F;  // dB; the lower count stands for 20 dB

void DecodeScale(std::span<const std::uint8_t, kHeaderSize> h, RecordSettings& s) {
  SetLevelScale(bytes::U16(h, header::kUpperLevelCount), bytes::U16(h, header::kLowerLevelCount),
                kCountsPerDbPerCount, static_cast<Extended>(kUpperLevel), s);
  for (std::size_t k = 0; k < s.CalibrationCounts.size(); ++k) {
    s.CalibrationCounts[k] = bytes::U16(h, header::kCalibrationCounts + 2 * k);
  }
}

}  // namespace

constinit const SensorFamily kEsdFamily{"ESD", kModes, DecodeScale, kUnits};

}  // namespace korvan
