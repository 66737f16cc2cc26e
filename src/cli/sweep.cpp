/*
 * Reads a sweep written START:STOP:STEP and gives back each of its values as decimal text, without
 * binary rounding. parse() turns the three numbers into integers with one common power of ten and
 * settles the count; valueText() then computes any value from its index and writes it in at most
 * 18 digits. A text without a colon becomes a fixed axis that returns it unchanged. sweepSize()
 * multiplies the counts of several axes and enforces the limit on designs.
 */
#include "cli/sweep.h"

#include <algorithm>

#include "cli/options.h"

namespace dualreflex {

namespace {

using Wide = __int128;

constexpr int kMostDigits = 18;  // what the number reader takes
// Tested after each digit of an exponent, so the int that collects it cannot overflow.
constexpr int kMostExponent = 400;
// Aligned values stay below this, so that sums and differences cannot overflow.
constexpr Wide kWideLimit = static_cast<Wide>(1000000000000000000) * 1000000000000000000 * 10;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitsOf(Wide n) {
  if (n < 0) n = -n;
  int digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
}

// A decimal number exactly: mantissa x 10^exponent.
struct Decimal {
  Wide mantissa = 0;
  int exponent = 0;
};

// The whole text must be a number; blanks are refused as well. For example, -2.50E1 gives mantissa
// -250 and two fraction digits, so the exponent is 1 - 2 = -1 and the value -25.
std::optional<Decimal> readDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Decimal d;
  int digits = 0, fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      // Leading and trailing zeros count too. The limit keeps the mantissa below 10^18.
      if (++digits > kMostDigits) return std::nullopt;
      d.mantissa = d.mantissa * 10 + (c - '0');
      if (point) ++fraction;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  int exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > kMostExponent) return std::nullopt;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  if (negative) d.mantissa = -d.mantissa;
  d.exponent = exponent - fraction;
  return d;
}

// n x 10^k, or empty when it would reach kWideLimit.
std::optional<Wide> scaled(Wide n, int k) {
  for (; k > 0; --k) {
    // Tested before multiplying, so the product itself stays below the limit.
    if (n >= kWideLimit / 10 || n <= -kWideLimit / 10) return std::nullopt;
    n *= 10;
  }
  return n;
}

std::string digitsText(Wide n) {
  std::string text;
  // Runs at least once, so 0 gives "0"; n must not be negative.
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n > 0);
  return text;
}

}  // namespace

std::optional<SweepAxis> SweepAxis::parse(std::string_view text, std::string& problem) {
  SweepAxis axis;
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) {
    // Kept as typed, without checking that it is a number.
    axis.fixed_ = std::string(text);
    return axis;
  }
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
    problem = "a sweep is START:STOP:STEP";
    return std::nullopt;
  }
  const std::string_view parts[] = {text.substr(0, first),
                                    text.substr(first + 1, second - first - 1),
                                    text.substr(second + 1)};
  Decimal d[3];
  for (int p = 0; p < 3; ++p) {
    const auto read = readDecimal(parts[p]);
    if (!read) {
      static const char* const kWhat[] = {"START", "STOP", "STEP"};
      problem = std::string(kWhat[p]) + " '" + excerpt(parts[p]) +
                "' of the sweep is not a decimal number of at most 18 digits";
      return std::nullopt;
    }
    d[p] = *read;
  }
  // The smallest exponent makes all three whole: 20:30:0.5 becomes 200, 300 and 5 with exponent
  // -1.
  const int exponent = std::min({d[0].exponent, d[1].exponent, d[2].exponent});
  Wide aligned[3];
  for (int p = 0; p < 3; ++p) {
    const auto wide = scaled(d[p].mantissa, d[p].exponent - exponent);
    if (!wide) {
      problem = "the values of the sweep need more than 18 digits";
      return std::nullopt;
    }
    aligned[p] = *wide;
  }
  const Wide start = aligned[0], stop = aligned[1], step = aligned[2];
  if (step == 0) {
    problem = "the STEP of a sweep cannot be 0";
    return std::nullopt;
  }
  // When START equals STOP either sign of STEP is accepted, and the sweep has one value.
  if ((stop - start != 0) && ((stop - start > 0) != (step > 0))) {
    problem = "the sweep's STEP leads away from STOP";
    return std::nullopt;
  }
  // The division drops the remainder, so STOP is reached only when the steps fit: 20:31:2 has 5
  // steps and ends at 30.
  const Wide steps = (stop - start) / step;
  if (steps >= static_cast<Wide>(kMostSweepDesigns)) {
    problem = "the sweep has more than 1000000 values";
    return std::nullopt;
  }
  const Wide last = start + steps * step;
  // The values between lie between these two, so checking the ends covers them all.
  if (std::max(digitsOf(start), digitsOf(last)) > kMostDigits) {
    problem = "the values of the sweep need more than 18 digits";
    return std::nullopt;
  }
  axis.swept_ = true;
  axis.start_ = start;
  axis.step_ = step;
  axis.exponent_ = exponent;
  axis.count_ = static_cast<std::uint64_t>(steps) + 1;
  return axis;
}

std::string SweepAxis::valueText(std::uint64_t i) const {
  if (!swept_) return fixed_;
  // Computed from the index rather than by repeated adding; i must be below the axis's count.
  Wide n = start_ + static_cast<Wide>(i) * step_;
  // Also needed for the loop below, which would never end on 0.
  if (n == 0) return "0";
  std::string text = n < 0 ? "-" : "";
  if (n < 0) n = -n;
  int exponent = exponent_;
  while (n % 10 == 0) n /= 10, ++exponent;
  const std::string digits = digitsText(n);
  const int count = static_cast<int>(digits.size());
  if (exponent >= 0 && count + exponent <= kMostDigits) return text + digits + std::string(exponent, '0');
  // The point falls inside the digits: 205 with exponent -1 is written 20.5.
  if (exponent < 0 && count > -exponent) {
    return text + digits.substr(0, count + exponent) + "." + digits.substr(count + exponent);
  }
  // The point falls before the digits: 5 with exponent -2 becomes 0.05. The zero before the point
  // counts towards the 18 digits; longer numbers take the E form.
  if (exponent < 0 && 1 - exponent <= kMostDigits) {
    return text + "0." + std::string(-exponent - count, '0') + digits;
  }
  return text + digits + "E" + std::to_string(exponent);
}

std::optional<std::uint64_t> sweepSize(const std::vector<const SweepAxis*>& axes,
                                       std::string& problem) {
  std::uint64_t size = 1;
  for (const SweepAxis* axis : axes) {
    size *= axis->count();
    // Tested after every factor, so the product stops growing as soon as it passes the limit.
    if (size > kMostSweepDesigns) {
      problem = "the sweeps ask for more than 1000000 designs";
      return std::nullopt;
    }
  }
  return size;
}

}  // namespace dualreflex
