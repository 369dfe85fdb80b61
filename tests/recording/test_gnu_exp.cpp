// GnuExp's two paths, bit for bit: the one with the FMA instruction against
// the C library's exp (which takes the same roundings on a processor with FMA
// and AVX2), and the one with the integer multiply-add, for processors without
// FMA, against the first. A CSV value's last digit must not depend on either.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

#include "recording/gnu_exp.hpp"

namespace korvan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Around each limit of the method: the tiny arguments it passes through, its
// near-the-limits steps from 512 on, overflow, the subnormal range, underflow.
constexpr double kEdges[] = {0.0,
                             -0.0,
                             0x1p-60,
                             -0x1p-60,
                             0x1p-54,
                             1.0,
                             -1.0,
                             511.9,
                             512.0,
                             -512.0,
                             709.78,
                             709.79,
                             710.0,
                             1023.9,
                             1024.0,
                             1e308,
                             -708.39,
                             -708.4,
                             -720.0,
                             -744.4,
                             -745.13,
                             -745.14,
                             -1024.0,
                             -1e308,
                             kInf,
                             -kInf,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// Arguments of every size, those near overflow and in the subnormal range
// (where the method takes its special steps), and those the power of ten sees
// (ten-thousandths of a decibel times ln 10): n of each.
void ForRandomArguments(int n, const std::function<void(double)>& check) {
  std::mt19937_64 rng(20261224);
  const auto uniform = [&rng](double lo, double hi) {
    return lo + std::ldexp(static_cast<double>(rng() >> 11), -53) * (hi - lo);
  };
  for (int i = 0; i < n && !testing::Test::HasFatalFailure(); ++i) {
    check(uniform(-1024.0, 1024.0));
    check(uniform(-750.0, -512.0));
    check(uniform(512.0, 712.0));
    check(std::bit_cast<double>(rng()));
    check(std::round(uniform(-4e5, 4e5)) / 1e4 * 2.302585092994);
  }
}

void ExpectHardwarePath(double x) {
  const double hardware = numeric::GnuExpHardwareFma(x);
  const double software = numeric::GnuExpSoftwareFma(x);
  if (SameBits(software, hardware)) return;
  FAIL() << std::hexfloat << "exp(" << x << "): FMA instruction " << hardware
         << ", integer multiply-add " << software;
}

class GnuExp : public testing::Test {
 protected:
  void SetUp() override {
    if (!numeric::HasFmaInstruction()) GTEST_SKIP() << "no FMA instruction";
  }
};

#ifndef _WIN32
void ExpectLibraryExp(double x) {
  const double library = std::exp(x);
  const double ours = numeric::GnuExpHardwareFma(x);
  if (SameBits(ours, library)) return;
  FAIL() << std::hexfloat << "exp(" << x << "): library " << library << ", GnuExp " << ours;
}
#endif

TEST_F(GnuExp, FmaPathIsTheLibrarysExp) {
#ifdef _WIN32
  GTEST_SKIP() << "the C runtime's exp rounds otherwise";
#else
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the library takes its other path";
  for (const double x : kEdges) ExpectLibraryExp(x);
  ForRandomArguments(500'000, ExpectLibraryExp);
#endif
}

TEST_F(GnuExp, SoftwarePathIsTheFmaPath) {
  for (const double x : kEdges) ExpectHardwarePath(x);
  // Where the method's k moves on, halfway between multiples of ln2/128, and
  // on either side, from -1024 to 1024.
  constexpr double kStep = 0x1.62e42fefa39efp-1 / 128;
  for (int k = -189'100; k <= 189'100 && !HasFatalFailure(); ++k) {
    const double x = (k + 0.5) * kStep;
    ExpectHardwarePath(x);
    ExpectHardwarePath(std::nextafter(x, -kInf));
    ExpectHardwarePath(std::nextafter(x, kInf));
  }
  ForRandomArguments(2'000'000, ExpectHardwarePath);
}

}  // namespace
}  // namespace korvan
