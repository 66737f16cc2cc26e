#include "cli/design_request.h"

#include "base/cp437.h"
#include "base/fields.h"
#include "base/run_error.h"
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

}  // namespace

Value Value::read(std::string text) {
  Value value{std::move(text), std::nullopt};
  value.number = readWholeNumber(value.text);
  return value;
}

std::optional<Name> readName(std::string_view utf8, std::string& problem) {
  std::string offending;
  auto codes = codesOfUtf8(utf8, &offending);
  if (!codes) {
    problem = "the name holds '" + offending + "', which has no code page 437 glyph";
  } else if (codes->size() > kLongestName) {
    problem = "the name is longer than 255 characters";
  } else {
    return Name{std::string(utf8), std::move(*codes)};
  }
  return std::nullopt;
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
