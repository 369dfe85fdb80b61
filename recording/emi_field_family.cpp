// The EMI sensor in field strength mode: a peak and an average column per
// entry, from the calibrated level of each reading; and the steps that the
// power density and EIRP modes share with it.
//
// clang-format off
// | Mode      | Code | Summary part                        | Value, from the level L in dBµV/m | Limit | Column  |
// |-----------|------|-------------------------------------|-----------------------------------|-------|---------|
// | EMI_EF 0  | 7    | EM field mode, " V/m        scale;" | E = 10^((L − 120) × 0.05) V/m     | 20.0  | "%4.3f" |
// | EMI_EF 1  | 7    | EM field mode, " dBµV/m scale;"     | L dBµV/m                          | 147.0 | "%4.3f" |
// | EMI_EF 2+ | 7    | EM field mode, no scale piece       | L dBµV/m                          | 147.0 | "%4.3f" |
// clang-format on
//
// The scale code is Options. Every summary part goes on with the record and
// averaging intervals and, with ReferenceFlag, eight reference characters.
//
// Every step's result is stored as a double; within a step the arithmetic is
// extended and the constants are doubles.
#include "recording/bytes.hpp"
#include "recording/numeric.hpp"
#include "recording/sensor_families.hpp"

namespace korvan {

namespace {

using Kind = SummaryPiece::Kind;
using numeric::Extended;

constexpr SummaryPiece kFieldStrength[] = {
    {Kind::Text, "EMI  Sensor; EM field mode;"},
    {Kind::ByOptions, {}, 0, 0, {" V/m        scale;", " dB\xB5V/m scale;"}},
    kIntervalPiece,
    {Kind::Reference, {}, header::kReferenceText, 8},
};

constexpr double kMicrovoltsOffset = 120.0;  // dBµV/m of 1 V/m
constexpr double kSensorOffset = 13.1;       // dB, the sensor's fixed offset
constexpr double kCorrectionStep = 0.5;      // dB per unit of LevelCorrection
constexpr double kAmplitudePerDb = 0.05;     // 1/20

constexpr double kFieldLimit = 20.0;        // V/m
constexpr double kFieldLevelLimit = 147.0;  // dBµV/m

// UTF-8.
constexpr std::string_view kVoltsPerMetre = "V/m";
constexpr std::string_view kLevelUnit = "dB\xC2\xB5V/m";
constexpr std::string_view kUnits[] = {kVoltsPerMetre, kLevelUnit};

ValueColumns FieldStrengthColumns(const RecordSettings& s) {
  if (s.Options == 0) {
    return {ColumnLayout::PeakAverage, kVoltsPerMetre, kFieldLimit,
            Notation::Fixed,           FieldStrength,  s};
  }
  return {ColumnLayout::PeakAverage, kLevelUnit,      kFieldLevelLimit,
          Notation::Fixed,           CalibratedLevel, s};
}

constexpr SensorModeRow kModes[] = {
    {SensorMode::EMI_EF, "EMI_EF", kFieldStrength, FieldStrengthColumns},
};

// 0.02 in extended precision, 26.9897 in double precision.
constexpr Extended kCountsPerDbPerCount = 0.02L;
constexpr double kUpperLevel = 26.9897;  // dB; the lower count stands for 50 dB less

}  // namespace

double DecibelLevel(std::int16_t reading, const RecordSettings& s) {
  const std::int32_t counts = reading - s.ZeroDbCount;
  return numeric::Double(static_cast<Extended>(counts) / static_cast<Extended>(s.CountsPerDb));
}

// Steps 1 to 4: the calibrated level in dBµV/m.
double CalibratedLevel(std::int16_t reading, const RecordSettings& s) {
  const double quotient = DecibelLevel(reading, s);
  // Add 120.0, then subtract 13.1: two operations of one step, stored once.
  const double offset =
      numeric::Double(static_cast<Extended>(quotient) + static_cast<Extended>(kMicrovoltsOffset) -
                      static_cast<Extended>(kSensorOffset));
  return numeric::Double(static_cast<Extended>(offset) +
                         static_cast<Extended>(s.LevelCorrection) *
                             static_cast<Extended>(kCorrectionStep));
}

// Step 5: the field strength in V/m. The exponent is part of the step and is
// not stored; the power of ten rounds its argument to double.
double FieldStrength(std::int16_t reading, const RecordSettings& s) {
  const Extended level = CalibratedLevel(reading, s);
  return numeric::PowerOfTen((level - static_cast<Extended>(kMicrovoltsOffset)) *
                             static_cast<Extended>(kAmplitudePerDb));
}

void SetLevelScale(std::uint16_t upper, std::uint16_t lower, Extended countsPerDbPerCount,
                   Extended upperLevel, RecordSettings& s) {
  const std::int32_t d = upper - lower;
  s.CountsPerDb = numeric::Single(d * countsPerDbPerCount);
  s.ZeroDbCount = static_cast<std::uint16_t>(
      upper - numeric::Truncate(static_cast<Extended>(s.CountsPerDb) * upperLevel));
}

void DecodeEmiScale(std::span<const std::uint8_t, kHeaderSize> h, RecordSettings& s) {
  SetLevelScale(bytes::U16(h, header::kUpperLevelCount), bytes::U16(h, header::kLowerLevelCount),
                kCountsPerDbPerCount, static_cast<Extended>(kUpperLevel), s);
}

constinit const SensorFamily kEmiFieldStrengthFamily{"EMI field strength", kModes, DecodeEmiScale,
                                                     kUnits};

}  // namespace korvan
