#pragma once
// Logarithms, angles and powers of two made of +, -, x, / and sqrt only.
// IEEE 754 defines those five to be correctly rounded, so they give the same
// bits on x86-64, aarch64 and WebAssembly; the libms' log10, atan2 and exp2
// (glibc, musl) do not, and the response's digits must not depend on the
// machine. Each function is good to about 1e-15 relative (the tests hold them
// to 1e-13 against the C library), far beyond the 0.01 dB and 0.1 degree that
// the outputs keep. Exact steps only besides: frexp, ldexp, floor, copysign.

namespace dualreflex::acoustics {

/// The natural logarithm; -inf at 0, NaN below 0 or for NaN, +inf at +inf.
double portableLn(double x);

/// The decimal logarithm, portableLn(x) / ln 10.
double portableLog10(double x);

/// 2^x; exact at integer x (within the double range).
double portableExp2(double x);

/// The angle of the point (x, y) in radians, in [-pi, pi], with the C
/// library's signs for zeros and infinities; NaN for NaN.
double portableAtan2(double y, double x);

/// The angle of (x, y) in degrees, in (-180, 180]: a half turn is +180.
double portableAngleDegrees(double y, double x);

}  // namespace dualreflex::acoustics
