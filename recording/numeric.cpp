#include "recording/numeric.hpp"

#include <cmath>

#include "recording/gnu_exp.hpp"

namespace korvan::numeric {

std::int32_t Truncate(Extended x) {
  // Compare in extended precision: both bounds are exact there.
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return 0;
  return static_cast<std::int32_t>(x);
}

double PowerOfTen(Extended y) {
  const double x = Double(y * static_cast<Extended>(kLn10));
#ifdef _WIN32
  // The C runtime's exp rounds some results to the other neighbour: the
  // Windows build computes exactly what the Linux build gets from its library.
  return GnuExp(x);
#else
  return std::exp(x);
#endif
}

}  // namespace korvan::numeric
