#pragma once
// The quantities of a design as the command line knows them: the option and
// the batch column that give a value, the label of the outputs and of a
// chart's axis, the unit in each system. The options, the batch header, the
// CSV and JSON forms, the charts and the messages all read this one table.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calculator/design.h"

namespace dualreflex {

/// The values a design is given by, in the order of a sweep's product: VB,
/// F1, then D or the slot's W and H.
enum class Given { VB, F1, D, W, H };
inline constexpr int kGivenCount = 5;

struct QuantityRow {
  const char* label;   // the output's key, the batch column (in any case), the chart's name
  const char* option;  // the option that gives it ("vb" for --vb); nullptr for a derived one
  float DesignRecord::*field;  // where the design keeps it; nullptr for the slot's W and H
  const char* metric;          // the unit with litres and centimetres ("l"), or "" for none
  const char* imperial;        // the unit with cubic feet and inches ("cu ft")
};

/// Every quantity: first those of the design record in the order of the CSV
/// and JSON forms, then the slot's W and H.
inline constexpr QuantityRow kQuantities[] = {
    {"VB", "vb", &DesignRecord::VB, "l", "cu ft"},
    {"V1", nullptr, &DesignRecord::V1, "l", "cu ft"},
    {"V2", nullptr, &DesignRecord::V2, "l", "cu ft"},
    {"F1", "f1", &DesignRecord::F1, "Hz", "Hz"},
    {"F2", nullptr, &DesignRecord::F2, "Hz", "Hz"},
    {"D", "d", &DesignRecord::D, "cm", "in"},
    {"A", nullptr, &DesignRecord::A, "cm2", "sq in"},
    {"FV", nullptr, &DesignRecord::FV, "Hz", "Hz"},
    {"LVD", nullptr, &DesignRecord::LVD, "cm", "in"},
    {"W", "slot", nullptr, "cm", "in"},
    {"H", "slot", nullptr, "cm", "in"},
};

/// The design record's own quantities, in the order of the CSV and JSON forms.
inline constexpr std::span<const QuantityRow> kRecordQuantities = std::span(kQuantities).first(9);

/// The row of a given value.
constexpr const QuantityRow& quantityOf(Given given) {
  constexpr int kRows[kGivenCount] = {0, 3, 5, 9, 10};  // VB, F1, D, W, H
  return kQuantities[kRows[static_cast<int>(given)]];
}

/// The given value whose label is `column` in any case ("vb", "Vb"); empty
/// for a column that gives none.
std::optional<Given> givenOfColumn(std::string_view column);

/// The unit of a quantity in a unit system ("l" or "cu ft").
inline const char* unitOf(const QuantityRow& row, UnitSystem units) {
  return units == UnitSystem::metric ? row.metric : row.imperial;
}

/// How a value was given, for the messages: as an option ("--vb") or as a
/// batch column ("VB").
enum class Naming { option, column };

/// The name of a given value in the messages: "--vb" or "VB"; the slot's W
/// and H are "--slot" on the command line.
std::string nameOf(Given given, Naming naming);

}  // namespace dualreflex
