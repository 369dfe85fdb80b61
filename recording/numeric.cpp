#include "recording/numeric.hpp"

#include "recording/gnu_exp.hpp"

namespace korvan::numeric {

std::int32_t Truncate(Extended x) {
  // Compare in extended precision: both bounds are exact there.
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return 0;
  return static_cast<std::int32_t>(x);
}

void UseExtendedPrecisionOnThisThread() {
  // The precision control, bits 8 and 9 of the control word: 11 for 64 bits.
  constexpr std::uint16_t kPrecision64 = 0x0300;
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>(control | kPrecision64);
  asm volatile("fldcw %0" : : "m"(control));
}

double PowerOfTen(Extended y) {
  // Not the C library's exp: its last bit may depend on the processor and
  // the platform, and the CSV must not.
  return GnuExp(Double(y * static_cast<Extended>(kLn10)));
}

}  // namespace korvan::numeric
