#include "base/number_text.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/extended.h"

namespace dualreflex {

namespace {

constexpr Extended kLog10Of2 = 0.301029995663981195213738894724493027L;
constexpr int kSignificantDigits = 16;

struct DigitString {
  std::string digits;  // no leading zero
  int exponent;        // |value| ~ digits x 10^exponent
};

// The digits of a, rounded to 16 significant digits unless a is a whole
// number below 10^16.
DigitString toDigits(Extended a) {
  const Extended upper = powerOfTen(kSignificantDigits);
  if (a < upper && a == std::truncl(a)) {
    return {std::to_string(static_cast<std::uint64_t>(a)), 0};
  }
  const int e2 = std::ilogbl(a);
  const int e10 = static_cast<int>(std::lroundl(e2 * kLog10Of2));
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
  const Extended whole = std::nearbyintl(y);  // ties to even
  return {std::to_string(static_cast<std::uint64_t>(whole)), exponent};
}

void dropTrailingZeros(std::string& body) {
  if (body.find('.') == std::string::npos) return;
  while (body.back() == '0') body.pop_back();
  if (body.back() == '.') body.pop_back();
}

std::string exponentForm(const std::string& digits, int exponent) {
  std::string body = digits.substr(0, 1);
  if (digits.size() > 1) body += "." + digits.substr(1);
  dropTrailingZeros(body);
  const int x = static_cast<int>(digits.size()) - 1 + exponent;
  const int magnitude = std::abs(x);
  body += x < 0 ? "E-" : "E+";
  body += static_cast<char>('0' + magnitude / 100);
  body += static_cast<char>('0' + magnitude / 10 % 10);
  body += static_cast<char>('0' + magnitude % 10);
  return body;
}

std::string layout(const DigitString& d) {
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e == 0) return d.digits;
  if (e >= 1 || e <= -17) return exponentForm(d.digits, e);
  std::string body;
  if (n > -e) {
    body = d.digits.substr(0, n + e) + "." + d.digits.substr(n + e);
  } else {
    body = "." + std::string(-e - n, '0') + d.digits;
  }
  dropTrailingZeros(body);
  return body;
}

}  // namespace

std::optional<Text> formatNumber(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return Text(" 0 ");
  const Extended a = std::fabs(static_cast<Extended>(value));
  return Text(value < 0 ? "-" : " ") + layout(toDigits(a)) + " ";
}

}  // namespace dualreflex
