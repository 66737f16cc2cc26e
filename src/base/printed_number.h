#pragma once
// Numbers written as C's printf writes them with %.*g, %.*f and %0*X, but
// without the C library's printf: its machinery is most of the C library in
// the web page's module, which only needs these few conversions. The digits
// come of the double's exact value (every double is a finite decimal), so
// they are the same on every machine, as glibc's and musl's are.
#include <string>

namespace dualreflex {

/// The exact magnitude of a finite double (its sign left out) in decimal:
/// digits x 10^exponent. The digits have no leading zero ("0" for zero);
/// exponent <= 0, and 0 for every whole number, whose digits are then all of
/// the number's own.
struct ExactDecimal {
  std::string digits;
  int exponent = 0;
};
ExactDecimal exactDecimal(double magnitude);

/// printf's "%.*g" of `value` with `precision` significant digits (0 counts
/// as 1): rounded to nearest from the exact value, ties to even; "1.5e-05"
/// below 1e-4 and from 10^precision on; trailing zeros and a bare point
/// dropped; "-0", "inf", "-inf", "nan" and "-nan" as the sign bit says.
std::string printedG(double value, int precision);

/// printf's "%.*f" of `value` with `decimals` digits after the point (none
/// and no point for 0), rounded as printedG does: "-0.00" for -0.001.
std::string printedF(double value, int decimals);

/// printf's "%0*X" (or with `upperCase` false "%0*x") of `value`: hex digits,
/// at least `width` (up to 16) of them with leading zeros.
std::string printedHex(unsigned value, int width, bool upperCase);

}  // namespace dualreflex
