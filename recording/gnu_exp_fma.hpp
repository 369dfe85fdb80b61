// The fused multiply-add of GnuExp for processors without the FMA instruction:
// a × b + c rounded once, computed with integers, so that GnuExp gives the
// same bits on every x86-64 processor. The C runtimes' fma cannot stand in:
// not every one rounds once.
#pragma once

namespace korvan::numeric {

// a × b + c exact, rounded to the nearest double, ties to even: the bits the
// FMA instruction gives for every input, subnormal and overflowing results
// included (for NaN inputs some quiet NaN).
double FusedMultiplyAdd(double a, double b, double c);

}  // namespace korvan::numeric
