// What the header decoder derives from a record header for the conversions.
#pragma once

#include <array>
#include <cstdint>

namespace korvan {

struct RecordSettings {
  std::int16_t SensorMode = 0;  // header byte 6, sign-extended
  std::uint32_t EventCount = 0;
  std::array<std::uint8_t, 3> StartTime{};  // seconds, minutes, hours (12-hour form masked)
  bool TwelveHourFlag = false;
  bool PmFlag = false;
  float Distance = 0;
  std::int16_t LevelCorrection = 0;  // EMI modes, steps of 0.5 dB
  std::int16_t Attenuation = 0;      // RF, dB
  float CountsPerDb = 0;
  std::uint16_t ZeroDbCount = 0;
  std::array<std::uint16_t, 10> CalibrationCounts{};
  bool RemoteAntenna = false;
  std::uint8_t Options = 0;  // header byte 7, read by the value columns
};

}  // namespace korvan
