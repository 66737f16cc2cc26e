#include "base/printed_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/bit_cast.h"

namespace dualreflex {

namespace {

constexpr std::uint32_t kLimb = 1000000000;  // each limb holds 9 decimal digits
constexpr int kMostFives = 13;  // 5^13 and 2^31: a limb times either, plus a carry, fits 64 bits
constexpr int kMostTwos = 31;

// limbs (base 10^9, lowest first) times `factor`.
void multiply(std::vector<std::uint32_t>& limbs, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimb);
    carry = product / kLimb;
  }
  for (; carry != 0; carry /= kLimb) limbs.push_back(static_cast<std::uint32_t>(carry % kLimb));
}

// The first `keep` of a whole number's digits (0 <= keep <= digits.size()),
// rounded to nearest by the rest, ties to even; a carry out of the first
// digit puts a 1 in front ("9996" kept 3 gives "100", "0005" kept 0 gives "").
std::string rounded(const std::string& digits, std::size_t keep) {
  std::string kept = digits.substr(0, keep);
  if (keep == digits.size()) return kept;
  const char first = digits[keep];
  const bool beyondHalf = digits.find_first_not_of('0', keep + 1) != std::string::npos;
  const bool odd = keep > 0 && (kept.back() - '0') % 2 == 1;
  if (!(first > '5' || (first == '5' && (beyondHalf || odd)))) return kept;
  std::size_t i = keep;
  while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
  if (i == 0) {
    kept.insert(kept.begin(), '1');
  } else {
    ++kept[i - 1];
  }
  return kept;
}

// A fraction's trailing zeros go, and then a bare point (%g without #).
void dropTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
}

// The sign and the words of a value that is not finite, as printf writes them.
std::string signOf(double value) { return std::signbit(value) ? "-" : ""; }
std::string notFinite(double value) { return signOf(value) + (std::isnan(value) ? "nan" : "inf"); }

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
  if (significand == 0) return {"0", 0};
  // An odd significand: m x 2^-k = m x 5^k / 10^k then has no trailing zero.
  for (; significand % 2 == 0; significand /= 2) ++exponent;
  std::vector<std::uint32_t> limbs;
  for (; significand != 0; significand /= kLimb)
    limbs.push_back(static_cast<std::uint32_t>(significand % kLimb));
  for (int twos = exponent; twos > 0; twos -= kMostTwos)
    multiply(limbs, std::uint32_t{1} << std::min(twos, kMostTwos));
  for (int fives = -exponent; fives > 0; fives -= kMostFives) {
    std::uint32_t factor = 1;
    for (int k = std::min(fives, kMostFives); k > 0; --k) factor *= 5;
    multiply(limbs, factor);
  }
  ExactDecimal d;
  d.exponent = std::min(exponent, 0);
  d.digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    char limb[9];
    for (int k = 8; k >= 0; --k, limbs[i] /= 10) limb[k] = static_cast<char>('0' + limbs[i] % 10);
    d.digits.append(limb, sizeof limb);
  }
  return d;
}

std::string printedG(double value, int precision) {
  if (!std::isfinite(value)) return notFinite(value);
  // A negative precision is printf's missing one.
  const auto p = static_cast<std::size_t>(precision < 0 ? 6 : std::max(precision, 1));
  const ExactDecimal exact = exactDecimal(value);
  // The value is d.ddd (p digits) x 10^x.
  std::string digits = exact.digits;
  int x = 0;
  if (digits != "0") {
    x = static_cast<int>(digits.size()) - 1 + exact.exponent;
    const std::size_t keep = std::min(p, digits.size());
    digits = rounded(digits, keep);
    if (digits.size() > keep) {  // 9.9996 to 10.00
      digits.pop_back();
      ++x;
    }
  }
  digits.resize(p, '0');
  std::string text;
  if (x < -4 || x >= static_cast<int>(p)) {
    text = digits.substr(0, 1) + "." + digits.substr(1);
    dropTrailingZeros(text);
    const std::string power = std::to_string(std::abs(x));
    text += (x < 0 ? "e-" : "e+") + std::string(power.size() < 2 ? 1 : 0, '0') + power;
  } else {
    if (x >= 0) {
      text = digits.substr(0, static_cast<std::size_t>(x) + 1) + "." +
             digits.substr(static_cast<std::size_t>(x) + 1);
    } else {
      text = "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + digits;
    }
    dropTrailingZeros(text);
  }
  return signOf(value) + text;
}

std::string printedF(double value, int decimals) {
  if (!std::isfinite(value)) return notFinite(value);
  const auto count = static_cast<std::size_t>(decimals < 0 ? 6 : decimals);
  const ExactDecimal exact = exactDecimal(value);
  // The value in units of the last decimal, rounded to a whole number of them.
  const int shift = exact.exponent + static_cast<int>(count);
  std::string units;
  if (shift >= 0) {
    units = exact.digits + std::string(static_cast<std::size_t>(shift), '0');
  } else if (const int keep = static_cast<int>(exact.digits.size()) + shift; keep >= 0) {
    units = rounded(exact.digits, static_cast<std::size_t>(keep));
  }
  if (units.size() <= count) units.insert(0, count + 1 - units.size(), '0');
  if (count > 0) units.insert(units.size() - count, ".");
  return signOf(value) + units;
}

std::string printedHex(unsigned value, int width, bool upperCase) {
  const char* const digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  if (width > 0 && text.size() < static_cast<std::size_t>(width))
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

}  // namespace dualreflex
