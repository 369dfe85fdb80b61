#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording/numeric.hpp"

namespace korvan::numeric {
namespace {

constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

TEST(Numeric, ExtendedHasTheX87Significand) {
  // Every rule below assumes a 64-bit significand: 1 + 2^-63 is distinct from 1.
  EXPECT_EQ(std::numeric_limits<Extended>::digits, 64);
  EXPECT_NE(1.0L + std::ldexp(1.0L, -63), 1.0L);
}

TEST(Numeric, StoresRoundToNearest) {
  // 2^24 + 1 is a tie between two floats; the even one wins.
  EXPECT_EQ(Single(16777217.0L), 16777216.0F);
  EXPECT_EQ(Single(16777219.0L), 16777220.0F);
  EXPECT_EQ(Single(1e39L), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Double(1.0L + std::ldexp(1.0L, -53) + std::ldexp(1.0L, -60)), 1.0 + 0x1p-52);
  EXPECT_EQ(Double(1e309L), std::numeric_limits<double>::infinity());
}

TEST(Numeric, TruncateTowardZeroAndNeverUndefined) {
  struct Case {
    Extended x;
    std::int32_t expected;
  };
  const Case cases[] = {
      {2.9L, 2},
      {-2.9L, -2},
      {-0.5L, 0},
      {2147483647.9L, 2147483647},
      {-2147483648.9L, -2147483647 - 1},
      {2147483648.0L, 0},  // out of range
      {-2147483649.0L, 0},
      {1e30L, 0},
      {-1e30L, 0},
      {kInf, 0},
      {-kInf, 0},
      {kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Truncate(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(Numeric, TruncateLow16KeepsTheLowBitsSigned) {
  struct Case {
    Extended x;
    std::int16_t expected;
  };
  const Case cases[] = {
      {32767.99L, 32767}, {32768.5L, -32768}, {40000.7L, -25536}, {65541.5L, 5},
      {-1.9L, -1},        {-32769.0L, 32767}, {1e30L, 0},         {kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateLow16(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(Numeric, PowerOfTenUsesTheTwelveDecimalLogarithm) {
  EXPECT_EQ(PowerOfTen(0), 1.0);
  // ln 10 to twelve decimals is a little short: 10^1 comes out below 10.
  EXPECT_EQ(PowerOfTen(1), std::exp(2.302585092994));
  EXPECT_LT(PowerOfTen(1), 10.0);
  EXPECT_NEAR(PowerOfTen(1), 9.9999999999995453, 1e-15);
  EXPECT_EQ(PowerOfTen(400), std::numeric_limits<double>::infinity());
  EXPECT_EQ(PowerOfTen(-400), 0.0);
  EXPECT_EQ(PowerOfTen(kInf), std::numeric_limits<double>::infinity());
  EXPECT_EQ(PowerOfTen(-kInf), 0.0);
}

}  // namespace
}  // namespace korvan::numeric
