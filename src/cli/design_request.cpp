#include "cli/design_request.h"

#include "base/ascii_case.h"
#include "base/codes.h"
#include "base/cp437.h"
#include "base/fields.h"
#include "base/physical.h"
#include "base/printed_number.h"
#include "base/run_error.h"
#include "base/text.h"
#include "base/utf8.h"
#include "calculator/error_positions.h"
#include "calculator/port_choices.h"
#include "cli/formats.h"
#include "cli/limits.h"
#include "cli/messages.h"

namespace dualreflex {

namespace {

// The value in single precision; a failed design when it is no number.
// Raises run-time error 6 (overflow) at `position` as the dialogue does.
Result<float> storedValue(const Value& value, const std::string& what, std::uint16_t position) {
  if (!value.number) return designFailure(notANumber(what, value.text));
  const auto stored = storeSingle(*value.number);
  if (!stored) raiseRunError(error::kOverflow, position);
  return *stored;
}

// The key of the dialogue whose code `code` is, if it edits the line.
const char* editingKey(std::uint8_t code) {
  // Control characters are refused before this is asked, so a match comes from a visible glyph: in
  // code page 437 the eighth note shares code 13 with Enter.
  switch (code) {
    case code::kBackspace: return "Backspace";
    case code::kCarriageReturn: return "Enter";
    case code::kEscape: return "Escape";
    default: return nullptr;
  }
}

}  // namespace

Result<Name> readName(std::string_view utf8) {
  if (const std::size_t bad = invalidUtf8At(utf8); bad != std::string_view::npos)
    return usageFailure("the name is not valid UTF-8 at byte {}", {std::to_string(bad + 1)});
  std::string problem;
  Text codes;
  forEachCharacter(utf8, [&](char32_t c) {
    if (!problem.empty()) return;
    const std::string at = " at character " + std::to_string(codes.size() + 1);
    // C0 and C1 controls and DEL: no glyph, and a terminal would obey them
    if (c < code::kFirstPrintable || (c >= code::kDelete && c <= 0x9F)) {
      problem = filled("the name holds the control character U+{}{}",
                       {printedHex(static_cast<unsigned>(c), 4, true), at});
      return;
    }
    const auto code = codeOf(c);
    std::string glyph;
    appendUtf8(glyph, c);
    glyph = visibleText(glyph);
    if (!code) {
      problem = filled("the name holds '{}', which has no code page 437 glyph", {glyph});
    } else if (const char* key = editingKey(*code)) {
      problem = filled("the name holds '{}'{}, whose code ({}) is the {} key's",
                       {glyph, at, std::to_string(*code), key});
    } else {
      codes.push_back(static_cast<char>(*code));
    }
  });
  if (!problem.empty()) return usageFailure(std::move(problem));
  if (codes.size() > kLongestName)
    return usageFailure("the name is longer than {} characters", {std::to_string(kLongestName)});
  return Name{std::string(utf8), std::move(codes)};
}

// Cuts at the first x only: "10x20" gives "10" and "20", while "10x20x3" leaves "20x3" as H for
// the number reader to judge. Both views point into the caller's text, which must outlive them.
std::optional<SlotText> splitSlot(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos || x == 0 || x + 1 == text.size()) return std::nullopt;
  return SlotText{text.substr(0, x), text.substr(x + 1)};
}

Value readEndCorrection(const std::string& text) {
  for (const NamedEndCorrection& named : kNamedEndCorrections)
    if (equalInAnyCase(text, named.name)) return Value::read(named.value);
  return Value::read(text);
}

