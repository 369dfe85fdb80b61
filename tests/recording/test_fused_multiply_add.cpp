// The integer fused multiply-add against the processor's FMA instruction, bit
// for bit, where one rounding is easy to get wrong: sums that cancel, exact
// ties, subnormal and overflowing results, zeros, infinities and NaN. The
// Windows build runs the same under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "recording/gnu_exp.hpp"
#include "recording/gnu_exp_fma.hpp"

namespace korvan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kTriples = 3'000'000;  // per family of random triples

[[gnu::target("fma"), gnu::noinline]] double Instruction(double a, double b, double c) {
  return __builtin_fma(a, b, c);
}

void ExpectInstruction(double a, double b, double c) {
  const double ours = numeric::FusedMultiplyAdd(a, b, c);
  const double instruction = Instruction(a, b, c);
  if (std::bit_cast<std::uint64_t>(ours) == std::bit_cast<std::uint64_t>(instruction)) return;
  if (std::isnan(ours) && std::isnan(instruction)) return;  // NaN payloads may differ
  FAIL() << std::hexfloat << "fma(" << a << ", " << b << ", " << c << "): instruction "
         << instruction << ", FusedMultiplyAdd " << ours;
}

struct Triple {
  double a, b, c;
};

class FusedMultiplyAdd : public testing::Test {
 protected:
  void SetUp() override {
    if (!numeric::HasFmaInstruction()) GTEST_SKIP() << "no FMA instruction to compare with";
  }

  void ExpectInstructionOn(const std::function<Triple()>& next) {
    for (int i = 0; i < kTriples; ++i) {
      const Triple t = next();
      ExpectInstruction(t.a, t.b, t.c);
      if (HasFatalFailure()) return;
    }
  }

