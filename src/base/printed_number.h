#pragma once
// The program's one number writer: numbers in fixed decimals and in printf's
// %g form, appended to a text that the caller owns, rounded once from the
// double's exact value (every double is a finite decimal) to nearest with
// ties to even, so 0.25 to one decimal is 0.2 and 1965.215 (which is
// 1965.21499999...) to two is 1965.21. No C library printf: its machinery is
// most of the C library in the web page's module. Integer arithmetic only,
// so the digits are the same on every machine: a value whose units of the
// last decimal fit 64 bits takes a few integer steps; any other, the exact
// decimal expansion.
#include <string>

namespace dualreflex {

/// Whether a number that shows as zero keeps a negative value's minus sign
/// (printf's "-0.00" for -0.001) or drops it ("0.00", as the outputs want).
enum class ZeroSign { kept, dropped };

/// Appends `value` with `decimals` digits after the point (none and no point
/// for 0; a negative count is printf's default, 6): "-1.25", every digit of a
/// large value; "inf", "-inf", "nan" or "-nan" as the sign bit says for a
/// value that is not finite.
void appendFixed(std::string& text, double value, int decimals, ZeroSign zero = ZeroSign::dropped);

/// The most characters that writeFixed writes: a sign, 20 digits, a point
/// and 27 decimals.
inline constexpr int kMostFixedChars = 49;

/// appendFixed into a buffer with room for kMostFixedChars at `out`, for a
/// finite value with up to 27 decimals whose units of the last one fit 64
/// bits (every value below 1.8e19 / 10^decimals): the end of the text
/// written (the bytes after it, within the room, may have been written
/// over). Nothing written and nullptr for any other value, which
/// appendFixed writes by the exact expansion.
char* writeFixed(char* out, double value, int decimals, ZeroSign zero = ZeroSign::dropped);

/// Appends printf's "%.*g" of `value` with `precision` significant digits (0
/// counts as 1, a negative count is 6): "1.5e-05" below 1e-4 and from
/// 10^precision on; trailing zeros and a bare point dropped.
void appendGeneral(std::string& text, double value, int precision,
                   ZeroSign zero = ZeroSign::dropped);

/// appendFixed by the exact decimal expansion alone, whatever the value: the
/// path that the integer one must agree with.
void appendFixedByExpansion(std::string& text, double value, int decimals,
                            ZeroSign zero = ZeroSign::dropped);

/// printf's "%.*g": appendGeneral keeping the sign of zero ("-0").
std::string printedG(double value, int precision);

/// printf's "%.*f": appendFixed keeping the sign of zero ("-0.00").
std::string printedF(double value, int decimals);

/// Whether fixedText writes x's digits (0 to 6 decimals): whether x scaled
/// to units of its last decimal is finite.
bool fitsFixed(double x, int decimals);

/// The decimals to write x >= 0 with: `decimals` (1 or more), or more
/// where x lies below 10^(1 - decimals), so that it keeps two significant
/// digits (0.0012, not 0.00); at most 22. Counted by exact powers of ten,
/// the same on every machine.
int decimalsKeepingTwoDigits(double x, int decimals);

/// x with `decimals` (0 to 6) digits after the point, never "-0.00"; "null"
/// for a value that fitsFixed refuses.
std::string fixedText(double x, int decimals);

/// fixedText's x, but a positive x that it writes as nothing but zeros with
/// as many more decimals as show two digits of it (0.00010, not 0.00), and
/// past the most decimals in general form (1e-31).
std::string fixedShowingDigits(double x, int decimals);

/// The exact magnitude of a finite double (its sign left out) in decimal:
/// digits x 10^exponent. The digits have no leading zero ("0" for zero);
/// exponent <= 0, and 0 for every whole number, whose digits are then all of
/// the number's own.
struct ExactDecimal {
  std::string digits;
  int exponent = 0;
};
ExactDecimal exactDecimal(double magnitude);

/// printf's "%0*X" (or with `upperCase` false "%0*x") of `value`: hex digits,
/// at least `width` (up to 16) of them with leading zeros.
std::string printedHex(unsigned value, int width, bool upperCase);

}  // namespace dualreflex
