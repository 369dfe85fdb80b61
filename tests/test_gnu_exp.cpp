// The Windows build's exp against this platform's C library, bit for bit: the
// same arguments must give the same double, or a value's last digit could
// differ between the two builds' CSV.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "recording/gnu_exp.hpp"

namespace korvan {
namespace {

void ExpectLibraryExp(double x) {
  const double library = std::exp(x);
  const double ours = numeric::GnuExp(x);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(library))
      << std::hexfloat << "exp(" << x << "): library " << library << ", GnuExp " << ours
      << (numeric::GnuExpUsesFused() ? " (fused)" : " (plain)");
}

TEST(GnuExp, EdgesAndLimits) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (const double x : {0.0,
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
                         std::numeric_limits<double>::denorm_min()}) {
    ExpectLibraryExp(x);
  }
}

// Arguments of every size, those near overflow and in the subnormal range
// (where the method takes its special steps), and those the power of ten sees
// (ten-thousandths of a decibel times ln 10).
TEST(GnuExp, RandomArguments) {
  std::mt19937_64 rng(20261224);
  const auto uniform = [&rng](double lo, double hi) {
    return lo + std::ldexp(static_cast<double>(rng() >> 11), -53) * (hi - lo);
  };
  for (int i = 0; i < 500'000; ++i) {
    ExpectLibraryExp(uniform(-100.0, 100.0));
    ExpectLibraryExp(uniform(-750.0, -512.0));
    ExpectLibraryExp(uniform(512.0, 712.0));
    ExpectLibraryExp(std::bit_cast<double>(rng()));
    ExpectLibraryExp(std::round(uniform(-4e5, 4e5)) / 1e4 * 2.302585092994);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace korvan
