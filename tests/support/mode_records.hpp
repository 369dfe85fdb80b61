// Records of every sensor mode, built to reach the values a chart must show:
// overflows, infinite raw volts, empty values, 12-hour times and midnight.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/recording_builder.hpp"

namespace korvan::testing {

// A calibration table of the ESD level modes.
inline constexpr std::array<std::uint16_t, 10> kCalibrationCounts{1100, 1250, 1400, 1600, 1760,
                                                                  1850, 1910, 2110, 2200, 2260};

std::uint8_t Bcd(int v);

// Entries every `step` seconds from `start` (seconds of the day, wrapping at
// midnight), in the 24-hour or the 12-hour form.
build::Record& AddEntries(build::Record& r, int start, int step, const std::vector<int>& first,
                          const std::vector<int>& second = {}, bool twelveHour = false);

struct ModeCase {
  std::string what;
  build::Record record;
};

// A record or more of each of the ten modes, and records without a level slope.
std::vector<ModeCase> ModeCases();

// An EMI_PD record of 203 events every 3 seconds whose power densities hold
// zeros and subnormal doubles (down to 5e-324 W/m²) beside values at its
// limit: over 300 decades from the least above zero, which a logarithmic axis
// shows by default.
build::Record DensitiesDownToZero();

}  // namespace korvan::testing
