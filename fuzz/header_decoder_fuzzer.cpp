// The header decoder on any 101 bytes, numbered with any record count: the
// input's first 101 bytes are the header (missing bytes zero), the next four the
// count (little-endian).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.hpp"
#include "recording/bytes.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"

namespace korvan::fuzz {
namespace {

// The line's sensor part ends in a way fixed by the mode and the reference flag.
std::string ExpectedEnding(std::span<const std::uint8_t, kHeaderSize> h) {
  const std::int16_t mode = bytes::I8(h, header::kSensorMode);
  const bool reference = h[header::kReferenceFlag] != 0;
  if (!SensorModeName(mode)) return "    //  ";
  if (mode < 7) return " V;";
  if (mode == 8) return reference ? "W/cm2;" : " sec;";
  if (mode == 9 || !reference) return " sec;";
  std::string text = " Reference =";
  for (std::size_t i = 0; i < 8; ++i)
    text.push_back(static_cast<char>(h[header::kReferenceText + i]));
  return text;
}

void CheckSettings(std::span<const std::uint8_t, kHeaderSize> h, const RecordSettings& s) {
  const std::uint8_t hours = h[header::kStartHours];
  const bool twelveHour = (hours & kTwelveHourBit) != 0;
  KORVAN_FUZZ_CHECK(s.SensorMode == bytes::I8(h, header::kSensorMode));
  KORVAN_FUZZ_CHECK(s.EventCount == bytes::U32(h, header::kEventCount));
  KORVAN_FUZZ_CHECK(s.Options == h[header::kOptions]);
  KORVAN_FUZZ_CHECK(s.TwelveHourFlag == twelveHour);
  KORVAN_FUZZ_CHECK(s.PmFlag == (twelveHour && (hours & kPmBit) != 0));
  KORVAN_FUZZ_CHECK(s.StartTime[0] == h[header::kStartSeconds]);
  KORVAN_FUZZ_CHECK(s.StartTime[1] == h[header::kStartMinutes]);
  KORVAN_FUZZ_CHECK(s.StartTime[2] == (twelveHour ? (hours & kTwelveHourMask) : hours));
  KORVAN_FUZZ_CHECK(std::bit_cast<std::uint32_t>(s.Distance) == bytes::U32(h, header::kDistance));
  KORVAN_FUZZ_CHECK(s.LevelCorrection == bytes::I8(h, header::kLevelCorrection));
  KORVAN_FUZZ_CHECK(s.Attenuation == bytes::I8(h, header::kAttenuation));
  KORVAN_FUZZ_CHECK(std::isfinite(s.CountsPerDb));
  KORVAN_FUZZ_CHECK(!s.RemoteAntenna ||
                    (s.SensorMode == static_cast<std::int16_t>(SensorMode::ESD_20kV_CDM) &&
                     (h[header::kOptions] & 0x80) != 0));
  if (s.SensorMode > 10) {
    // Codes from 11 on have no decibel scale: nothing to carry.
    KORVAN_FUZZ_CHECK(s.CountsPerDb == 0.0F && s.ZeroDbCount == 0);
  }
  if (s.SensorMode >= 7) {
    KORVAN_FUZZ_CHECK(std::all_of(s.CalibrationCounts.begin(), s.CalibrationCounts.end(),
                                  [](std::uint16_t c) { return c == 0; }));
  }
}

}  // namespace
}  // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzz;
  const std::span<const std::uint8_t> input(data, size);
  std::array<std::uint8_t, kHeaderSize> h{};
  std::copy_n(input.begin(), std::min(size, kHeaderSize), h.begin());
  const auto recordCount = static_cast<std::int32_t>(bytes::U32(input, kHeaderSize));

  const DecodedHeader d = DecodeHeader(h, recordCount);
  CheckSettings(h, d.settings);

  // The number field, then text that does not depend on the number.
  std::array<char, 64> number{};
  const int n = std::snprintf(number.data(), number.size(), "%05lld.   Tolal Events=%07d",
                              static_cast<long long>(recordCount) + 1,
                              static_cast<int>(d.settings.EventCount));
  KORVAN_FUZZ_CHECK(
      d.line.starts_with(std::string_view(number.data(), static_cast<std::size_t>(n))));
  const DecodedHeader first = DecodeHeader(h, 0);
  const auto afterNumber = [](const std::string& line) {
    return std::string_view(line).substr(line.find('.'));
  };
  KORVAN_FUZZ_CHECK(afterNumber(d.line) == afterNumber(first.line));
  // The longest line a scan builds carries a six-digit number: it must still be
  // shorter than 250 bytes, well inside the 300-byte line buffer.
  KORVAN_FUZZ_CHECK(first.line.size() + 1 < 250);
  KORVAN_FUZZ_CHECK(first.line.ends_with(ExpectedEnding(h)));
  KORVAN_FUZZ_CHECK(ListText(d.line) == std::string_view(d.line).substr(0, d.line.find('\0')));

  // Nothing carries over from one call to the next.
  KORVAN_FUZZ_CHECK(DecodeHeader(h, recordCount).line == d.line);
  return 0;
}
