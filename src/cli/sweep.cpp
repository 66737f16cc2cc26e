#include "cli/sweep.h"

#include <algorithm>

#include "base/fields.h"
#include "base/text.h"
#include "cli/excerpt.h"

namespace dualreflex {

namespace {

using Wide = __int128;

constexpr int kMostDigits =
    kReaderDigits;  // what the number reader takes, and what a value may have
constexpr int kMostExponent = 400;
// STOP and STEP only bound the values: any number the number reader's form
// writes, up to these caps, which keep the exact arithmetic below small.
constexpr int kMostBoundDigits = 4000;
constexpr int kMostBoundExponent = 4000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number exactly: the digits (as typed, at least one) x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

std::optional<Decimal> readDecimal(std::string_view text, int mostDigits, int mostExponent) {
  std::size_t i = 0;
  Decimal d;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  int fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      if (static_cast<int>(d.digits.size()) == mostDigits) return std::nullopt;
      d.digits += c;
      if (point) ++fraction;
    } else {
      break;
    }
  }
  if (d.digits.empty()) return std::nullopt;
  int exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > mostExponent) return std::nullopt;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  d.exponent = exponent - fraction;
  return d;
}

// Whole numbers of one common width, most significant digit first: the
// decimals brought onto one exponent, so that they add, subtract and compare
// digit by digit, exactly.
struct Aligned {
  bool negative = false;
  std::string digits;
};

bool isZero(const Aligned& a) { return a.digits.find_first_not_of('0') == std::string::npos; }

Aligned aligned(const Decimal& d, int exponent, std::size_t width) {
  std::string digits = d.digits + std::string(static_cast<std::size_t>(d.exponent - exponent), '0');
  return {d.negative, std::string(width - digits.size(), '0') + digits};
}

// |a| + |b| and |a| - |b| (|a| >= |b|) of one width, the sum with room to spare.
std::string added(const std::string& a, const std::string& b) {
  std::string sum(a.size(), '0');
  int carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const int digit = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  return sum;
}

std::string subtracted(const std::string& a, const std::string& b) {
  std::string difference(a.size(), '0');
  int borrow = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    int digit = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = digit < 0;
    if (borrow) digit += 10;
    difference[i] = static_cast<char>('0' + digit);
  }
  return difference;
}

Aligned difference(const Aligned& a, const Aligned& b) {
  if (a.negative != b.negative) return {a.negative, added(a.digits, b.digits)};
  if (a.digits >= b.digits) return {a.negative, subtracted(a.digits, b.digits)};
  return {!a.negative, subtracted(b.digits, a.digits)};
}

// The number that `digits` write, or empty when it takes more than
// `mostDigits` digits.
std::optional<Wide> wide(bool negative, std::string_view digits, int mostDigits) {
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  if (digits.size() - first > static_cast<std::size_t>(mostDigits)) return std::nullopt;
  Wide n = 0;
  for (std::size_t i = first; i < digits.size(); ++i) n = n * 10 + (digits[i] - '0');
  return negative ? -n : n;
}

// The same of a whole number without its last `dropped` digits (toward zero).
std::optional<Wide> wide(const Aligned& a, std::size_t dropped, int mostDigits) {
  return wide(a.negative, std::string_view(a.digits).substr(0, a.digits.size() - dropped),
              mostDigits);
}

