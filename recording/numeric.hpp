// The number rules of the conversions: extended-precision intermediates (the
// 80-bit x87 long double), single-precision stores, truncation toward zero.
#pragma once

#include <cstdint>
#include <limits>

namespace korvan::numeric {

using Extended = long double;
// The size alone would also let through the 113-digit long double of aarch64,
// ppc64le and s390x (or -mlong-double-128), which rounds to other digits.
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the conversions need the 64-bit significand of the x87 80-bit long double");

// ln 10 to twelve decimals, as a double constant.
inline constexpr double kLn10 = 2.302585092994;

// A store into a single-precision variable: round to nearest.
inline float Single(Extended x) {
  return static_cast<float>(x);
}
// A store into a double-precision variable: round to nearest.
inline double Double(Extended x) {
  return static_cast<double>(x);
}

// Truncation toward zero to a 32-bit integer. NaN, infinities and values outside
// the 32-bit range give 0 instead of undefined behaviour.
std::int32_t Truncate(Extended x);

// Truncation toward zero keeping the low 16 bits as a signed number.
inline std::int16_t TruncateLow16(Extended x) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::uint32_t>(Truncate(x))));
}

// 10 to the power y, computed as exp(y × ln 10) with the product rounded to
// double as the argument of exp, GnuExp's (gnu_exp.hpp): the same double on
// every x86-64 processor, on Linux and on Windows.
double PowerOfTen(Extended y);

// Sets the x87 unit of the calling thread to round to the 64-bit significand
// that Extended needs. Linux starts every thread so; Windows starts a thread
// at 53 bits (its x64 convention), and only mingw-w64's own start-up and
// threads (std::thread) set 64: a thread another library starts, such as a
// QThread on Windows, calls this before it converts anything.
void UseExtendedPrecisionOnThisThread();

}  // namespace korvan::numeric
