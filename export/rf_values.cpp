// The RF sensor: a peak and an average column per entry, from the level L in
// dBm of each reading, by scale code (Options).
//
// | Scale | Value                                          | Limit | With attenuation |
// |-------|------------------------------------------------|-------|------------------|
// | 0 mV  | 10^((L − 13.01) × 0.05) × 1000.0, × 10.0 at 20 | 224.0 | 2240.0           |
// | 1 dBµV| (106.9 + L) + Attenuation                      | 107.0 | 127.0            |
// | 2 dBm | Attenuation + L                                | 0.0   | 20.0             |
// | 3+    | L                                              | none  | none             |
//
// Each result is stored as a double; within a step the arithmetic is extended
// and the constants are doubles.
#include <array>
#include <cstdint>

#include "export/mode_columns.hpp"
#include "export/peak_average.hpp"
#include "recording/numeric.hpp"

namespace korvan {

namespace {

using numeric::Extended;

constexpr double kMillivoltOffset = 13.01;  // dBm of 1 V
constexpr double kAmplitudePerDb = 0.05;    // 1/20
constexpr double kMillivoltsPerVolt = 1000.0;
constexpr std::int16_t kTenfoldAttenuation = 20;  // dB; the only one the mV scale applies
constexpr double kTenfold = 10.0;
constexpr double kMicrovoltOffset = 106.9;  // dBµV at 0 dBm

double Millivolts(double level, std::int16_t attenuation) {
  // The exponent is not stored; the power of ten rounds its argument to double.
  const Extended y = (static_cast<Extended>(level) - static_cast<Extended>(kMillivoltOffset)) *
                     static_cast<Extended>(kAmplitudePerDb);
  const double mv = numeric::Double(static_cast<Extended>(numeric::PowerOfTen(y)) *
                                    static_cast<Extended>(kMillivoltsPerVolt));
  if (attenuation != kTenfoldAttenuation) return mv;
  return numeric::Double(static_cast<Extended>(mv) * static_cast<Extended>(kTenfold));
}

double MicrovoltLevel(double level, std::int16_t attenuation) {
  return numeric::Double((static_cast<Extended>(kMicrovoltOffset) + static_cast<Extended>(level)) +
                         static_cast<Extended>(attenuation));
}

double MilliwattLevel(double level, std::int16_t attenuation) {
  return numeric::Double(static_cast<Extended>(attenuation) + static_cast<Extended>(level));
}

double Unconverted(double level, std::int16_t /*attenuation*/) {
  return level;
}

struct Scale {
  std::string_view unit;  // UTF-8, for a chart axis
  std::optional<double> limit;
  std::optional<double> attenuatedLimit;  // whenever Attenuation is not 0
  double (*value)(double level, std::int16_t attenuation);
};

constexpr std::array<Scale, 3> kScales{{
    {"mV", 224.0, 2240.0, Millivolts},
    {"dB\xC2\xB5V", 107.0, 127.0, MicrovoltLevel},
    {"dBm", 0.0, 20.0, MilliwattLevel},
}};

// Scale codes 3 to 255: the level in dBm as it is, and no limit, so never "Overflow".
constexpr Scale kUnknownScale{"dBm", std::nullopt, std::nullopt, Unconverted};

const Scale& ScaleOf(std::uint8_t code) {
  return code < kScales.size() ? kScales[code] : kUnknownScale;
}

class RfColumns final : public PeakAverageColumns {
 public:
  explicit RfColumns(const RecordSettings& s)
      : PeakAverageColumns(
            s, ScaleOf(s.Options).unit,
            s.Attenuation == 0 ? ScaleOf(s.Options).limit : ScaleOf(s.Options).attenuatedLimit,
            Notation::Fixed),
        scale_(ScaleOf(s.Options)) {}

 private:
  // LevelCorrection and the EMI offsets play no part.
  double Value(std::int16_t reading) const override {
    return scale_.value(DecibelLevel(reading, settings()), settings().Attenuation);
  }

  const Scale& scale_;
};

}  // namespace

std::unique_ptr<ValueColumns> MakeRfColumns(const RecordSettings& settings) {
  return std::make_unique<RfColumns>(settings);
}

}  // namespace korvan
