#include "cli/design_request.h"

#include <cstdio>

#include "base/codes.h"
#include "base/cp437.h"
#include "base/fields.h"
#include "base/run_error.h"
#include "base/utf8.h"
#include "calculator/error_positions.h"
#include "calculator/port_choices.h"
#include "cli/formats.h"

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
    // C0 and C1 controls and DEL: no glyph, and a terminal would obey them
    if (c < code::kFirstPrintable || (c >= code::kDelete && c <= 0x9F)) {
      char number[16];
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
      problem = std::string("the name holds the control character ") + number + at;
      return;
    }
    const auto code = codeOf(c);
    std::string glyph;
    appendUtf8(glyph, c);
    glyph = visibleText(glyph);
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

Value readEndCorrection(const std::string& text) {
  for (const NamedEndCorrection& named : kNamedEndCorrections)
    if (text == named.name) return Value::read(named.value);
  return Value::read(text);
}

namespace {

// The words for a design whose vent length is not positive, with the size
// of port above which the length would be.
std::string unbuildable(const ComputedDesign& design, const VentRule& rule) {
  const bool metric = design.units == UnitSystem::metric;
  const char* length = metric ? " cm" : " in";
  const bool slot = design.W.has_value();
  std::string words = "LVD = " + jsonNumber(design.record.LVD) + length +
                      ": the vent length is not positive, so this " + (slot ? "slot" : "port") +
                      " cannot be built; ";
  auto limit = diameterForZeroLength(design.record, rule);
  if (limit && slot) limit = roundPortArea(*limit);
  if (!limit || *limit < 0) {
    return words + "no " + (slot ? "slot" : "port") + " gives a positive length for this box and tuning";
  }
  if (slot) {
    return words + "slots of more than " + jsonNumber(*limit) +
           (metric ? " square centimetres" : " square inches") +
           " give a positive length for this box and tuning";
  }
  return words + "ports of more than " + jsonNumber(*limit) + length +
         " in diameter give a positive length for this box and tuning";
}

}  // namespace

ComputedDesign computeRequest(const DesignRequest& request, const PortSettings& settings,
                              const ValueNames& names) {
  ComputedDesign computed;
  computed.units = request.units;
  computed.name = request.name.utf8;
  DesignRecord& design = computed.record;
  design.systemName = request.name.codes;
  design.VB = storedValue(request.VB, names.VB, position::kTotalVolume);
  computeChambers(design);
  design.F1 = storedValue(request.F1, names.F1, position::kLowerFrequency);
  computeUpperFrequency(design);
  if (request.W && request.H) {
    computed.W = storedValue(*request.W, names.W, position::kSlotWidth);
    computed.H = storedValue(*request.H, names.H, position::kSlotHeight);
    computeSlotPort(design, *computed.W, *computed.H);
  } else {
    design.D = storedValue(request.D, names.D, position::kPortDiameter);
    computePort(design);
  }
  VentRule rule = definedVentRule(request.units);
  if (settings.K) rule.K = *(computed.K = storedValue(*settings.K, "--end-correction",
                                                      position::kEndCorrection));
  if (settings.T) {
    computed.T = storedValue(*settings.T, "--temperature", position::kTemperature);
    computed.c = speedOfSound(*computed.T);
    rule.C = ventConstantAt(*computed.c, request.units);
  }
  computeVentLength(design, rule);
  if (!(design.LVD > 0)) computed.warnings.push_back(unbuildable(computed, rule));
  return computed;
}

}  // namespace dualreflex
