// The RF sensor: a peak and an average column per entry, from the level L in
// dBm of each reading, by scale code (Options).
//
// clang-format off
// | Scale  | Summary piece    | Value                                          | Limit | With attenuation |
// |--------|------------------|------------------------------------------------|-------|------------------|
// | 0 mV   | " mV     scale;" | 10^((L − 13.01) × 0.05) × 1000.0, × 10.0 at 20 | 224.0 | 2240.0           |
// | 1 dBµV | " dBµV scale;"   | (106.9 + L) + Attenuation                      | 107.0 | 127.0            |
// | 2 dBm  | " dBm   scale;"  | Attenuation + L                                | 0.0   | 20.0             |
// | 3+     | none             | L                                              | none  | none             |
// clang-format on
//
// Mode RF is code 10. Its summary part begins "RF    Sensor;", with "ATT;"
// after it when the header's attenuation byte is not 0, and goes on with the
// scale piece, the record and averaging intervals and, with ReferenceFlag,
// eight reference characters. The decibel scale: 0.1 × (upper − lower) counts
// per dB, 0 dBm at 3 × upper − 2 × lower (upper stands for −20 dBm, lower for
// −30 dBm).
//
// Each result is stored as a double; within a step the arithmetic is extended
// and the constants are doubles.
#include <array>
#include <cstdint>

#include "recording/bytes.hpp"
#include "recording/numeric.hpp"
#include "recording/sensor_families.hpp"

namespace korvan {

namespace {

using Kind = SummaryPiece::Kind;
using numeric::Extended;

constexpr SummaryPiece kRf[] = {
    {Kind::ByByte, {}, header::kAttenuation, 0, {"RF    Sensor;ATT;", "RF    Sensor;"}},
    {Kind::ByOptions, {}, 0, 0, {" mV     scale;", " dB\xB5V scale;", " dBm   scale;"}},
    kIntervalPiece,
    {Kind::Reference, {}, header::kReferenceText, 8},
};

constexpr double kMillivoltOffset = 13.01;  // dBm of 1 V
constexpr double kAmplitudePerDb = 0.05;    // 1/20
constexpr double kMillivoltsPerVolt = 1000.0;
constexpr std::int16_t kTenfoldAttenuation = 20;  // dB; the only one the mV scale applies
constexpr double kTenfold = 10.0;
constexpr double kMicrovoltOffset = 106.9;  // dBµV at 0 dBm

// LevelCorrection and the EMI offsets play no part.
double Millivolts(std::int16_t reading, const RecordSettings& s) {
  // The exponent is not stored; the power of ten rounds its argument to double.
  const Extended y =
      (static_cast<Extended>(DecibelLevel(reading, s)) - static_cast<Extended>(kMillivoltOffset)) *
      static_cast<Extended>(kAmplitudePerDb);
  const double mv = numeric::Double(static_cast<Extended>(numeric::PowerOfTen(y)) *
                                    static_cast<Extended>(kMillivoltsPerVolt));
  if (s.Attenuation != kTenfoldAttenuation) return mv;
  return numeric::Double(static_cast<Extended>(mv) * static_cast<Extended>(kTenfold));
}

double MicrovoltLevel(std::int16_t reading, const RecordSettings& s) {
  return numeric::Double(
      (static_cast<Extended>(kMicrovoltOffset) + static_cast<Extended>(DecibelLevel(reading, s))) +
      static_cast<Extended>(s.Attenuation));
}

double MilliwattLevel(std::int16_t reading, const RecordSettings& s) {
  return numeric::Double(static_cast<Extended>(s.Attenuation) +
                         static_cast<Extended>(DecibelLevel(reading, s)));
}

struct Scale {
  std::string_view unit;  // UTF-8
  std::optional<double> limit;
  std::optional<double> attenuatedLimit;  // whenever Attenuation is not 0
  double (*value)(std::int16_t reading, const RecordSettings& settings);
};

constexpr std::array<Scale, 3> kScales{{
    {"mV", 224.0, 2240.0, Millivolts},
    {"dB\xC2\xB5V", 107.0, 127.0, MicrovoltLevel},
    {"dBm", 0.0, 20.0, MilliwattLevel},
}};

// Scale codes 3 to 255: the level in dBm as it is, and no limit, so never "Overflow".
constexpr Scale kUnknownScale{"dBm", std::nullopt, std::nullopt, DecibelLevel};

// The unknown scale's unit is the dBm scale's.
constexpr std::string_view kUnits[] = {kScales[0].unit, kScales[1].unit, kScales[2].unit};

ValueColumns RfColumns(const RecordSettings& s) {
  const Scale& scale = s.Options < kScales.size() ? kScales[s.Options] : kUnknownScale;
  return {ColumnLayout::PeakAverage,
          scale.unit,
          s.Attenuation == 0 ? scale.limit : scale.attenuatedLimit,
          Notation::Fixed,
          scale.value,
          s};
}

constexpr SensorModeRow kModes[] = {
    {SensorMode::RF, "RF", kRf, RfColumns},
};

void DecodeScale(std::span<const std::uint8_t, kHeaderSize> h, RecordSettings& s) {
  const std::uint16_t upper = bytes::U16(h, header::kUpperLevelCount);
  const std::uint16_t lower = bytes::U16(h, header::kLowerLevelCount);
  const std::int32_t d = upper - lower;
  s.CountsPerDb = numeric::Single(d * 0.1L);  // 0.1 in extended precision
  s.ZeroDbCount = static_cast<std::uint16_t>(3 * upper - 2 * lower);
}

}  // namespace

constinit const SensorFamily kRfFamily{"RF", kModes, DecodeScale, kUnits};

}  // namespace korvan
