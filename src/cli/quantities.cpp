/*
 * Matches batch columns to given values and names those values for messages, through the shared
 * table.
 */
#include "cli/quantities.h"

#include "base/ascii_case.h"

namespace dualreflex {

std::optional<Given> givenOfColumn(std::string_view column) {
  for (int g = 0; g < kGivenCount; ++g)
    if (equalInAnyCase(column, quantityOf(static_cast<Given>(g)).label))
      return static_cast<Given>(g);
  return std::nullopt;
}

std::string nameOf(Given given, Naming naming) {
  // Each Given maps to a row with an option, so no null is appended below.
  const QuantityRow& row = quantityOf(given);
  return naming == Naming::option ? std::string("--") + row.option : std::string(row.label);
}

}  // namespace dualreflex