namespace {

// The words for a design whose vent length is not positive, with the size
// of port above which the length would be.
std::string unbuildable(const ComputedDesign& design, const VentRule& rule) {
  const bool metric = design.units == UnitSystem::metric;
  const char* length = metric ? " cm" : " in";
  const bool slot = design.W.has_value();
  std::string words =
      filled("LVD = {}{}: the vent length is not positive, so this {} cannot be built; ",
             {jsonNumber(design.record.LVD), length, (slot ? "slot" : "port")});
  auto limit = diameterForZeroLength(design.record, rule);
  if (limit && slot) limit = roundPortArea(*limit);
  if (!limit || *limit < 0) {
    return filled("{}no {} gives a positive length for this box and tuning",
                  {words, (slot ? "slot" : "port")});
  }
  if (slot) {
    return filled("{}slots of more than {}{} give a positive length for this box and tuning",
                  {words, jsonNumber(*limit), (metric ? " square centimetres" : " square inches")});
  }
  return filled(
      "{}ports of more than {}{} in diameter give a positive length for this box and tuning",
      {words, jsonNumber(*limit), length});
}

// What a builder would not build on purpose: a value below zero, or three
// ports whose own air takes more than a quarter of the small chamber. The
// words, in the order of the values; none for a sound design.
std::vector<std::string> sanityWarnings(const ComputedDesign& design) {
  std::vector<std::string> warnings;
  const DesignRecord& r = design.record;
  const UnitSystem units = design.units;
  const auto negative = [&](Given given, float value, const char* what) {
    if (!(value < 0)) return;
    const QuantityRow& row = quantityOf(given);
    warnings.push_back(filled("{} = {} {} is negative: {}",
                              {row.label, jsonNumber(value), unitOf(row, units), what}));
  };
  negative(Given::VB, r.VB, "a box has a positive volume");
  negative(Given::F1, r.F1, "a tuning frequency is positive");
  if (!design.W) negative(Given::D, r.D, "a port's diameter is positive");
  // The ports' air in the volume's unit: cm^3 to litres, in^3 to cubic feet.
  const double perVolume = units == UnitSystem::metric ? physical::kCubicCentimetresPerLitre
                                                       : physical::kCubicInchesPerCubicFoot;
  const double air = 3.0 * r.A * r.LVD / perVolume;
  if (r.A > 0 && r.LVD > 0 && r.V2 > 0 && air > r.V2 / 4.0) {
    const char* unit = unitOf(quantityOf(Given::VB), units);
    warnings.push_back(
        filled("the three ports' own air (3 x A x LVD = {} {}) takes more than a quarter of V2 ({} "
               "{}): the chambers are smaller than the design assumes",
               {fixed(air, 2), unit, jsonNumber(r.V2), unit}));
  }
  return warnings;
}

}  // namespace

namespace {

// computeRequest's steps; the calculator raises its run-time errors. Never
// inlined into computeRequest, whose every call goes through JavaScript in
// the web page (it catches: src/web/web.cmake).
[[gnu::noinline]] Result<ComputedDesign> computed(const DesignRequest& request,
                                                  const PortSettings& settings, Naming naming) {
  const auto name = [naming](Given given) { return nameOf(given, naming); };
  ComputedDesign computed;
  computed.units = request.units;
  computed.name = request.name.utf8;
  DesignRecord& design = computed.record;
  design.systemName = request.name.codes;
  const auto VB = storedValue(request.VB, name(Given::VB), position::kTotalVolume);
  if (!VB) return VB.failure();
  design.VB = *VB;
  computeChambers(design);
  const auto F1 = storedValue(request.F1, name(Given::F1), position::kLowerFrequency);
  if (!F1) return F1.failure();
  design.F1 = *F1;
  computeUpperFrequency(design);
  if (request.W && request.H) {
    const auto W = storedValue(*request.W, name(Given::W), position::kSlotWidth);
    if (!W) return W.failure();
    computed.W = *W;
    const auto H = storedValue(*request.H, name(Given::H), position::kSlotHeight);
    if (!H) return H.failure();
    computed.H = *H;
    computeSlotPort(design, *computed.W, *computed.H);
  } else {
    const auto D = storedValue(request.D, name(Given::D), position::kPortDiameter);
    if (!D) return D.failure();
    design.D = *D;
    computePort(design);
  }
  VentRule rule = definedVentRule(request.units);
  if (settings.K) {
    const auto K = storedValue(*settings.K, "--end-correction", position::kEndCorrection);
    if (!K) return K.failure();
    rule.K = *(computed.K = *K);
  }
  if (settings.T) {
    const auto T = storedValue(*settings.T, "--temperature", position::kTemperature);
    if (!T) return T.failure();
    computed.T = *T;
    computed.c = speedOfSound(*computed.T);
    rule.C = ventConstantAt(*computed.c, request.units);
  }
  computeVentLength(design, rule);
  computed.warnings = sanityWarnings(computed);
  if (!(design.LVD > 0)) computed.warnings.push_back(unbuildable(computed, rule));
  return computed;
}

}  // namespace

// The one place where the command line catches the calculator's run-time
// errors of a design (the web page's list of catching functions names it, so
// it is never inlined).
[[gnu::noinline]] Result<ComputedDesign> computeRequest(const DesignRequest& request,
                                                        const PortSettings& settings,
                                                        Naming naming) {
  try {
    return computed(request, settings, naming);
  } catch (const RunError& e) {
    return Failure{FailureKind::design, runErrorText(e.number), e.number};
  }
}

}  // namespace dualreflex
