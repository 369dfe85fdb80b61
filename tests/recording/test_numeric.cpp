#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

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

// Whether this thread's x87 unit adds 1 + 2^-63 exactly, as only the 64-bit
// significand can (the operands volatile: added as the program runs).
bool KeepsTheLastBit() {
  volatile Extended one = 1.0L;
  volatile Extended last = std::ldexp(1.0L, -63);
  return one + last != one;
}

// The control word Windows gives a thread it starts: 53-bit precision.
void RoundTo53Bits() {
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>((control & ~0x0300u) | 0x0200u);
  asm volatile("fldcw %0" : : "m"(control));
}

TEST(Numeric, ExtendedPrecisionIsSetAgainOnAThreadAt53Bits) {
  std::thread([] {
    RoundTo53Bits();
    EXPECT_FALSE(KeepsTheLastBit());
    UseExtendedPrecisionOnThisThread();
    EXPECT_TRUE(KeepsTheLastBit());
  }).join();
}

#ifdef _WIN32
// A thread that Windows itself starts, as Qt's QThread is: at 53 bits until
// told otherwise.
TEST(Numeric, AThreadWindowsStartsConvertsWithTheLastBitOnceSet) {
  struct Seen {
    bool before = true;
    bool after = false;
  } seen;
  const auto run = [](void* data) -> DWORD {
    auto* s = static_cast<Seen*>(data);
    s->before = KeepsTheLastBit();
    UseExtendedPrecisionOnThisThread();
    s->after = KeepsTheLastBit();
    return 0;
  };
  HANDLE thread = ::CreateThread(nullptr, 0, run, &seen, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  EXPECT_FALSE(seen.before);
  EXPECT_TRUE(seen.after);
}
#endif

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
