#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "recording/esd_level.hpp"
#include "recording/header_decoder.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;

constexpr std::array<std::uint16_t, 10> kCounts{1100, 1250, 1400, 1600, 1760,
                                                1850, 1910, 2110, 2200, 2260};

RecordSettings Decode(const Record& r) {
  const auto bytes = r.Bytes();
  return DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(bytes.data(), kHeaderSize), 0)
      .settings;
}

// Upper and lower level counts 3000 and 2000: 50 counts per dB, 0 dB at 1000.
RecordSettings Calibrated() {
  return Decode(Record(0).Levels(3000, 2000).Calibration(kCounts));
}
RecordSettings TwentyKv(bool remote, float distance = 30.0F) {
  return Decode(Record(-128).Levels(3000, 2000).Distance(distance).Options(remote ? 0x80 : 0x00));
}

// The level of a reading given as an int (the tables list them so).
std::int16_t Level(int raw, const RecordSettings& s) {
  return ConvertEsdLevel(static_cast<std::int16_t>(raw), s);
}

TEST(EsdLevel, ExampleSettingsDecode) {
  const auto s = TwentyKv(true);
  EXPECT_EQ(s.CountsPerDb, 50.0F);
  EXPECT_EQ(s.ZeroDbCount, 1000);
  EXPECT_TRUE(s.RemoteAntenna);
  EXPECT_FALSE(TwentyKv(false).RemoteAntenna);
}

TEST(EsdLevel, WorkedExampleAllBranches) {
  struct Case {
    std::int16_t raw;
    std::optional<std::int16_t> calibrated, local, remote;
  };
  const Case cases[] = {
      {1, 0, 45, 1},  // the round trip turns 1 into 0 on the calibration table
      {2, 5, {}, {}},
      {500, 5, 143, 5},
      {1000, {}, 454, 18},
      {1100, 5, {}, {}},  // equal to the first count: the first segment, not below it
      {1700, 81, {}, {}},
      {1760, 99, {}, {}},  // level 100 there, 99 through the single-precision slope
      {2000, 335, 4549, 189},
      {2259, 995, {}, {}},
      {2260, 999, {}, {}},
      {3000, 999, 20000, 1896},
      // Where the single-precision stores decide the last volt: the round trip's
      // w (1129 unrounded), the slope (9 unrounded), the sum v × h + o left
      // unrounded (130 rounded).
      {1130, 6, {}, {}},
      {1250, 10, {}, {}},
      {1814, 129, {}, {}},
  };
  const auto calibrated = Calibrated();
  const auto local = TwentyKv(false);
  const auto remote = TwentyKv(true);
  for (const auto& c : cases) {
    if (c.calibrated) {
      EXPECT_EQ(ConvertEsdLevel(c.raw, calibrated), *c.calibrated) << c.raw;
    }
    if (c.local) {
      EXPECT_EQ(ConvertEsdLevel(c.raw, local), *c.local) << c.raw;
    }
    if (c.remote) {
      EXPECT_EQ(ConvertEsdLevel(c.raw, remote), *c.remote) << c.raw;
    }
  }
}

TEST(EsdLevel, ZeroReadsZeroBeforeAnyArithmetic) {
  // The corrections alone would lift a local reading of 0 to 45 V.
  EXPECT_EQ(ConvertEsdLevel(0, TwentyKv(false)), 0);
  EXPECT_EQ(ConvertEsdLevel(0, TwentyKv(true)), 0);
  EXPECT_EQ(ConvertEsdLevel(0, Calibrated()), 0);
}

TEST(EsdLevel, CalibrationTableEnds) {
  const auto s = Calibrated();
  // Words of 0x8000 and above are negative counts: below the table.
  for (const int raw : {-1, -100, -32768}) EXPECT_EQ(Level(raw, s), 5) << raw;
  // At or above the last count: 999, never 1000.
  for (const int raw : {2261, 5000, 32767}) EXPECT_EQ(Level(raw, s), 999) << raw;
}

TEST(EsdLevel, StrongestLocalDischargesDoNotWrap) {
  // With 16-bit corrections, every reading from 31508 up would come out as 0 V.
  const auto local = TwentyKv(false);
  for (const int raw : {31507, 31508, 32000, 32767}) {
    EXPECT_EQ(Level(raw, local), 20000) << raw;
  }
  // The most negative reading is corrected upwards and stays tiny.
  EXPECT_EQ(ConvertEsdLevel(-32768, local), 0);

  // An antenna correction beyond 16 bits: 30 dB at 2000 counts per dB is 60000
  // counts (wrapped it would be -5536, giving 18 V instead of 790 V).
  RecordSettings s;
  s.SensorMode = -128;
  s.CountsPerDb = 2000.0F;
  s.ZeroDbCount = 0;
  s.Distance = 60.0F;  // no distance correction
  EXPECT_EQ(ConvertEsdLevel(1, s), 790);
}

TEST(EsdLevel, DistanceOutOfRangeGivesNoCorrection) {
  // A distance correction that no integer can hold converts to 0: the same
  // levels as at the reference distance of 60 cm.
  for (const bool remote : {false, true}) {
    const auto reference = TwentyKv(remote, 60.0F);
    for (const float distance : {std::numeric_limits<float>::quiet_NaN(), 1e30F, -1e30F,
                                 std::numeric_limits<float>::infinity()}) {
      const auto s = TwentyKv(remote, distance);
      for (const int raw : {1, 500, 2000, -300}) {
        EXPECT_EQ(Level(raw, s), Level(raw, reference)) << remote << " " << distance << " " << raw;
      }
    }
  }
}

TEST(EsdLevel, NoSlopeHasNoLevel) {
  for (const int mode : {0, -128}) {
    RecordSettings s = Calibrated();
    s.SensorMode = static_cast<std::int16_t>(mode);
    s.CountsPerDb = 0;
    for (const int raw : {1, 1000, 32767, -32768})
      EXPECT_EQ(Level(raw, s), 0) << mode << " " << raw;
  }
}

}  // namespace
}  // namespace korvan
