#include "recording/esd_level.hpp"

#include <array>

#include "recording/numeric.hpp"

namespace korvan {

namespace {

using numeric::Extended;

// The levels in volts that the record's CalibrationCounts stand for, index by index.
constexpr std::array<std::uint16_t, 10> kCalibrationLevels{5,   10,  20,  50,  100,
                                                           150, 200, 500, 750, 1000};

// Below the first calibration count, and at or above the last one.
constexpr std::int16_t kBelowTable = kCalibratedFloor;
constexpr std::int16_t kCalibratedMaximum = kCalibratedTop;
constexpr std::int16_t kTwentyKvMaximum = kTwentyKvTop;

// Each constant is held in a fixed precision, which decides the last volt of
// many levels: 0.05 extended, 20, 30, 60 and 250 single, 3.2, 1.6, 2.302585092994 (in
// numeric), 0.1 and 99.9 double.
constexpr Extended kDecade = 0.05L;  // dB to decades of amplitude: 1/20
constexpr float kDecibelsPerDecade = 20.0F;
constexpr float kLocalAntennaGain = 30.0F;    // dB added to a local-antenna reading
constexpr float kReferenceDistance = 60.0F;   // cm
constexpr double kLocalDistanceSlope = 3.2;   // × 0.05: 0.16 dB per cm short of 60
constexpr double kRemoteDistanceSlope = 1.6;  // × 0.05: 0.08 dB per cm
constexpr float kVoltsPerUnit = 250.0F;
constexpr double kCapThreshold = 99.9;
constexpr float kCappedVoltage = kTwentyKvRawTop;

std::int16_t TwentyKvLevel(std::int16_t raw, const RecordSettings& s) {
  const Extended countsPerDb = s.CountsPerDb;
  // The corrected reading and both corrections are wide integers: at 16 bits
  // the strongest local-antenna discharges would wrap round to 0 V.
  std::int64_t v = raw;
  if (!s.RemoteAntenna)
    v += numeric::Truncate(static_cast<Extended>(kLocalAntennaGain) * countsPerDb);
  const double slope = s.RemoteAntenna ? kRemoteDistanceSlope : kLocalDistanceSlope;
  const Extended shortfall =
      static_cast<Extended>(kReferenceDistance) - static_cast<Extended>(s.Distance);
  v -= numeric::Truncate(shortfall * (countsPerDb * static_cast<Extended>(slope)) * kDecade);

  const float volts = CapTwentyKvVoltage(RawEsdVoltage(DecadeValue(v, s), kTwentyKvRawFactor));
  const std::int16_t r =
      numeric::TruncateLow16(static_cast<Extended>(volts) * static_cast<Extended>(kVoltsPerUnit));
  return r >= kTwentyKvMaximum ? kTwentyKvMaximum : r;
}

std::int16_t CalibratedLevel(std::int16_t raw, const RecordSettings& s) {
  // The round trip through the decibel scale: raw, or one count nearer zero.
  const Extended x = DecadeValue(raw, s);
  const float w = numeric::Single(x * static_cast<Extended>(s.CountsPerDb) *
                                      static_cast<Extended>(kDecibelsPerDecade) +
                                  static_cast<Extended>(s.ZeroDbCount));
  const std::int16_t v = numeric::TruncateLow16(w);
  if (v == 0) return 0;

  // The first count above v decides the segment (v signed, the counts unsigned).
  const auto& counts = s.CalibrationCounts;
  std::size_t i = 0;
  while (i < counts.size() && !(v < counts[i])) ++i;
  if (i == 0) return kBelowTable;
  if (i == counts.size()) return kCalibratedMaximum;

  const auto& levels = kCalibrationLevels;
  const auto levelStep = static_cast<std::uint16_t>(levels[i] - levels[i - 1]);
  const auto countStep = static_cast<std::uint16_t>(counts[i] - counts[i - 1]);
  const float slope =
      numeric::Single(static_cast<Extended>(levelStep) / static_cast<Extended>(countStep));
  const float intercept =
      numeric::Single(static_cast<Extended>(levels[i]) - static_cast<Extended>(counts[i]) * slope);
  // v × slope + intercept goes to the truncation unrounded.
  const std::int16_t r = numeric::TruncateLow16(static_cast<Extended>(v) * slope + intercept);
  return r > kCalibratedMaximum ? kCalibratedMaximum : r;
}

}  // namespace

float DecadeValue(std::int64_t count, const RecordSettings& s) {
  const std::int64_t d = count - s.ZeroDbCount;
  return numeric::Single(static_cast<Extended>(d) / static_cast<Extended>(s.CountsPerDb) * kDecade);
}

float RawEsdVoltage(float decade, double factor) {
  const float ratio = numeric::Single(numeric::PowerOfTen(decade));
  return numeric::Single(static_cast<Extended>(ratio) * static_cast<Extended>(factor));
}

float CapTwentyKvVoltage(float volts) {
  return static_cast<double>(volts) >= kCapThreshold ? kCappedVoltage : volts;
}

std::int16_t ConvertEsdLevel(std::int16_t raw, const RecordSettings& settings) {
  // Without a decibel slope there is no scale to read a level from (and no
  // division by it).
  if (raw == 0 || settings.CountsPerDb == 0) return 0;
  return settings.SensorMode < 0 ? TwentyKvLevel(raw, settings) : CalibratedLevel(raw, settings);
}

}  // namespace korvan
