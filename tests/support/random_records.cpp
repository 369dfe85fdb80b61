#include "tests/support/random_records.hpp"

#include <array>
#include <iterator>

namespace korvan::testing {

namespace {

constexpr std::int8_t kModes[] = {0, 1, 2, 3, 7, 8, 9, 10, -128, -125, 5, 11};

}  // namespace

build::Record RandomRecords::Header() {
  const std::int8_t mode = kModes[rng() % std::size(kModes)];
  build::Record r(mode);
  for (std::size_t at = 2; at < 96; ++at) {
    if (at != 6) r.Byte(at, byte());
  }
  const int scale = static_cast<int>(rng() % 4);
  if (scale == 0) {
    r.Levels(u16(0, 65535), u16(0, 65535));  // anything, CountsPerDb of 0 included
  } else if (scale == 1) {
    const auto upper = u16(0, 65535);
    r.Levels(upper, upper);
  } else {
    const auto lower = u16(500, 3000);
    r.Levels(static_cast<std::uint16_t>(lower + u16(1, 2000)), lower);
  }
  if (rng() % 2 == 0) r.Distance(static_cast<float>(rng() % 1200) / 10.0F);
  if (rng() % 3 == 0) r.Options(static_cast<std::uint8_t>(rng() % 4));
  if (rng() % 2 == 0) r.Attenuation(rng() % 2 == 0 ? 20 : static_cast<std::int8_t>(byte()));
  if (rng() % 2 == 0) {
    std::array<std::uint16_t, 10> counts{};
    std::uint16_t c = u16(500, 1500);
    for (auto& k : counts) k = c = static_cast<std::uint16_t>(c + u16(0, 300));
    r.Calibration(counts);
  }
  return r;
}

build::Entry RandomRecords::Entry() {
  const bool near = rng() % 4 != 0;
  const auto reading = [&] {
    return near ? static_cast<std::int16_t>(u16(0, 6000))
                : static_cast<std::int16_t>(u16(0, 65535));
  };
  return {reading(), byte(), byte(), byte(), reading(), byte()};
}

}  // namespace korvan::testing
