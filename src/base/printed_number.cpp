#include "base/printed_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/bit_cast.h"

// Written for size as much as for clarity: the web page's module is a
// download, and every std::string temporary is code there.

namespace dualreflex {

namespace {

constexpr std::uint32_t kLimb = 1000000000;  // each limb holds 9 decimal digits
// 5^13 and 2^31: a limb times either, plus a carry, fits 64 bits.
constexpr int kMostFives = 13;
constexpr int kMostTwos = 31;
// The most digits: an odd significand below 2^53 times 5^1074 has 767.
constexpr int kMostLimbs = 86;

// `count` limbs (base 10^9, lowest first) times `factor`; the new count.
int multiply(std::uint32_t* limbs, int count, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
    limbs[i] = static_cast<std::uint32_t>(product % kLimb);
    carry = product / kLimb;
  }
  for (; carry != 0; carry /= kLimb) limbs[count++] = static_cast<std::uint32_t>(carry % kLimb);
  return count;
}

// d cut to its first `keep` digits (none when keep <= 0), rounded to nearest
// by the rest, ties to even: "19996" x 10^-4 kept 3 is "2" x 10^0.
void roundTo(ExactDecimal& d, int keep) {
  const int size = static_cast<int>(d.digits.size());
  if (keep >= size) return;
  bool up = false;
  if (keep >= 0) {
    const char first = d.digits[static_cast<std::size_t>(keep)];
    const bool odd =
        keep > 0 && d.digits[static_cast<std::size_t>(keep) - 1] % 2 == 1;  // '1' is odd
    const bool beyondHalf =
        d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
    up = first > '5' || (first == '5' && (odd || beyondHalf));
  }
  keep = std::max(keep, 0);
  d.exponent += size - keep;
  d.digits.resize(static_cast<std::size_t>(keep));
  if (!up) return;
  for (; !d.digits.empty() && d.digits.back() == '9'; ++d.exponent) d.digits.pop_back();
  if (d.digits.empty()) {
    d.digits = "1";
  } else {
    ++d.digits.back();
  }
}

// The text's minus sign, and the whole text of a value that is not finite:
// whether that is all.
bool startText(std::string& text, double value) {
  if (std::signbit(value)) text = "-";
  if (std::isfinite(value)) return false;
  text += std::isnan(value) ? "nan" : "inf";
  return true;
}

// A fraction's trailing zeros go, and then a bare point (%g without #).
void dropTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
}

}  // namespace

ExactDecimal exactDecimal(double magnitude) {
  constexpr int kFractionBits = 52;
  const auto bits = bitCast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> kFractionBits & 0x7FF);
  std::uint64_t significand = bits & ((std::uint64_t{1} << kFractionBits) - 1);
  int exponent = 1 - 1023 - kFractionBits;  // magnitude = significand x 2^exponent
  if (biased != 0) {
    significand |= std::uint64_t{1} << kFractionBits;
    exponent = biased - 1023 - kFractionBits;
  }
  // An odd significand: m x 2^-k = m x 5^k / 10^k then has no trailing zero.
  if (significand == 0) exponent = 0;
  for (; significand != 0 && significand % 2 == 0; significand /= 2) ++exponent;
  std::uint32_t limbs[kMostLimbs];
  int count = 0;
  do {
    limbs[count++] = static_cast<std::uint32_t>(significand % kLimb);
    significand /= kLimb;
  } while (significand != 0);
  for (int rest = exponent; rest != 0;) {
    const int step = rest > 0 ? std::min(rest, kMostTwos) : std::max(rest, -kMostFives);
    std::uint32_t factor = 1;
    for (int k = std::abs(step); k > 0; --k) factor *= rest > 0 ? 2 : 5;
    count = multiply(limbs, count, factor);
    rest -= step;
  }
  char text[kMostLimbs * 9];
  char* end = text;
  for (int i = count; i-- > 0; end += 9) {
    for (int k = 8; k >= 0; --k, limbs[i] /= 10) end[k] = static_cast<char>('0' + limbs[i] % 10);
  }
  char* first = text;
  while (first + 1 < end && *first == '0') ++first;
  return {std::string(first, end), std::min(exponent, 0)};
}

std::string printedG(double value, int precision) {
  std::string text;
  if (startText(text, value)) return text;
  // A negative precision is printf's missing one.
  const int p = precision < 0 ? 6 : std::max(precision, 1);
  ExactDecimal d = exactDecimal(value);
  roundTo(d, p);
  const int x = static_cast<int>(d.digits.size()) - 1 + d.exponent;  // d.ddd x 10^x
  std::string& digits = d.digits;
  digits.resize(static_cast<std::size_t>(p), '0');
  const bool exponentForm = x < -4 || x >= p;
  if (exponentForm || x >= 0) {
    digits.insert(exponentForm ? 1 : static_cast<std::size_t>(x) + 1, 1, '.');
  } else {
    digits.insert(0, static_cast<std::size_t>(1 - x), '0');  // 0.000ddd
    digits[1] = '.';
  }
  dropTrailingZeros(digits);
  text += digits;
  if (exponentForm) {
    text += x < 0 ? "e-" : "e+";
    const int power = std::abs(x);
    if (power >= 100) text += static_cast<char>('0' + power / 100);
    text += static_cast<char>('0' + power / 10 % 10);
    text += static_cast<char>('0' + power % 10);
  }
  return text;
}

std::string printedF(double value, int decimals) {
  std::string text;
  if (startText(text, value)) return text;
  const int count = decimals < 0 ? 6 : decimals;
  ExactDecimal d = exactDecimal(value);
  roundTo(d, static_cast<int>(d.digits.size()) + d.exponent + count);
  // Whole units of the last decimal, with at least one digit before the point.
  std::string& units = d.digits;
  if (!units.empty()) units.append(static_cast<std::size_t>(d.exponent + count), '0');
  if (units.size() <= static_cast<std::size_t>(count))
    units.insert(0, static_cast<std::size_t>(count) + 1 - units.size(), '0');
  if (count > 0) units.insert(units.size() - static_cast<std::size_t>(count), 1, '.');
  return text + units;
}

std::string printedHex(unsigned value, int width, bool upperCase) {
  const char* const digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[16];
  char* first = text + sizeof text;
  do {
    *--first = digits[value % 16];
    value /= 16;
  } while (value != 0);
  while (first > text + sizeof text - std::min(width, 16)) *--first = '0';
  return std::string(first, text + sizeof text);
}

}  // namespace dualreflex
