#include "recording/numeric.hpp"

#include "recording/gnu_exp.hpp"

namespace korvan::numeric {

std::int32_t Truncate(Extended x) {
  // Compare in extended precision: both bounds are exact there.
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return 0;
  return static_cast<std::int32_t>(x);
}

double PowerOfTen(Extended y) {
  // Not the C library's exp: its last bit may depend on the processor and
  // the platform, and the CSV must not.
  return GnuExp(Double(y * static_cast<Extended>(kLn10)));
}

}  // namespace korvan::numeric
