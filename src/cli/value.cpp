#include "cli/value.h"

#include <string_view>
#include <utility>

#include "base/fields.h"
#include "base/text.h"
#include "cli/excerpt.h"

namespace dualreflex {

Value Value::read(std::string text) {
  Value value{std::move(text), std::nullopt};
  // Blanks around the number are taken on both sides, as a batch field's are.
  const std::string_view number = trimBlanks(value.text);
  value.number = readWholeNumber(number, &value.beyondLimits);
  return value;
}

std::string notANumber(const std::string& what, const std::string& text) {
  return filled("invalid value '{}' for {}: not a number", {excerpt(text), what});
}

}  // namespace dualreflex
