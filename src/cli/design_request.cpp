#include "cli/design_request.h"

#include <cstdio>

#include "base/codes.h"
#include "base/cp437.h"
#include "base/fields.h"
#include "base/run_error.h"
#include "base/utf8.h"
#include "calculator/error_positions.h"

namespace dualreflex {

namespace {

constexpr std::size_t kLongestName = 255;

float storedValue(const Value& value, const char* what, std::uint16_t position) {
  if (!value.number) throw BadValue{what, value.text};
  const auto stored = storeSingle(*value.number);
  if (!stored) raiseRunError(error::kOverflow, position);
  return *stored;
}

// The key of the dialogue whose code `code` is, if it edits the line.
const char* editingKey(std::uint8_t code) {
  switch (code) {
    case code::kBackspace: return "Backspace";
    case code::kCarriageReturn: return "Enter";
    case code::kEscape: return "Escape";
    default: return nullptr;
  }
}

}  // namespace

Value Value::read(std::string text) {
  Value value{std::move(text), std::nullopt};
  value.number = readWholeNumber(value.text, &value.beyondLimits);
  return value;
}

std::optional<Name> readName(std::string_view utf8, std::string& problem) {
  if (const std::size_t bad = invalidUtf8At(utf8); bad != std::string_view::npos) {
    problem = "the name is not valid UTF-8 at byte " + std::to_string(bad + 1);
    return std::nullopt;
  }
  Text codes;
  forEachCharacter(utf8, [&](char32_t c) {
    if (!problem.empty()) return;
    const std::string at = " at character " + std::to_string(codes.size() + 1);
    if (c < code::kFirstPrintable || c == code::kDelete) {
      char number[16];
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
      problem = std::string("the name holds the control character ") + number + at;
      return;
    }
    const auto code = codeOf(c);
    std::string glyph;
    appendUtf8(glyph, c);
    if (!code) {
      problem = "the name holds '" + glyph + "', which has no code page 437 glyph";
    } else if (const char* key = editingKey(*code)) {
      problem = "the name holds '" + glyph + "'" + at + ", whose code (" + std::to_string(*code) +
                ") is the " + key + " key's";
    } else {
      codes.push_back(static_cast<char>(*code));
    }
  });
  if (!problem.empty()) return std::nullopt;
  if (codes.size() > kLongestName) {
    problem = "the name is longer than 255 characters";
    return std::nullopt;
  }
  return Name{std::string(utf8), std::move(codes)};
}

DesignRecord computeRequest(const DesignRequest& request, const char* const names[3]) {
  DesignRecord design;
  design.systemName = request.name.codes;
  design.VB = storedValue(request.VB, names[0], position::kTotalVolume);
  computeChambers(design);
  design.F1 = storedValue(request.F1, names[1], position::kLowerFrequency);
  computeUpperFrequency(design);
  design.D = storedValue(request.D, names[2], position::kPortDiameter);
  computePort(design);
  computeVentLength(design, request.units);
  return design;
}

}  // namespace dualreflex
