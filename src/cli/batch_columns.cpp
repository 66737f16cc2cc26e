/*
 * Turns the header of a batch file into a lookup of columns, and each later record into a
 * DesignRequest or a design failure that says why the row gives none. The constructor splits every
 * kept header cell into a lower-case name and a unit; names, units and a record's fields share one
 * index, so a position found in the header picks the same field in a row. missing() and twice()
 * judge the header alone and requestOf() does not call them, so a caller that wants a bad header
 * refused has to ask them itself. requestOf() checks the record's shape and text first, then reads
 * its values, and last compares the columns' units with the row's.
 */
#include "cli/batch_columns.h"

#include "base/ascii_case.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/driver_input.h"
#include "cli/excerpt.h"
#include "cli/quantities.h"

#include <initializer_list>
#include <string_view>

namespace dualreflex {

namespace {

// The key of a quantity's column in at_. It has to be lower-cased just as the constructor
// lower-cases the header's names, or the lookups would miss.
std::string column(Given given) { return lowerCase(quantityOf(given).label); }

// The units that a column's name may carry, for each quantity given, in
// each system; the table's own first.
struct UnitNames {
  Given given;
  std::initializer_list<const char*> metric, imperial;
};
// A quantity without an entry here has no unit check: unitProblem() finds no match and reports
// nothing. F1 lists the same unit in both systems, so its column suits metric and imperial rows
// alike.
const UnitNames kUnitNames[] = {
    {Given::VB,
     {"l", "litre", "litres", "liter", "liters", "dm3"},
     {"cu ft", "cuft", "ft3", "ft^3", "cubic feet"}},
    {Given::F1, {"hz"}, {"hz"}},
    {Given::D, {"cm"}, {"in", "inch", "inches"}},
    {Given::W, {"cm"}, {"in", "inch", "inches"}},
    {Given::H, {"cm"}, {"in", "inch", "inches"}},
};

bool named(std::initializer_list<const char*> names, const std::string& unit) {
  for (const char* name : names)
    if (equalInAnyCase(unit, name)) return true;
  return false;
}

}  // namespace

BatchColumns::BatchColumns(const BatchRecord& header, UnitSystem units, bool decimalComma)
    : count_(header.fieldCount), defaultUnits_(units), decimalComma_(decimalComma) {
  for (const std::string& typed : header.fields) {
    // "VB (L)": the name, and the unit in parentheses after it.
    std::string name = typed, unit;
    // The last opening parenthesis counts, and only when the cell ends with a closing one. In "VB
    // (L)" it is at 3 of 6 characters, so the unit is the 6 - 3 - 2 = 1 character from 4, "L", and
    // the name is "VB". Any other cell is a name as a whole, with an empty unit.
    if (const std::size_t open = typed.rfind('(');
        open != std::string::npos && typed.ends_with(")")) {
      unit = std::string(
          trimBlanks(std::string_view(typed).substr(open + 1, typed.size() - open - 2)));
      name = std::string(trimBlanks(std::string_view(typed).substr(0, open)));
    }
    names_.push_back(lowerCase(name));
    units_.push_back(unit);
  }
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // emplace keeps the first index when a name comes again, and driverAt_ is likewise set only
    // once; twice() finds the repeats from names_, which holds them all.
    at_.emplace(names_[i], i);
    if (const auto p = driverParameterNamed(names_[i]); p && !driverAt_[static_cast<int>(*p)])
      driverAt_[static_cast<int>(*p)] = i;
  }
}

bool BatchColumns::hasDriver() const {
  for (const auto& at : driverAt_)
    if (at) return true;
  return false;
}

std::string BatchColumns::missing() const {
  std::string missing;
  const auto add = [&](const std::string& what) {
    missing += (missing.empty() ? "" : ", ") + what;
  };
  if (!has("name")) add("name");
  for (const Given given : {Given::VB, Given::F1})
    if (!has(column(given))) add(column(given));
  // Either D or the pair W and H will do; one of the pair alone still counts as lacking D.
  if (!has(column(Given::D)) && !slot())
    add(filled("{} (or {} and {})", {quantityOf(Given::D).label, quantityOf(Given::W).label,
                                     quantityOf(Given::H).label}));
  return missing;
}

std::string BatchColumns::twice() const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const std::string& name = names_[i];
    const auto given = givenOfColumn(name);
    if (!given && name != "name" && name != "units" && !driverParameterNamed(name))
      continue;  // not read: any number of them
    // Names are compared without their units, so "D (cm)" and "D (in)" are two columns of one
    // quantity. The positions in the message count from 1.
    for (std::size_t j = i + 1; j < names_.size(); ++j) {
      if (names_[j] != name) continue;
      return filled("two {} columns, {} and {}",
                    {(given ? std::string(quantityOf(*given).label) : name), std::to_string(i + 1),
                     std::to_string(j + 1)});
    }
  }
  return {};
}

// A column that the header lacks, or that lies past the record's kept fields, reads as empty. The
// static string keeps the returned reference valid in that case; otherwise it points into the
// record and must not outlive it.
const std::string& BatchColumns::field(const BatchRecord& record, const std::string& name) const {
  static const std::string kNone;
  const auto at = at_.find(name);
  return at == at_.end() || at->second >= record.fields.size() ? kNone : record.fields[at->second];
}

