// e to the power x as the GNU C library's exp gives it on a processor with FMA
// (and AVX2), to the last bit, on every x86-64 processor and on every platform:
// the library itself takes other roundings on processors without FMA, and the
// Windows C runtime's exp rounds about one result in 1200 to the other
// neighbouring double.
#pragma once

namespace korvan::numeric {

// The library's method: x = k ln2/128 + r; 2^(k/128) from a table of 128
// entries, exp(r) from a polynomial of degree 5, with the rounding steps the
// library takes for results near overflow and in the subnormal range. Its
// multiply-adds are fused: by the processor's FMA instruction where it has
// one, elsewhere by FusedMultiplyAdd (gnu_exp_fma.hpp), which rounds alike.
double GnuExp(double x);

// The two ways to the same bits, for tests: the first only where
// HasFmaInstruction().
double GnuExpHardwareFma(double x);
double GnuExpSoftwareFma(double x);
bool HasFmaInstruction();

}  // namespace korvan::numeric
