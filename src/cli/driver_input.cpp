#include "cli/driver_input.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/ascii_case.h"
#include "base/powers_of_ten.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/excerpt.h"

namespace dualreflex {

namespace {

constexpr const auto& kPowersOfTen = kDoublePowersOfTen;
constexpr int kLargestExactPower = kLargestExactDoublePower;
constexpr int kMostExponent = 400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// m x 10^e with exact powers of ten only: a single rounding where m and the
// power are exact (every datasheet value), and the same steps on every
// machine otherwise.
double scaled(std::uint64_t m, int e) {
  double value = static_cast<double>(m);
  for (; e > kLargestExactPower; e -= kLargestExactPower) value *= kPowersOfTen[kLargestExactPower];
  for (; e < -kLargestExactPower; e += kLargestExactPower)
    value /= kPowersOfTen[kLargestExactPower];
  return e >= 0 ? value * kPowersOfTen[e] : value / kPowersOfTen[-e];
}

// The length of the number at the start of `text` (0 for none), and its
// value; `underflow` says whether digits that are not all zeros gave 0.
std::size_t readNumber(std::string_view text, double& value, bool* underflow = nullptr) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t m = 0;
  int digits = 0, exponent = 0;
  bool point = false, any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!isDigit(c)) break;
    any = true;
    if (m == 0 && c == '0') {
      if (point) --exponent;
      continue;
    }
    if (digits < 19) {
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (point) --exponent;
    } else if (!point) {
      ++exponent;  // digits past the 19th are dropped
    }
  }
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && isDigit(text[j])) {
      int e = 0;
      for (; j < text.size() && isDigit(text[j]); ++j)
        e = e < 100000 ? e * 10 + (text[j] - '0') : e;
      exponent += negativeExponent ? -e : e;
      i = j;
    }
  }
  if (exponent > kMostExponent) exponent = kMostExponent;
  if (exponent < -kMostExponent) exponent = -kMostExponent;
  value = m == 0 ? 0.0 : scaled(m, exponent);
  if (underflow != nullptr) *underflow = m != 0 && value == 0;
  if (negative) value = -value;
  return i;
}

// The longest line of a driver file.
constexpr std::size_t kLongestLine = 4096;

// Reads a line without its line end, at most one byte past `longest` (so
// that a longer line is told without reading it all: /dev/zero has no line
// end); false at the end of the file.
bool boundedLine(std::FILE* in, std::string& line, std::size_t longest) {
  line.clear();
  for (int c; (c = std::getc(in)) != EOF;) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
    if (line.size() > longest) return true;
  }
  return !line.empty() && !std::ferror(in);
}

}  // namespace

std::optional<DriverParameter> driverParameterNamed(std::string_view name) {
  for (int p = 0; p < kDriverParameterCount; ++p)
    if (equalInAnyCase(name, kDriverParameters[p].name)) return static_cast<DriverParameter>(p);
  return std::nullopt;
}

std::optional<double> readDecimalDouble(std::string_view text) {
  text = trimBlanks(text);
  double value = 0;
  const std::size_t length = readNumber(text, value);
  if (length == 0 || length != text.size()) return std::nullopt;
  return value;
}

bool underflowsToZero(std::string_view text) {
  text = trimBlanks(text);
  double value = 0;
  bool underflow = false;
  return readNumber(text, value, &underflow) == text.size() && underflow;
}

Result<double> readDriverValue(DriverParameter parameter, std::string_view text,
                               const std::string& name) {
  const DriverParameterRow& row = rowOf(parameter);
  const std::string_view value = trimBlanks(text);
  double number = 0;
  bool underflow = false;
  const std::size_t length = readNumber(value, number, &underflow);
  const std::string_view unit = trimBlanks(value.substr(length));
  // A number past double's range (1E400) is too large, and one below it
  // (1E-400) too small, not "not positive".
  if (length > 0 && !std::isfinite(number)) {
    return usageFailure("invalid value '{}' for {}: too large a number", {excerpt(text), name});
  }
  if (length > 0 && underflow) {
    return usageFailure("invalid value '{}' for {}: too small a number", {excerpt(text), name});
  }
  if (length > 0 && unit.empty()) return number * row.SI;
  if (length > 0) {
    for (const UnitSuffix& suffix : row.suffixes) {
      if (suffix.suffix != nullptr && equalInAnyCase(unit, suffix.suffix))
        return number * suffix.SI;
    }
  }
  std::string units;
  for (const UnitSuffix& suffix : row.suffixes) {
    if (suffix.suffix == nullptr) continue;
    units += (units.empty() ? "" : ", ") + std::string(suffix.suffix);
  }
  return usageFailure("invalid value '{}' for {}: {}",
                      {excerpt(text), name,
                       (units.empty() ? std::string("a number")
                                      : filled("a number, perhaps with its unit ({})", {units}))});
}

