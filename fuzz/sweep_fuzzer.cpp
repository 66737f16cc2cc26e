// The sweeps of the command line: each line of the input is one quantity's
// text (START:STOP:STEP or a value), the lines together one product.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/extended.h"
#include "base/fields.h"
#include "cli/sweep.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

// Significant digits of a value text: those of its mantissa, leading zeros
// not counted.
int significantDigits(std::string_view text) {
  int digits = 0;
  bool leading = true;
  // Without an E, find gives npos and substr keeps the whole text. Sign and point are skipped:
  // "0.0120E5" counts 1, 2 and 0, three digits; a zero counts none.
  for (const char c : text.substr(0, text.find('E'))) {
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  return digits;
}

void checkAxis(std::string_view text, const SweepAxis& axis) {
  const bool colon = text.find(':') != std::string_view::npos;
  check(axis.swept() == colon, "a sweep is a text with colons", text);
  if (!axis.swept()) {
    check(axis.count() == 1 && axis.valueText(0) == text, "one value, as typed", text);
    return;
  }
  check(axis.count() >= 1 && axis.count() <= kMostDesigns, "a sweep has 1 to 1000000 values", text);
  // The first values, the last ones and some between, each with its next.
  std::vector<std::uint64_t> at;
  // With fewer than three values the subtraction wraps: for a count of 2 and i = 2 it gives 2^64 -
  // 1, which the range test in the loop below drops. Repeated indices do no harm.
  for (std::uint64_t i = 0; i < 3; ++i) at.push_back(i), at.push_back(axis.count() - 1 - i);
  at.push_back(axis.count() / 2);
  // Empty until the first pair is compared. The indices are out of order, but each value is
  // compared with its own successor, so every pair must show the same direction.
  std::optional<bool> rising;
  for (const std::uint64_t i : at) {
    if (i >= axis.count()) continue;
    const std::string value = axis.valueText(i);
    check(!value.empty() && significantDigits(value) <= 18, "a value has at most 18 digits", value);
    bool beyond = false;
    const auto number = readWholeNumber(value, &beyond);
    check(number.has_value(), "each value of a sweep reads as a number", value);
    // The last value has no successor, and one flagged beyond still had to read as a number but is
    // not compared.
    if (i + 1 >= axis.count() || beyond) continue;
    const std::string next = axis.valueText(i + 1);
    const auto following = readWholeNumber(next, &beyond);
    check(following.has_value(), "each value of a sweep reads as a number", next);
    if (beyond) continue;
    check(*following != *number, "the values of a sweep differ", value + " " + next);
    const bool up = *number < *following;
    check(!rising || *rising == up, "a sweep runs one way", value + " " + next);
    rising = up;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<SweepAxis> axes;
  // With <=, an empty input still gives one empty line, and so does a final newline. Lines that
  // fail to parse do not count towards the five.
  for (std::size_t start = 0; start <= input.size() && axes.size() < 5;) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    const std::string_view text = input.substr(start, end - start);
    const auto axis = SweepAxis::parse(text);
    if (axis) {
      checkAxis(text, *axis);
      axes.push_back(*axis);
    } else {
      check(!axis.failure().message.empty(), "a sweep that is none says why", text);
      check(axis.failure().kind == FailureKind::usage, "a sweep that is none is a usage error",
            text);
    }
    start = end + 1;
  }
  // Holds pointers into axes, which must not grow from here on.
  std::vector<const SweepAxis*> product;
  // Five axes of up to 10^6 values reach 10^30: too much for 64 bits, well within 128. Without
  // axes it stays 1, which sweepSize must then return for the empty product.
  unsigned __int128 designs = 1;
  for (const SweepAxis& axis : axes) {
    product.push_back(&axis);
    designs *= axis.count();
  }
  const auto size_ = sweepSize(product);
  if (designs <= kMostDesigns) {
    check(size_ && *size_ == static_cast<std::uint64_t>(designs), "the product's size",
          size_ ? std::string() : size_.failure().message);
  } else {
    check(!size_ && !size_.failure().message.empty(), "past 1000000 designs is too many");
  }
  return 0;
}
