#include "recording/gnu_exp.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "recording/gnu_exp_fma.hpp"

namespace korvan::numeric {

namespace {

constexpr int kTableBits = 7;
constexpr std::uint64_t kSteps = std::uint64_t{1} << kTableBits;  // N: 128 steps per octave

constexpr double kInvLn2N = 0x1.71547652b82fep0 * static_cast<double>(kSteps);
// Adding it rounds to an integer held in the low bits of the significand.
constexpr double kShift = 0x1.8p52;
// -ln2/N in two parts; k times the first is exact.
constexpr double kNegLn2HiN = -0x1.62e42fefa0000p-8;
constexpr double kNegLn2LoN = -0x1.cf79abc9e3b3ap-47;
// exp(r) - 1 ~ r + C2 r^2 + C3 r^3 + C4 r^4 + C5 r^5 for |r| <= ln2/256.
constexpr double kC2 = 0x1.ffffffffffdbdp-2;
constexpr double kC3 = 0x1.555555555543cp-3;
constexpr double kC4 = 0x1.55555cf172b91p-5;
constexpr double kC5 = 0x1.1111167a4d017p-7;

// For i in 0..N-1: the bits of t_i, then the bits of h_i less i << 45, where
// h_i is 2^(i/N) rounded to double and 2^(i/N) = h_i (1 + t_i). Adding k << 45
// to the second gives the bits of 2^(k/N) for any k whose k mod N is i.
constexpr std::array<std::uint64_t, 2 * kSteps> kTable{
#include "recording/gnu_exp_table.inc"
};

constexpr std::uint32_t Top12(double x) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 52);
}

// The multiply-adds of the method, each rounded once: by the processor's
// instruction, or by FusedMultiplyAdd where there is none. Everything below is
// inlined into the two entry points, so that the first is compiled for FMA.
struct HardwareFma {
  [[gnu::always_inline]] static double MulAdd(double a, double b, double c) {
    return __builtin_fma(a, b, c);
  }
};
struct SoftwareFma {
  [[gnu::always_inline]] static double MulAdd(double a, double b, double c) {
    return FusedMultiplyAdd(a, b, c);
  }
};

// k is large: scale's exponent may have left the range of a double, so the
// result is scaled back in two steps.
template <typename Ops>
[[gnu::always_inline]] inline double NearTheLimits(double tmp, std::uint64_t sbits,
                                                   std::uint64_t ki) {
  if ((ki & 0x80000000U) == 0) {
    // k > 0: the exponent of scale overflowed by at most 460.
    sbits -= std::uint64_t{1009} << 52;
    const double scale = std::bit_cast<double>(sbits);
    return 0x1p1009 * Ops::MulAdd(scale, tmp, scale);
  }
  // k < 0: rounded once to the precision of the subnormal result, then scaled.
  // The library's fused build fuses nothing here either.
  sbits += std::uint64_t{1022} << 52;
  const double scale = std::bit_cast<double>(sbits);
  double y = scale + scale * tmp;
  if (y < 1.0) {
    double lo = scale - y + scale * tmp;
    const double hi = 1.0 + y;
    lo = 1.0 - hi + y + lo;
    y = (hi + lo) - 1.0;
    if (y == 0.0) y = 0.0;  // never -0
  }
  return 0x1p-1022 * y;
}

template <typename Ops>
[[gnu::always_inline]] inline double Exp(double x) {
  std::uint32_t abstop = Top12(x) & 0x7FF;
  if (abstop - Top12(0x1p-54) >= Top12(512) - Top12(0x1p-54)) {
    if (abstop - Top12(0x1p-54) >= 0x80000000U) return 1.0 + x;  // |x| < 2^-54
    if (abstop >= Top12(1024)) {
      if (x == -std::numeric_limits<double>::infinity()) return 0.0;
      if (abstop >= Top12(std::numeric_limits<double>::infinity())) return 1.0 + x;  // inf, NaN
      return std::signbit(x) ? 0.0 : std::numeric_limits<double>::infinity();
    }
    abstop = 0;  // 512 <= |x| < 1024: near the limits
  }
  // x = k ln2/N + r with r in [-ln2/2N, ln2/2N]; exp(x) = 2^(k/N) exp(r).
  double kd = Ops::MulAdd(kInvLn2N, x, kShift);
  const std::uint64_t ki = std::bit_cast<std::uint64_t>(kd);
  kd -= kShift;
  const double r = Ops::MulAdd(kd, kNegLn2LoN, Ops::MulAdd(kd, kNegLn2HiN, x));
  // 2^(k/N) ~ scale (1 + tail).
  const std::size_t idx = 2 * static_cast<std::size_t>(ki % kSteps);
  const std::uint64_t top = ki << (52 - kTableBits);
  const double tail = std::bit_cast<double>(kTable[idx]);
  const std::uint64_t sbits = kTable[idx + 1] + top;
  // exp(x) ~ scale + scale (tail + exp(r) - 1).
  const double r2 = r * r;
  const double tmp = Ops::MulAdd(r2 * r2, Ops::MulAdd(r, kC5, kC4),
                                 Ops::MulAdd(r2, Ops::MulAdd(r, kC3, kC2), tail + r));
  if (abstop == 0) return NearTheLimits<Ops>(tmp, sbits, ki);
  const double scale = std::bit_cast<double>(sbits);
  return Ops::MulAdd(scale, tmp, scale);
}

}  // namespace

__attribute__((target("fma"))) double GnuExpHardwareFma(double x) {
  return Exp<HardwareFma>(x);
}

double GnuExpSoftwareFma(double x) {
  return Exp<SoftwareFma>(x);
}

bool HasFmaInstruction() {
  // Set only where the operating system also saves the wide registers, which
  // the instruction's encoding needs.
  static const bool fma = __builtin_cpu_supports("fma");
  return fma;
}

double GnuExp(double x) {
  return HasFmaInstruction() ? GnuExpHardwareFma(x) : GnuExpSoftwareFma(x);
}

}  // namespace korvan::numeric
