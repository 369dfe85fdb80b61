// e to the power x as the GNU C library's exp gives it, to the last bit, on any
// platform. The Windows build uses it in place of its C runtime's exp, which
// rounds about one result in 1200 to the other neighbouring double.
#pragma once

namespace korvan::numeric {

// The library's method: x = k ln2/128 + r; 2^(k/128) from a table of 128
// entries, exp(r) from a polynomial of degree 5, with the rounding steps the
// library takes for results near overflow and in the subnormal range. Like the
// library it uses fused multiply-adds where the processor has FMA and AVX2 and
// plain ones elsewhere, for the two round a few results differently.
double GnuExp(double x);

// The same with the choice of the processor's path made by the caller (for
// tests, which compare both with the library).
double GnuExpPlain(double x);
double GnuExpFused(double x);
bool GnuExpUsesFused();

}  // namespace korvan::numeric
