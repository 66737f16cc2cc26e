// The number reader of the dialogue, which the command line and the batch
// read every value with (Value::read), the number text it writes, and the
// charts' and messages' printf-like numbers against the C library's.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "base/fields.h"
#include "base/number_text.h"
#include "base/printed_number.h"
#include "cli/design_request.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

bool same(Extended a, Extended b) { return partsOf(a) == partsOf(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  bool beyond = true;
  const auto whole = readWholeNumber(text, &beyond);
  const Extended first = parseNumericField(text);
  // Value::read takes blanks around the number on both sides, as a batch
  // field takes them: it reads what readWholeNumber reads without them.
  std::string_view inner = text;
  while (!inner.empty() && (inner.front() == ' ' || inner.front() == '\t')) inner.remove_prefix(1);
  while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\t')) inner.remove_suffix(1);
  bool innerBeyond = true;
  const auto innerWhole = readWholeNumber(inner, &innerBeyond);
  const Value value = Value::read(text);
  check(value.text == text && value.beyondLimits == innerBeyond &&
            value.number.has_value() == innerWhole.has_value() &&
            (!innerWhole || same(*value.number, *innerWhole)),
        "Value::read reads as readWholeNumber without the blanks around", text);
  if (beyond) check(whole && same(*whole, Extended{0}), "a number past the limits is 0", text);
  if (whole) {
    // A whole field reads as the first field of a line, and a comma ends it.
    check(same(*whole, first), "a whole number is the line's first field", text);
    check(same(parseNumericField(text + ",9"), first), "a comma ends the field", text);
  }
  (void)takeTextField(text);

  // The number text of any finite single reads back as that single.
  if (size >= sizeof(float)) {
    float f;
    std::memcpy(&f, data, sizeof f);
    const auto written = formatNumber(f);
    check(written.has_value() == std::isfinite(f), "every finite single has a number text");
    if (written) {
      const std::string& digits = *written;
      check(digits.size() >= 3 && (digits[0] == ' ' || digits[0] == '-') && digits.back() == ' ',
            "a number text is a sign, digits and a blank", digits);
      const auto back = readWholeNumber(digits.substr(0, digits.size() - 1));
      check(back.has_value(), "a number text reads as a number", digits);
      const auto single = storeSingle(*back);
      check(single && (std::memcmp(&*single, &f, sizeof f) == 0 || (f == 0 && *single == 0)),
            "a number text reads back as its single", digits);
    }
  }
  // Any double, %g and %f at the precisions the program writes with, as
  // the C library writes them.
  if (size >= sizeof(double)) {
    double x;
    std::memcpy(&x, data, sizeof x);
    char expected[400];
    for (const int precision : {4, 6}) {
      std::snprintf(expected, sizeof expected, "%.*g", precision, x);
      check(printedG(x, precision) == expected, "%g as the C library writes it", expected);
    }
    if (std::fabs(x) < 1e300) {  // %f of a larger one is more digits than the buffer
      const int decimals = size > sizeof x ? data[sizeof x] % 7 : 2;
      std::snprintf(expected, sizeof expected, "%.*f", decimals, x);
      check(printedF(x, decimals) == expected, "%f as the C library writes it", expected);
    }
  }
  return 0;
}
