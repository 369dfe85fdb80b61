// The EMI family: a peak and an average column per entry, from the calibrated
// level of each reading.
//
// | Mode     | Value, from the level L in dBµV/m     | Limit  | Column  |
// |----------|---------------------------------------|--------|---------|
// | EMI_EF 0 | E = 10^((L − 120) × 0.05) V/m         | 20.0   | "%4.3f" |
// | EMI_EF 1+| L dBµV/m                              | 147.0  | "%4.3f" |
// | EMI_PD   | (E × E) × 1/377 W/m²                  | 1.07   | "%4.3e" |
// | EMI_EIRP | (Options × 0.25 × E)² × 1/30 W        | 5600.0 | "%4.3f" |
//
// Every step's result is stored as a double; within a step the arithmetic is
// extended and the constants are doubles.
#include <cstdint>

#include "export/mode_columns.hpp"
#include "export/peak_average.hpp"
#include "recording/numeric.hpp"

namespace korvan {

namespace {

using numeric::Extended;

constexpr double kMicrovoltsOffset = 120.0;                  // dBµV/m of 1 V/m
constexpr double kSensorOffset = 13.1;                       // dB, the sensor's fixed offset
constexpr double kCorrectionStep = 0.5;                      // dB per unit of LevelCorrection
constexpr double kAmplitudePerDb = 0.05;                     // 1/20
constexpr double kFreeSpaceAdmittance = 0.0026525198938992;  // 1/377 Ω
constexpr double kMetresPerOption = 0.25;
constexpr double kEirpFactor = 0.0333333333333333;  // 1/30

constexpr double kFieldLimit = 20.0;         // V/m
constexpr double kFieldLevelLimit = 147.0;   // dBµV/m
constexpr double kPowerDensityLimit = 1.07;  // W/m²
constexpr double kEirpLimit = 5600.0;        // W

// The field strength and level units as UTF-8, for a chart axis.
constexpr std::string_view kVoltsPerMetre = "V/m";
constexpr std::string_view kLevelUnit = "dB\xC2\xB5V/m";
constexpr std::string_view kPowerDensityUnit = "W/m\xC2\xB2";
constexpr std::string_view kWatts = "W";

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

class FieldStrengthColumns final : public PeakAverageColumns {
 public:
  explicit FieldStrengthColumns(const RecordSettings& s)
      : PeakAverageColumns(s, s.Options == 0 ? kVoltsPerMetre : kLevelUnit,
                           s.Options == 0 ? kFieldLimit : kFieldLevelLimit, Notation::Fixed) {}

 private:
  double Value(std::int16_t reading) const override {
    return settings().Options == 0 ? FieldStrength(reading, settings())
                                   : CalibratedLevel(reading, settings());
  }
};

class PowerDensityColumns final : public PeakAverageColumns {
 public:
  explicit PowerDensityColumns(const RecordSettings& s)
      : PeakAverageColumns(s, kPowerDensityUnit, kPowerDensityLimit, Notation::Exponent) {}

 private:
  // The square first. Options plays no part.
  double Value(std::int16_t reading) const override {
    const Extended e = FieldStrength(reading, settings());
    return numeric::Double((e * e) * static_cast<Extended>(kFreeSpaceAdmittance));
  }
};

class EirpColumns final : public PeakAverageColumns {
 public:
  explicit EirpColumns(const RecordSettings& s)
      : PeakAverageColumns(s, kWatts, kEirpLimit, Notation::Fixed) {}

 private:
  double Value(std::int16_t reading) const override {
    // Options is the signed distance in quarter metres. At distance 0 every
    // value is 0, an infinite field strength included (0 × inf has no value).
    const auto quarters = static_cast<std::int8_t>(settings().Options);
    if (quarters == 0) return 0.0;
    const Extended e = FieldStrength(reading, settings());
    const double product = numeric::Double(static_cast<Extended>(quarters) *
                                           static_cast<Extended>(kMetresPerOption) * e);
    const double square =
        numeric::Double(static_cast<Extended>(product) * static_cast<Extended>(product));
    return numeric::Double(static_cast<Extended>(square) * static_cast<Extended>(kEirpFactor));
  }
};

}  // namespace

std::unique_ptr<ValueColumns> MakeFieldStrengthColumns(const RecordSettings& settings) {
  return std::make_unique<FieldStrengthColumns>(settings);
}

std::unique_ptr<ValueColumns> MakePowerDensityColumns(const RecordSettings& settings) {
  return std::make_unique<PowerDensityColumns>(settings);
}

std::unique_ptr<ValueColumns> MakeEirpColumns(const RecordSettings& settings) {
  return std::make_unique<EirpColumns>(settings);
}

}  // namespace korvan