int digitsOf(Wide n) {
  if (n < 0) n = -n;
  int digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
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

Result<SweepAxis> SweepAxis::parse(std::string_view text) {
  SweepAxis axis;
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) {
    axis.fixed_ = std::string(text);
    return axis;
  }
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
    return usageFailure("a sweep is START:STOP:STEP");
  }
  const std::string_view parts[] = {
      text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
  Decimal d[3];
  for (int p = 0; p < 3; ++p) {
    const auto read = p == 0 ? readDecimal(parts[p], kMostDigits, kMostExponent)
                             : readDecimal(parts[p], kMostBoundDigits, kMostBoundExponent);
    if (!read) {
      static const char* const kWhat[] = {"START", "STOP", "STEP"};
      return usageFailure("{} '{}' of the sweep is not a decimal number{}",
                          {kWhat[p], excerpt(parts[p]),
                           (p == 0 ? filled(" of at most {} digits", {std::to_string(kMostDigits)})
                                   : filled(" of at most {} digits and an exponent of at most {}",
                                            {std::to_string(kMostBoundDigits),
                                             std::to_string(kMostBoundExponent)}))});
    }
    d[p] = *read;
  }
  // START, STOP and STEP exactly, as whole numbers of 10^lowest.
  const int lowest = std::min({d[0].exponent, d[1].exponent, d[2].exponent});
  std::size_t width = 0;
  for (const Decimal& each : d)
    width = std::max(width, each.digits.size() + static_cast<std::size_t>(each.exponent - lowest));
  ++width;  // room for a sum
  const Aligned start = aligned(d[0], lowest, width), stop = aligned(d[1], lowest, width),
                step = aligned(d[2], lowest, width);
  if (isZero(step)) {
    return usageFailure("the STEP of a sweep cannot be 0");
  }
  const Aligned span = difference(stop, start);
  if (!isZero(span) && span.negative != step.negative) {
    return usageFailure("the sweep's STEP leads away from STOP");
  }
  axis.swept_ = true;
  if (isZero(span) || step.digits > span.digits) {
    // The one value START, whatever STEP and STOP are.
    axis.start_ = *wide(d[0].negative, d[0].digits, kMostDigits);
    axis.exponent_ = d[0].exponent;
    return axis;
  }
  // The values lie on the grid of START and STEP; STOP, truncated toward START
  // onto it, bounds the same values, and is one of them when a step lands on
  // it exactly.
  const int grid = std::min(d[0].exponent, d[2].exponent);
  const auto dropped = static_cast<std::size_t>(grid - lowest);
  const auto from = wide(start, dropped, kMostDigits);
  // With |START| below 10^18, a STEP of 20 digits or more makes START + STEP
  // need more than 18.
  const auto by = wide(step, dropped, kMostDigits + 1);
  if (!from || !by) {
    return usageFailure("the values of the sweep need more than {} digits",
                        {std::to_string(kMostDigits)});
  }
  // A span of 38 digits or more is at least 10^18 steps of fewer than 20 digits.
  const auto distance = wide(span, dropped, 2 * kMostDigits + 1);
  const Wide steps = distance ? *distance / *by : static_cast<Wide>(kMostDesigns);
  if (steps >= static_cast<Wide>(kMostDesigns)) {
    return usageFailure("the sweep has more than {} values", {std::to_string(kMostDesigns)});
  }
  const Wide last = *from + steps * *by;
  if (digitsOf(last) > kMostDigits) {
    return usageFailure("the values of the sweep need more than {} digits",
                        {std::to_string(kMostDigits)});
  }
  axis.start_ = *from;
  axis.step_ = *by;
  axis.exponent_ = grid;
  axis.count_ = static_cast<std::uint64_t>(steps) + 1;
  return axis;
}

std::string SweepAxis::valueText(std::uint64_t i) const {
  if (!swept_) return fixed_;
  Wide n = start_ + static_cast<Wide>(i) * step_;
  if (n == 0) return "0";
  std::string text = n < 0 ? "-" : "";
  if (n < 0) n = -n;
  int exponent = exponent_;
  while (n % 10 == 0) n /= 10, ++exponent;
  const std::string digits = digitsText(n);
  const int count = static_cast<int>(digits.size());
  if (exponent >= 0 && count + exponent <= kMostDigits)
    return text + digits + std::string(exponent, '0');
  if (exponent < 0 && count > -exponent) {
    return filled("{}{}.{}",
                  {text, digits.substr(0, count + exponent), digits.substr(count + exponent)});
  }
  if (exponent < 0 && 1 - exponent <= kMostDigits) {
    return filled("{}0.{}{}", {text, std::string(-exponent - count, '0'), digits});
  }
  return filled("{}{}E{}", {text, digits, std::to_string(exponent)});
}

Result<std::uint64_t> sweepSize(const std::vector<const SweepAxis*>& axes) {
  std::uint64_t size = 1;
  for (const SweepAxis* axis : axes) {
    size *= axis->count();
    if (size > kMostDesigns) {
      return usageFailure("the sweeps ask for more than {} designs",
                          {std::to_string(kMostDesigns)});
    }
  }
  return size;
}

}  // namespace dualreflex
