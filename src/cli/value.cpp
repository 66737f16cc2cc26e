#include "cli/value.h"

#include <string_view>
#include <utility>

#include "base/fields.h"
#include "cli/excerpt.h"

namespace dualreflex {

Value Value::read(std::string text) {
  Value value{std::move(text), std::nullopt};
  // Blanks around the number are taken on both sides, as a batch field's are.
  std::string_view number = value.text;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!number.empty() && blank(number.front())) number.remove_prefix(1);
  while (!number.empty() && blank(number.back())) number.remove_suffix(1);
  value.number = readWholeNumber(number, &value.beyondLimits);
  return value;
}

std::string notANumber(const std::string& what, const std::string& text) {
  return "invalid value '" + excerpt(text) + "' for " + what + ": not a number";
}

}  // namespace dualreflex
