#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/extended.h"

namespace dualreflex {

namespace {

// log10 2 = 0.30102999566398119521..., nearest in the extended format.
constexpr Extended kLog10Of2 = extendedFromParts({0x3FFD, 0x9A209A84FBCFF799});
constexpr int kSignificantDigits = 16;

// The significant digits of a number, without leading zeros, and the power
// of ten of the last one: |value| ~ digits x 10^exponent.
struct DigitString {
  char digits[24];
  int count;
  int exponent;
};

DigitString digitsOf(std::uint64_t whole, int exponent) {
  DigitString d{};
  d.count =
      static_cast<int>(std::to_chars(d.digits, d.digits + sizeof d.digits, whole).ptr - d.digits);
  d.exponent = exponent;
  return d;
}

// The digits of a, rounded to 16 significant digits unless a is a whole
// number below 10^16.
DigitString toDigits(Extended a) {
  const Extended upper = powerOfTen(kSignificantDigits);
  if (a < upper) {
    const std::int64_t whole = roundToInt64(a);
    if (a == whole) return digitsOf(static_cast<std::uint64_t>(whole), 0);
  }
  const int e2 = binaryExponent(a);
  // Never on a half, so the nearest integer needs no tie rule.
  const int e10 = static_cast<int>(roundToInt64(e2 * kLog10Of2));
  int exponent = e10 - (kSignificantDigits - 1);
  Extended y = a * powerOfTen(kSignificantDigits - 1 - e10);
  // The estimate is never off by more than one, so one step is enough.
  if (y > upper) {
    y = y / 10;
    ++exponent;
  } else if (y < powerOfTen(kSignificantDigits - 1)) {
    y = y * 10;
    --exponent;
  }
  const std::int64_t whole = roundToInt64(y);  // ties to even
  return digitsOf(static_cast<std::uint64_t>(whole), exponent);
}

// A text being built in a buffer that always has room: a number text has at
// most 24 characters.
struct Builder {
  char text[40];
  int length = 0;
  void put(char c) { text[length++] = c; }
  void put(const char* s, int n) {
    std::memcpy(text + length, s, n);
    length += n;
  }
  // After a decimal point: trailing zeros, and then a bare point, go.
  void dropTrailingZeros(int pointAt) {
    if (pointAt < 0) return;
    while (text[length - 1] == '0') --length;
    if (length - 1 == pointAt) --length;
  }
};

void exponentForm(Builder& out, const DigitString& d) {
  const int pointAt = d.count > 1 ? out.length + 1 : -1;
  out.put(d.digits[0]);
  if (d.count > 1) {
    out.put('.');
    out.put(d.digits + 1, d.count - 1);
  }
  out.dropTrailingZeros(pointAt);
  const int x = d.count - 1 + d.exponent;
  const int magnitude = std::abs(x);
  out.put('E');
  out.put(x < 0 ? '-' : '+');
  out.put(static_cast<char>('0' + magnitude / 100));
  out.put(static_cast<char>('0' + magnitude / 10 % 10));
  out.put(static_cast<char>('0' + magnitude % 10));
}

void layout(Builder& out, const DigitString& d) {
  const int n = d.count;
  const int e = d.exponent;
  if (e == 0) {
    out.put(d.digits, n);
    return;
  }
  if (e >= 1 || e <= -17) {
    exponentForm(out, d);
    return;
  }
  int pointAt;
  if (n > -e) {
    out.put(d.digits, n + e);
    pointAt = out.length;
    out.put('.');
    out.put(d.digits + n + e, -e);
  } else {
    pointAt = out.length;
    out.put('.');
    for (int i = 0; i < -e - n; ++i) out.put('0');
    out.put(d.digits, n);
  }
  out.dropTrailingZeros(pointAt);
}

}  // namespace

std::optional<Text> formatNumber(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return Text(" 0 ");
  const Extended a = magnitude(Extended(value));
  Builder out;
  out.put(value < 0 ? '-' : ' ');
  layout(out, toDigits(a));
  out.put(' ');
  return Text(out.text, out.length);
}

}  // namespace dualreflex
