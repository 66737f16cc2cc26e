#include "base/printed_number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/bit_cast.h"
#include "base/powers_of_ten.h"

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
    d.digits.push_back('1');
  } else {
    ++d.digits.back();
  }
}

// The text's minus sign, and the whole text of a value that is not finite:
// whether that is all.
bool startText(std::string& text, double value, bool zeroShown) {
  if (std::signbit(value) && (zeroShown || !std::isfinite(value))) text += '-';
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

// The digit pairs 00 to 99.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes n's decimal digits to end just before `end`; the first of them.
char* digitsBefore(char* end, std::uint64_t n) {
  for (; n >= 100; n /= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[static_cast<std::size_t>(n % 100 * 2)], 2);
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[static_cast<std::size_t>(n * 2)], 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// A finite double's magnitude as odd x 2^exponent (0 x 2^0 for zero).
struct Binary {
  std::uint64_t odd;
  int exponent;
};

Binary binaryOf(double value) {
  constexpr int kFractionBits = 52;
  const auto bits = bitCast<std::uint64_t>(value);
  const int biased = static_cast<int>(bits >> kFractionBits & 0x7FF);
  std::uint64_t significand = bits & ((std::uint64_t{1} << kFractionBits) - 1);
  int exponent = 1 - 1023 - kFractionBits;
  if (biased != 0) {
    significand |= std::uint64_t{1} << kFractionBits;
    exponent = biased - 1023 - kFractionBits;
  }
  if (significand == 0) return {0, 0};
  const int zeros = std::countr_zero(significand);
  return {significand >> zeros, exponent + zeros};
}

// The most decimals the integer path takes: 5^27 < 2^63, so an odd
// significand times 5^decimals fits 128 bits.
constexpr int kMostIntegerDecimals = 27;

// The magnitude in units of its `decimals`-th decimal, rounded to nearest
// from the exact value, ties to even: whether the units fit 64 bits.
// magnitude x 10^d = odd x 5^d x 2^(exponent + d), a shift of an integer.
bool unitsOf(Binary b, int decimals, std::uint64_t& units) {
  if (b.odd == 0) {
    units = 0;
    return true;
  }
  const unsigned __int128 scaled =
      static_cast<unsigned __int128>(b.odd) * kPowersOfFive[static_cast<std::size_t>(decimals)];
  const int shift = b.exponent + decimals;
  if (shift >= 0) {
    if (shift >= 64 || (scaled >> (64 - shift)) != 0) return false;
    units = static_cast<std::uint64_t>(scaled << shift);
    return true;
  }
  const int right = -shift;
  if (right >= 128) {  // scaled < 2^116: below 2^-12 units
    units = 0;
    return true;
  }
  const unsigned __int128 whole = scaled >> right;
  if ((whole >> 64) != 0) return false;
  const unsigned __int128 rest = scaled - (whole << right);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (right - 1);
  units = static_cast<std::uint64_t>(whole);
  // Up from above the half, and from the half itself to even; without a
  // branch, as the digits below the last one are as good as random.
  const std::uint64_t up =
      static_cast<std::uint64_t>(rest > half) | (static_cast<std::uint64_t>(rest == half) & units);
  units += up & 1;
  return units != 0 || up == 0;
}

// 10^k for 0 <= k <= 19 as integers.
constexpr std::array<std::uint64_t, 20> kWholePowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// The count of n's decimal digits (1 for 0).
int digitCount(std::uint64_t n) {
  // log10 2 ~ 1233 / 4096: the count of a number of these bits, or one more.
  const std::uint64_t m = n | 1;  // as many digits
  const int estimate = (64 - std::countl_zero(m)) * 1233 >> 12;
  return estimate + (m >= kWholePowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// Writes the 8 digits of n < 10^8 at `out`, leading zeros and all: four
// pairs that do not wait on each other.
void eightDigits(char* out, std::uint32_t n) {
  const std::uint32_t high = n / 10000, low = n % 10000;
  std::memcpy(out, &kDigitPairs[high / 100 * 2], 2);
  std::memcpy(out + 2, &kDigitPairs[high % 100 * 2], 2);
  std::memcpy(out + 4, &kDigitPairs[low / 100 * 2], 2);
  std::memcpy(out + 6, &kDigitPairs[low % 100 * 2], 2);
}

// Writes units / 10^decimals at `out`, at least one digit before the point; the end.
char* writeUnits(char* out, std::uint64_t units, int decimals, bool minus) {
  *out = '-';  // kept or written over, without a branch on the sign
  out += minus ? 1 : 0;
  const int whole = std::max(digitCount(units) - decimals, 1);
  constexpr std::uint64_t kSixteenDigits = 10000000000000000;
  if (units < kSixteenDigits && decimals < 16) {
    // All 16 digits with leading zeros, then the whole part and the
    // decimals each copied as one block of 16 bytes (the buffer has room).
    char digits[32] = {};
    eightDigits(digits, static_cast<std::uint32_t>(units / 100000000));
    eightDigits(digits + 8, static_cast<std::uint32_t>(units % 100000000));
    std::memcpy(out, digits + 16 - decimals - whole, 16);
    out += whole;
    if (decimals == 0) return out;
    *out++ = '.';
    std::memcpy(out, digits + 16 - decimals, 16);
    return out + decimals;
  }
  char* const end = out + whole + (decimals > 0 ? decimals + 1 : 0);
  char* first = end;
  for (int i = 0; i < decimals; ++i, units /= 10) *--first = static_cast<char>('0' + units % 10);
  if (decimals > 0) *--first = '.';
  digitsBefore(first, units);
  return end;
}

}  // namespace

ExactDecimal exactDecimal(double magnitude) {
  const Binary b = binaryOf(magnitude);
  std::uint64_t significand = b.odd;
  // An odd significand: m x 2^-k = m x 5^k / 10^k then has no trailing zero.
  const int exponent = b.exponent;
  std::uint32_t limbs[kMostLimbs];
  int count = 0;
  do {
    limbs[count++] = static_cast<std::uint32_t>(significand % kLimb);
    significand /= kLimb;
  } while (significand != 0);
  for (int rest = exponent; rest != 0;) {
    const int step = rest > 0 ? std::min(rest, kMostTwos) : std::max(rest, -kMostFives);
    const auto factor =
        rest > 0 ? std::uint32_t{1} << step
                 : static_cast<std::uint32_t>(kPowersOfFive[static_cast<std::size_t>(-step)]);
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

void appendGeneral(std::string& text, double value, int precision, ZeroSign zero) {
  // Only zero itself shows as zero in this form.
  if (startText(text, value, zero == ZeroSign::kept || value != 0)) return;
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
}

char* writeFixed(char* out, double value, int decimals, ZeroSign zero) {
  const int count = decimals < 0 ? 6 : decimals;
  std::uint64_t units = 0;
  if (!std::isfinite(value) || count > kMostIntegerDecimals ||
      !unitsOf(binaryOf(value), count, units))
    return nullptr;
  return writeUnits(out, units, count,
                    std::signbit(value) && (units != 0 || zero == ZeroSign::kept));
}

void appendFixed(std::string& text, double value, int decimals, ZeroSign zero) {
  char buffer[kMostFixedChars];
  if (const char* end = writeFixed(buffer, value, decimals, zero)) {
    text.append(buffer, static_cast<std::size_t>(end - buffer));
    return;
  }
  // Beyond 64 bits of units: the exact expansion, rounded.
  appendFixedByExpansion(text, value, decimals, zero);
}

void appendFixedByExpansion(std::string& text, double value, int decimals, ZeroSign zero) {
  const int count = decimals < 0 ? 6 : decimals;
  ExactDecimal d;
  if (std::isfinite(value)) {
    d = exactDecimal(value);
    roundTo(d, static_cast<int>(d.digits.size()) + d.exponent + count);
  }
  const bool showsZero = d.digits.find_first_not_of('0') == std::string::npos;
  if (startText(text, value, zero == ZeroSign::kept || !showsZero)) return;
  // Whole units of the last decimal, with at least one digit before the point.
  std::string& units = d.digits;
  if (!units.empty()) units.append(static_cast<std::size_t>(d.exponent + count), '0');
  if (units.size() <= static_cast<std::size_t>(count))
    units.insert(0, static_cast<std::size_t>(count) + 1 - units.size(), '0');
  if (count > 0) units.insert(units.size() - static_cast<std::size_t>(count), 1, '.');
  text += units;
}

std::string printedG(double value, int precision) {
  std::string text;
  appendGeneral(text, value, precision, ZeroSign::kept);
  return text;
}

std::string printedF(double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals, ZeroSign::kept);
  return text;
}

bool fitsFixed(double x, int decimals) {
  return std::isfinite(x * kDoublePowersOfTen[static_cast<std::size_t>(decimals)]);
}

int decimalsKeepingTwoDigits(double x, int decimals) {
  // x < 10^(1 - decimals)
  while (decimals < kLargestExactDoublePower && x > 0 && x * kDoublePowersOfTen[decimals - 1] < 1)
    ++decimals;
  return decimals;
}

std::string fixedText(double x, int decimals) {
  if (!fitsFixed(x, decimals)) return "null";
  std::string text;
  appendFixed(text, x, decimals);
  return text;
}

std::string fixedShowingDigits(double x, int decimals) {
  std::string text = fixedText(x, decimals);
  if (!(x > 0) || text.find_first_not_of("0.") != std::string::npos) return text;
  for (++decimals; decimals <= kLargestExactDoublePower; ++decimals) {
    text = fixedText(x, decimals);
    const std::size_t first = text.find_first_not_of("0.");
    if (first != std::string::npos && text.size() - first >= 2) return text;
  }
  text.clear();
  appendGeneral(text, x, 2);
  return text;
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