  std::uint64_t Bits() { return rng_(); }
  int Between(int lo, int hi) {
    return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double Sign() { return (rng_() & 1) != 0 ? -1.0 : 1.0; }
  // A random significand and sign with the given exponent field, clamped to
  // 0 (subnormal or zero) .. 2046 (the largest finite binade).
  double WithField(int field) {
    const auto clamped = static_cast<std::uint64_t>(std::clamp(field, 0, 2046));
    return std::bit_cast<double>((rng_() & 0x800FFFFFFFFFFFFFU) | (clamped << 52));
  }
  // An odd integer of exactly `bits` bits, times a sign.
  double OddOfBits(int bits) {
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    return Sign() * static_cast<double>(top | (rng_() & (top - 1)) | 1);
  }

 private:
  std::mt19937_64 rng_{20261224};
};

TEST_F(FusedMultiplyAdd, EveryTripleOfSpecialValues) {
  constexpr double kMin = std::numeric_limits<double>::min();
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  std::vector<double> values;
  for (const double v :
       {0.0, kTiny, 3 * kTiny, kMin - kTiny, kMin, std::nextafter(kMin, 1.0), 0x1p-537, 0x1p-511,
        0.5, 1.0, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 3.0, 0x1p511, 0x1p512,
        std::nextafter(kMax, 0.0), kMax, kInf}) {
    values.push_back(v);
    values.push_back(-v);
  }
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  for (const double a : values) {
    for (const double b : values) {
      for (const double c : values) {
        ExpectInstruction(a, b, c);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST_F(FusedMultiplyAdd, RandomBitPatterns) {
  ExpectInstructionOn([this] {
    return Triple{std::bit_cast<double>(Bits()), std::bit_cast<double>(Bits()),
                  std::bit_cast<double>(Bits())};
  });
}

// The addend's bits overlap the product's, from 110 places below to 60 above,
// at every size: carries, borrows and partial cancellation.
TEST_F(FusedMultiplyAdd, AddendOverlappingTheProduct) {
  ExpectInstructionOn([this] {
    const int ea = Between(0, 2046);
    const int eb = Between(0, 2046);
    return Triple{WithField(ea), WithField(eb), WithField(ea + eb - 1023 + Between(-110, 60))};
  });
}

// c cancels the product's rounded value exactly, or to within a few units of
// its last place: the result is the product's rounding error, at any scale.
TEST_F(FusedMultiplyAdd, CancellationOfTheLeadingBits) {
  ExpectInstructionOn([this] {
    const int ea = Between(0, 2046);
    const double a = WithField(ea);
    const double b = WithField(Between(std::max(0, 1023 - ea - 60), std::min(2046, 3069 - ea)));
    double c = -(a * b);
    for (int steps = Between(-3, 3); steps != 0; steps += steps > 0 ? -1 : 1) {
      c = std::nextafter(c, steps > 0 ? kInf : -kInf);
    }
    return Triple{a, b, std::isfinite(c) ? c : std::nextafter(c, 0.0)};
  });
}

// Odd 27-bit significands multiply to 53 or 54 bits: a 54-bit product lies
// exactly halfway between two doubles, and adding whole units of its last
// place keeps it there. Below 2^-1022 any odd multiple of 2^-1075 is a tie.
TEST_F(FusedMultiplyAdd, ExactTies) {
  ExpectInstructionOn([this] {
    const int shift = Between(-1100, 950);
    const double a = std::ldexp(OddOfBits(27), shift / 2);
    const double b = std::ldexp(OddOfBits(27), shift - shift / 2);
    const double c = std::ldexp(Sign() * Between(0, 1 << 20), shift + Between(1, 3));
    return Triple{a, b, c};
  });
  ExpectInstructionOn([this] {
    const int ea = Between(-1000, -100);
    const double a = std::ldexp(OddOfBits(Between(1, 26)), ea);
    const double b = std::ldexp(OddOfBits(Between(1, 26)), -1075 - ea);
    const double c = std::ldexp(Sign() * Between(0, 1 << 20), -1074);
    return Triple{a, b, c};
  });
}

// Bits far below the result's last place, which the sum keeps only as
// sticky bits, decide between a tie and the rounding away from it.
TEST_F(FusedMultiplyAdd, FarBitsDecideTheRounding) {
  // A 54-bit tie as above, nudged by an addend 1 to 200 places below its last bit.
  ExpectInstructionOn([this] {
    const int shift = Between(-900, 900);
    const double a = std::ldexp(OddOfBits(27), shift / 2);
    const double b = std::ldexp(OddOfBits(27), shift - shift / 2);
    const int bits = Between(1, 53);
    return Triple{a, b, std::ldexp(OddOfBits(bits), shift - Between(1, 200) - bits)};
  });
  // About half a unit of the addend's last place, from a product whose other
  // bits lie up to 104 places further down: (1 ± 2^-j)(1 ± 2^-k).
  ExpectInstructionOn([this] {
    const double c = WithField(Between(1, 2046));
    const int half_unit = std::ilogb(c) - 53;
    const auto factor = [this] { return 1.0 + Sign() * std::ldexp(1.0, -Between(1, 52)); };
    const double a = Sign() * std::ldexp(factor(), half_unit / 2);
    const double b = std::ldexp(factor(), half_unit - half_unit / 2 + Between(-1, 0));
    return Triple{a, b, c};
  });
}

// Few significant bits and nearby exponents: results that are exact, ties and
// one unit beside a tie, all densely.
TEST_F(FusedMultiplyAdd, ShortSignificands) {
  ExpectInstructionOn([this] {
    const int scale = Between(-1130, 1000);
    const double a = std::ldexp(OddOfBits(Between(1, 40)), scale / 2 + Between(-8, 8));
    const double b = std::ldexp(OddOfBits(Between(1, 40)), scale - scale / 2 + Between(-8, 8));
    const double c = std::ldexp(OddOfBits(Between(1, 53)), scale + Between(-20, 40));
    return Triple{a, b, c};
  });
}

// Products from 2^-1090 to 2^-1000 with subnormal or small addends: results
// on both sides of the smallest normal, rounding up into it, or down to zero.
TEST_F(FusedMultiplyAdd, SubnormalResults) {
  ExpectInstructionOn([this] {
    const int ea = Between(1, 1020);
    return Triple{WithField(ea), WithField(Between(-1090, -1000) + 2046 - ea),
                  WithField(Between(0, 30))};
  });
}

// Products from 2^1000 to 2^1060 with addends as large: results on both sides
// of the largest double, brought back from beyond it by the addend.
TEST_F(FusedMultiplyAdd, ResultsNearOverflow) {
  ExpectInstructionOn([this] {
    const int ea = Between(1023, 2046);
    return Triple{WithField(ea), WithField(Between(1000, 1060) + 2046 - ea),
                  WithField(Between(2020, 2046))};
  });
}

}  // namespace
}  // namespace korvan
