// The export against the plain one of tests/support, byte for byte, on random
// records of every mode.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "tests/support/reference_export.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

constexpr std::int8_t kModes[] = {0, 1, 2, 3, 7, 8, 9, 10, -128, -125, 5, 11};

std::string Hex(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    out += (c >= 32 && c < 127) ? std::string(1, ch) : "\\" + std::to_string(c);
  }
  return out;
}

TEST(ExportDifferential, MatchesThePlainExportOnRandomRecords) {
  std::mt19937 rng(20261224);
  const auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xFF); };
  const auto u16 = [&](int lo, int hi) {
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(lo, hi)(rng));
  };
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::int8_t mode = kModes[rng() % std::size(kModes)];
    build::Record r(mode);
    // Random header bytes first, then the fields that make the record plausible.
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
    const int entries = static_cast<int>(rng() % 40);
    for (int i = 0; i < entries; ++i) {
      const bool near = rng() % 4 != 0;
      const auto reading = [&] {
        return near ? static_cast<std::int16_t>(u16(0, 6000))
                    : static_cast<std::int16_t>(u16(0, 65535));
      };
      r.AddEntry({reading(), byte(), byte(), byte(), reading(), byte()});
    }
    build::Recording file;
    file.Add(build::Record(0), 0);
    const auto at = file.Add(r);
    auto bytes = file.bytes();
    if (rng() % 8 == 0) {
      r.EventCount(static_cast<std::uint32_t>(entries + 5));  // runs past the end of the file
      file.Add(r, at);
      bytes = file.bytes();
      bytes.resize(bytes.size() - rng() % 9);
    }
    const auto listed = static_cast<std::int32_t>(rng() % 100001);
    const ListedRecord record{static_cast<std::int32_t>(at),
                              1 + static_cast<std::int32_t>(rng() % 99999), listed};

    MemoryInput in(bytes);
    MemoryOutput out;
    NoProgress quiet;
    ExportRecord(in, record, out, quiet);
    const std::string expected =
        testing::ReferenceExport(bytes, record.offset, record.listNumber, record.listedCount);
    ASSERT_EQ(out.text(), expected) << "round " << round << " mode " << int{mode} << "\n"
                                    << Hex(out.text()) << "\n"
                                    << Hex(expected);
    ++compared;
  }
  EXPECT_EQ(compared, 4000);
}

}  // namespace
}  // namespace korvan
