/*
 * Reads the first field of a line as a number or as text. For numbers, parseField skips leading
 * blanks, then hands the Scanner to parseBasedInteger after an "&" or to parseDecimal otherwise.
 * Both return empty for an invalid field and set beyondLimits when its form is right but a limit
 * is passed. parseNumericField and readWholeNumber share this path, so they agree on values; the
 * second also needs the scan to reach the end of the text, so digits past a limit are still
 * consumed.
 */
#include "base/fields.h"

#include <cstdint>

#include "base/codes.h"

namespace dualreflex {

namespace {

constexpr int kMaxDigits = kReaderDigits;
constexpr int kMaxExponentDigitsValue = 324;
constexpr int kMaxEffectiveExponent = kReaderExponent;

bool isBlank(char c) { return c == code::kBlank || c == code::kTab || c == code::kLineFeed; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of a digit of a based integer; 36 for a character that is none.
int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  c = upper(c);
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Not below any base used here, so such a character ends the digit loop.
  return 36;
}

class Scanner {
 public:
  explicit Scanner(std::string_view line) : line_(line) {}
  /// The field has the form of a number but passes a limit of the reader:
  /// invalid, scanned on to the end of its form.
  bool beyondLimits = false;
  bool atEnd() const { return pos_ >= line_.size(); }
  // The end reads as '\0', which is no digit, sign or letter, so the parsers stop there without
  // testing for it. A code 0 inside the line looks the same; only atEnd tells them apart.
  char peek() const { return atEnd() ? '\0' : line_[pos_]; }
  void advance() { ++pos_; }
  void skipBlanks() {
    while (!atEnd() && isBlank(peek())) advance();
  }

 private:
  // A view, so the scanned text must outlive the Scanner.
  std::string_view line_;
  std::size_t pos_ = 0;
};

// After the "&": the base letter, then digits accumulated in 16 bits and read
// as two's complement.
std::optional<Extended> parseBasedInteger(Scanner& in) {
  int base = 8;
  switch (upper(in.peek())) {
    case 'H':
      base = 16;
      in.advance();
      break;
    case 'O':
    case 'Q':
      base = 8;
      in.advance();
      break;
    case 'B':
      base = 2;
      in.advance();
      break;
    default: break;  // base 8, and the character is the first digit
  }
  std::uint32_t value = 0;
  int digits = 0;
  for (; !in.atEnd() && digitValue(in.peek()) < base; in.advance(), ++digits) {
    // The excess digits are passed over without being added, so the value cannot wrap: at most
    // 65535 * 16 + 15 is reached before the limit stops it.
    if (in.beyondLimits) continue;
    value = value * base + digitValue(in.peek());
    if (value > kReaderLargestBased) in.beyondLimits = true;
  }
  if (digits == 0 || in.beyondLimits) return std::nullopt;
  // &H7FFF is 32767, &H8000 is -32768 and &HFFFF is -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::optional<Extended> parseDecimal(Scanner& in) {
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.advance();
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  auto takeDigits = [&](bool fraction) {
    for (; isDigit(in.peek()); in.advance()) {
      // The count runs over both sides of the point and includes leading zeros. The 18 digits kept
      // stay below 10^18, which fits the 64-bit mantissa.
      if (++digits > kMaxDigits) continue;  // invalid below; keep scanning the form
      mantissa = mantissa * 10 + (in.peek() - '0');
      if (fraction) ++fractionDigits;
    }
  };
  takeDigits(false);
  if (in.peek() == '.') {
    in.advance();
    takeDigits(true);
  }
  // "5." and ".5" pass, while a lone sign or point does not.
  if (digits == 0) return std::nullopt;
  bool beyond = digits > kMaxDigits;

  int exponent = 0;
  const char letter = upper(in.peek());
  if (letter == 'E' || letter == 'D') {
    in.advance();
    bool exponentNegative = false;
    if (in.peek() == '+' || in.peek() == '-') {
      exponentNegative = in.peek() == '-';
      in.advance();
    }
    // A letter without digits, as in "1E+", makes the whole field invalid rather than 1.
    if (!isDigit(in.peek())) return std::nullopt;
    for (; isDigit(in.peek()); in.advance()) {
      // Stops growing once above 324, so it never passes 3249 however many digits follow.
      if (exponent > kMaxExponentDigitsValue) continue;
      exponent = exponent * 10 + (in.peek() - '0');
    }
    beyond = beyond || exponent > kMaxExponentDigitsValue;
    if (exponentNegative) exponent = -exponent;
  }
  // "1.25E3" has mantissa 125 and 2 fraction digits, so effective is 1 and the value 125 * 10. The
  // limit applies to this figure: "1.5E307" passes with 306, "1.5E-306" fails with -307.
  const int effective = exponent - fractionDigits;
  beyond = beyond || effective < -kMaxEffectiveExponent || effective > kMaxEffectiveExponent;
  if (beyond) {
    in.beyondLimits = true;  // the form is complete
    return std::nullopt;
  }

  Extended value = static_cast<Extended>(mantissa);
  if (negative) value = -value;
  // Dividing by a positive power keeps small cases exact up to one rounding: 10^2 is exact, 10^-2
  // is not.
  return effective >= 0 ? value * powerOfTen(effective) : value / powerOfTen(-effective);
}

// The field at the start of `in`: empty when it is invalid.
std::optional<Extended> parseField(Scanner& in) {
  in.skipBlanks();
  if (in.peek() == '&' && !in.atEnd()) {
    in.advance();
    return parseBasedInteger(in);
  }
  return parseDecimal(in);
}

}  // namespace

Extended parseNumericField(const InputLine& line) {
  Scanner in(line);
  // What follows the field is ignored, so "12,5" gives 12.
  return parseField(in).value_or(0);
}

std::optional<Extended> readWholeNumber(std::string_view text, bool* beyondLimits) {
  Scanner in(text);
  const auto value = parseField(in);
  if (beyondLimits != nullptr) *beyondLimits = false;
  // Tested before the limits, so trailing characters, even a blank, give empty whatever the field
  // was.
  if (!in.atEnd()) return std::nullopt;
  if (!value && in.beyondLimits) {
    if (beyondLimits != nullptr) *beyondLimits = true;
    return Extended{0};
  }
  return value;
}

Text takeTextField(const InputLine& line) {
  std::size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  // Commas inside the quotes are kept, and text after the closing quote is dropped. Without a
  // closing quote the rest of the line is taken.
  if (start < line.size() && line[start] == '"') {
    const std::size_t close = line.find('"', start + 1);
    return line.substr(start + 1, close == InputLine::npos ? InputLine::npos : close - start - 1);
  }
  const std::size_t comma = line.find(',', start);
  // Blanks before the comma stay in the text; a line of blanks gives an empty one.
  return line.substr(start, comma == InputLine::npos ? InputLine::npos : comma - start);
}

}  // namespace dualreflex
