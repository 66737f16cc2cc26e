#pragma once
// Logarithms, angles and powers made of +, -, x, / and sqrt only. IEEE 754
// defines those five to be correctly rounded, so they give the same bits on
// x86-64, aarch64 and WebAssembly; the libms' log10, atan2, exp2 and pow
// (glibc, musl) do not, and neither a response's digits nor a chart's dots
// may depend on the machine. Each function is good to a few units in the
// last place (the tests hold them to that against long double), far beyond
// the 0.01 dB and 0.1 degree that the outputs keep. Exact steps only
// besides: frexp, ldexp, ilogb, floor, copysign. Built, as everything is,
// with -ffp-contract=off, so that no compiler fuses a multiply and an add.

namespace dualreflex {

/// The natural logarithm; -inf at 0, NaN below 0 or for NaN, +inf at +inf.
double portableLn(double x);

/// The decimal logarithm: the decade k of x's binary exponent exactly plus
/// the logarithm of x / 10^k (within 10^-0.66 to 10^0.66, never rounded).
/// Exact at 10^k (as decimalPower gives it, and the nearest double to it);
/// elsewhere within 4.1 units in the last place (the most near 1, where the
/// series alone gives the result) and correctly rounded for 99 % of all
/// doubles; -inf at 0, NaN below 0 or for NaN, +inf at +inf.
double portableLog10(double x);

/// 2^x; exact at integer x (within the double range).
double portableExp2(double x);

/// 10^k, exact for |k| <= 22 (1 / 10^-k correctly rounded below 0) and the
/// same on every machine beyond; 0 and inf past the double range.
double decimalPower(int k);

/// The largest k with 10^k <= x as decimalPower gives it (x > 0 and finite;
/// 0 otherwise), within -308 .. 308.
int decadeOf(double x);

/// The angle of the point (x, y) in radians, in [-pi, pi], with the C
/// library's signs for zeros and infinities; NaN for NaN.
double portableAtan2(double y, double x);

/// The angle of (x, y) in degrees, in (-180, 180]: a half turn is +180.
double portableAngleDegrees(double y, double x);

}  // namespace dualreflex