// Why a field that the designs read is no text: the first that is not UTF-8.
std::string BatchColumns::badField(const BatchRecord& record) const {
  for (std::size_t i = 0; i < names_.size() && i < record.fields.size(); ++i) {
    const std::string& name = names_[i];
    const std::size_t bad = invalidUtf8At(record.fields[i]);
    if (bad == std::string::npos) continue;
    const auto given = givenOfColumn(name);
    if (!given && name != "name" && name != "units" && !driverParameterNamed(name))
      continue;  // not read
    return filled(
        "the {} field is not valid UTF-8 at byte {}",
        {(given ? std::string(quantityOf(*given).label) : name), std::to_string(bad + 1)});
  }
  return {};
}

// A number's field; a decimal comma made a point where the file has them.
std::string BatchColumns::number(const BatchRecord& record, std::size_t at) const {
  if (at >= record.fields.size()) return {};
  std::string text = record.fields[at];
  // Only a single comma in a text without a point is changed: "7,5" becomes "7.5", while "1.234,5"
  // and "1,234,5" stay as typed.
  if (decimalComma_ && text.find('.') == std::string::npos) {
    if (const std::size_t comma = text.find(',');
        comma != std::string::npos && text.find(',', comma + 1) == std::string::npos)
      text[comma] = '.';
  }
  return text;
}

// Why the unit of a quantity's column is not the row's, if it is not.
std::string BatchColumns::unitProblem(Given given, UnitSystem units) const {
  const auto at = at_.find(column(given));
  // A column without a unit in its name fits rows of both systems.
  if (at == at_.end() || units_[at->second].empty()) return {};
  const std::string& unit = units_[at->second];
  for (const UnitNames& names : kUnitNames) {
    if (names.given != given) continue;
    if (named(units == UnitSystem::metric ? names.metric : names.imperial, unit)) return {};
    // Tells a unit of the other system from an unknown one for the message: "L" over VB in an
    // imperial row is the other system's, "gal" is no unit of it.
    const bool other = named(units == UnitSystem::metric ? names.imperial : names.metric, unit);
    return filled(
        "the {} column is in '{}', {}: {} units have {}",
        {quantityOf(given).label, excerpt(unit),
         (other ? "the other system's unit" : "no unit of it"),
         (units == UnitSystem::metric ? "metric" : "imperial"), unitOf(quantityOf(given), units)});
  }
  return {};
}

Result<DesignRequest> BatchColumns::requestOf(const BatchRecord& record) const {
  // A record cut short may also have too few fields, so these causes are told before the count is
  // compared.
  if (record.endless)
    return designFailure("the row is longer than {} bytes: the file is read no further",
                         {std::to_string(BatchRecord::kLongestRecord)});
  if (record.broken) return designFailure("a quoted field is not closed");
  if (record.overlong)
    return designFailure("a field is longer than {} bytes",
                         {std::to_string(BatchRecord::kLongestField)});
  // fieldCount includes fields beyond those kept, so a row wider than the bound is still compared
  // by its true width.
  if (record.fieldCount != count_) {
    return designFailure("expected {} fields as in the header, found {}",
                         {std::to_string(count_), std::to_string(record.fieldCount)});
  }
  if (std::string bad = badField(record); !bad.empty()) return designFailure(std::move(bad));
  auto name = readName(field(record, "name"));
  if (!name) return std::move(name).failure().as(FailureKind::design);
  UnitSystem rowUnits = defaultUnits_;
  if (has("units")) {
    const std::string units = lowerCase(field(record, "units"));
    // With a units column each row must name its system, in any case; an empty field is refused
    // and does not fall back to the run's units.
    if (units != "metric" && units != "imperial")
      return designFailure("invalid units '{}': metric or imperial",
                           {excerpt(field(record, "units"))});
    rowUnits = units == "metric" ? UnitSystem::metric : UnitSystem::imperial;
  }
  const auto value = [&](Given given) {
    const auto at = at_.find(column(given));
    return Value::read(at == at_.end() ? std::string() : number(record, at->second));
  };
  DesignRequest request{std::move(*name), rowUnits,     value(Given::VB), value(Given::F1),
                        value(Given::D),  std::nullopt, std::nullopt,     {}};
  // An empty driver field leaves the run's parameter as it is; a unit in
  // the column's name goes with a bare number.
  for (int p = 0; p < kDriverParameterCount; ++p) {
    if (!driverAt_[p] || *driverAt_[p] >= record.fields.size() ||
        record.fields[*driverAt_[p]].empty())
      continue;
    std::string text = number(record, *driverAt_[p]);
    const std::string& unit = units_[*driverAt_[p]];
    // Only a text that reads as a bare number takes the column's unit: "30" under "fs (Hz)"
    // becomes "30Hz". number() comes first, so that a decimal comma is already a point here.
    if (!unit.empty() && readDecimalDouble(text)) text += unit;
    request.driver[p] = std::move(text);
  }
  // One of W and H filled is enough to make the row a slot. A file may thus have D, W and H
  // columns and mix both kinds of row.
  const bool slotRow = slot() && !(field(record, column(Given::W)).empty() &&
                                   field(record, column(Given::H)).empty());
  // Only the columns that define this row's shape are checked, so the unit over D cannot fail a
  // slot row, nor those over W and H a row given by D.
  for (const Given given : {Given::VB, Given::F1, slotRow ? Given::W : Given::D, Given::H}) {
    if (given == Given::H && !slotRow) continue;
    if (std::string problem = unitProblem(given, rowUnits); !problem.empty())
      return designFailure(std::move(problem));
  }
  // A row with W and H is a slot; its D (the equivalent diameter of the
  // program's own output) is not read.
  if (slot() &&
      !(field(record, column(Given::W)).empty() && field(record, column(Given::H)).empty())) {
    request.W = value(Given::W);
    request.H = value(Given::H);
  }
  return request;
}

}  // namespace dualreflex
