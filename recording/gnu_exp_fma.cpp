#include "recording/gnu_exp_fma.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korvan::numeric {

namespace {

// (__extension__: the 128-bit integer is GCC's and clang's, not ISO C++.)
__extension__ typedef unsigned __int128 Wide;

constexpr int kFractionBits = 52;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
// The exponent of the last place of the subnormals, 2^-1074.
constexpr int kLeastExponent = -1074;
// Every operand is held with its leading bit here: bit 127 takes the carry of a sum.
constexpr int kLeadingBit = 126;

// A finite nonzero magnitude: significand × 2^exponent.
struct Magnitude {
  Wide significand;
  int exponent;
};

int TopBit(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 127 - std::countl_zero(high);
  return 63 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// The same magnitude with its leading bit moved to kLeadingBit.
Magnitude Normalized(Magnitude m) {
  const int shift = kLeadingBit - TopBit(m.significand);
  return {m.significand << shift, m.exponent - shift};
}

// A finite nonzero double's magnitude, its significand below 2^53.
Magnitude Unpack(std::uint64_t bits) {
  const auto field = static_cast<int>((bits >> kFractionBits) & 0x7FF);
  const std::uint64_t fraction = bits & kFractionMask;
  if (field == 0) return {fraction, kLeastExponent};
  return {fraction | (std::uint64_t{1} << kFractionBits), field - 1075};
}

// x / 2^n, with the bits shifted out ORed into the lowest one: the sum keeps
// whether anything was lost below, which is all its rounding needs.
Wide ShiftRightSticky(Wide x, int n) {
  if (n == 0) return x;
  if (n >= 128) return x != 0 ? 1 : 0;
  return (x >> n) | ((x << (128 - n)) != 0 ? 1 : 0);
}

// significand × 2^exponent (significand nonzero) rounded to the nearest double.
double Round(Wide significand, int exponent, bool negative) {
  const std::uint64_t sign = negative ? kSignBit : 0;
  const int top = exponent + TopBit(significand);
  if (top > 1023) return std::bit_cast<double>(sign | 0x7FF0000000000000U);
  // The exponent of the result's last place: 52 below its leading bit, never
  // below the subnormals'.
  const int last = std::max(top - kFractionBits, kLeastExponent);
  const int dropped = last - exponent;
  std::uint64_t kept = 0;
  if (dropped <= 0) {
    kept = static_cast<std::uint64_t>(significand << -dropped);  // exact
  } else if (dropped <= 128) {
    const Wide half = Wide{1} << (dropped - 1);
    const Wide high = dropped == 128 ? 0 : significand >> dropped;
    const Wide rest = dropped == 128 ? significand : significand & ((Wide{1} << dropped) - 1);
    kept = static_cast<std::uint64_t>(high);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  }  // else: less than half the least subnormal, kept = 0
  // kept holds the leading bit of a normal result, so it adds one to the
  // exponent field; a carry out of the significand moves on to the next
  // binade, from the subnormals to the smallest normal, and from the largest
  // double exactly to infinity's bits.
  return std::bit_cast<double>(
      sign | ((static_cast<std::uint64_t>(last - kLeastExponent) << kFractionBits) + kept));
}

}  // namespace

double FusedMultiplyAdd(double a, double b, double c) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a * b + c;  // the product's inf or NaN
  if (!std::isfinite(c)) return c + c;                           // c's inf, NaN quieted
  if (a == 0 || b == 0) return a * b + c;  // an exact zero product: the sum's signed zero

  const auto a_bits = std::bit_cast<std::uint64_t>(a);
  const auto b_bits = std::bit_cast<std::uint64_t>(b);
  const auto c_bits = std::bit_cast<std::uint64_t>(c);
  // The exact product: 53 × 53 bits fit in 106.
  const Magnitude ma = Unpack(a_bits);
  const Magnitude mb = Unpack(b_bits);
  const Magnitude product =
      Normalized({static_cast<Wide>(static_cast<std::uint64_t>(ma.significand)) *
                      static_cast<std::uint64_t>(mb.significand),
                  ma.exponent + mb.exponent});
  const bool product_negative = ((a_bits ^ b_bits) & kSignBit) != 0;
  if (c == 0) return Round(product.significand, product.exponent, product_negative);

  const Magnitude addend = Normalized(Unpack(c_bits));
  const bool addend_negative = (c_bits & kSignBit) != 0;
  const bool product_larger = product.exponent != addend.exponent
                                  ? product.exponent > addend.exponent
                                  : product.significand >= addend.significand;
  const Magnitude& large = product_larger ? product : addend;
  const Magnitude& small = product_larger ? addend : product;
  const bool negative = product_larger ? product_negative : addend_negative;
  // Shifted by 2 or more, the smaller loses bits only far below the last place
  // of a sum that keeps at least 125 bits; shifted by 0 or 1 it loses none
  // (both have at least 21 trailing zero bits), so a cancellation is exact.
  const Wide aligned = ShiftRightSticky(small.significand, large.exponent - small.exponent);
  if (product_negative == addend_negative) {
    return Round(large.significand + aligned, large.exponent, negative);
  }
  const Wide difference = large.significand - aligned;
  if (difference == 0) return 0.0;  // exact cancellation: +0 when rounding to nearest
  return Round(difference, large.exponent, negative);
}

}  // namespace korvan::numeric