// (Plain C streams, not iostreams: the web page's module carries no locales.)
Result<DriverFile> readDriverFile(FileSystem& files, const std::string& path,
                                  std::optional<std::string>* driverVolume,
                                  std::FILE* standardInput) {
  errno = 0;
  const bool fromInput = path == "-" && standardInput != nullptr;
  const std::string shown = fromInput ? "standard input" : visibleText(path);
  // Why, as the system says it (no such file, a folder, no permission).
  const auto cannotRead = [&](const std::string& words) {
    return (fromInput ? std::string("cannot read the driver from standard input")
                      : filled("cannot read the driver file '{}'", {shown})) +
           (!words.empty() ? ": " + words : std::string());
  };
  InputFile opened(nullptr, &std::fclose);
  if (!fromInput) {
    auto toRead = files.openToRead(path);
    if (!toRead) return usageFailure(cannotRead(toRead.failure().message));
    opened = std::move(*toRead);
  }
  std::FILE* const file = fromInput ? standardInput : opened.get();
  DriverFile read;
  DriverTexts& texts = read.texts;
  int lines[kDriverParameterCount] = {};  // where each parameter was given
  int vdLine = 0;
  std::string line;
  for (int number = 1; boundedLine(file, line, kLongestLine); ++number) {
    const std::string at = filled("{}:{}", {shown, std::to_string(number)});
    const std::string where = at + ": ";
    if (line.size() > kLongestLine) {
      return usageFailure("{}the line is longer than {} bytes",
                          {where, std::to_string(kLongestLine)});
    }
    // A byte-order mark, as editors on Windows write one.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view content = trimBlanks(line);
    if (content.empty()) continue;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      return usageFailure("{}expected 'name = value', found '{}'", {where, excerpt(content)});
    }
    const std::string_view name = trimBlanks(content.substr(0, equals));
    const std::string_view value = trimBlanks(content.substr(equals + 1));
    // A key given twice is a datasheet copied twice, or a typing slip: which
    // value holds is not for the program to guess.
    const auto twice = [&](int firstLine) {
      return usageFailure("{}'{}' given twice (first at line {})",
                          {where, excerpt(name), std::to_string(firstLine)});
    };
    if (equalInAnyCase(name, "vd")) {  // the driver's own volume, for the build plan
      if (vdLine > 0) return twice(vdLine);
      vdLine = number;
      // Checked here, where its line is known: a volume of 0 or more.
      const std::string named = "vd at " + at;
      auto volume = readDriverValue(DriverParameter::Vas, value, named);
      if (!volume) return std::move(volume).failure();
      if (!(*volume >= 0))
        return usageFailure(
            "invalid value '{}' for {}: the driver's own volume, 0 or more litres (or 0.02ft3)",
            {excerpt(value), named});
      if (driverVolume != nullptr) *driverVolume = std::string(value);
      continue;
    }
    const auto parameter = driverParameterNamed(name);
    if (!parameter) {
      return usageFailure(
          "{}unknown driver parameter '{}': fs, qes, qms, qts, vas, re, le, sd, xmax, pe or vd",
          {where, excerpt(name)});
    }
    const int p = static_cast<int>(*parameter);
    if (lines[p] > 0) return twice(lines[p]);
    lines[p] = number;
    texts[p] = std::string(value);
    read.names[p] = rowOf(*parameter).name + (" at " + at);
  }
  if (std::ferror(file)) {
    return usageFailure(cannotRead(errno != 0 ? cannotReadWords(errno) : std::string()));
  }
  return read;
}

}  // namespace dualreflex
