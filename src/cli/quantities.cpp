#include "cli/quantities.h"

#include <cctype>

namespace dualreflex {

namespace {

bool equalInAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<Given> givenOfColumn(std::string_view column) {
  for (int g = 0; g < kGivenCount; ++g)
    if (equalInAnyCase(column, quantityOf(static_cast<Given>(g)).label)) return static_cast<Given>(g);
  return std::nullopt;
}

std::string nameOf(Given given, Naming naming) {
  const QuantityRow& row = quantityOf(given);
  return naming == Naming::option ? std::string("--") + row.option : std::string(row.label);
}

}  // namespace dualreflex
