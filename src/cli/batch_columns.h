#pragma once
// The columns of a batch file and the design of each of its rows. The
// header names the columns in any case and order: name, units, VB, F1 and D
// (or W and H for a slot); other columns are carried along unread. A name
// may carry its unit in parentheses ("VB (L)", "D (cm)"), which each row's
// units must agree with; without a units column, every row has the run's.
// A semicolon-separated file's numbers may have a decimal comma ("7,5").
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_reader.h"
#include "cli/design_request.h"
#include "cli/failure.h"

namespace dualreflex {

class BatchColumns {
 public:
  /// The columns of the header record; `units` for a file without a units
  /// column, and whether a number's comma is its decimal point.
  BatchColumns(const BatchRecord& header, UnitSystem units, bool decimalComma);
  BatchColumns() = default;

  /// The columns that a design needs and the header lacks, as a message
  /// lists them ("units, D (or W and H)"); empty when none is missing.
  std::string missing() const;
  bool slot() const { return has("w") && has("h"); }
  /// A column that the designs read and the header names twice, as a
  /// message says it ("two VB columns, 3 and 4"); empty when there is none.
  std::string twice() const;

  /// Whether the header has columns of driver parameters (fs, qts, ...).
  bool hasDriver() const;

  /// The design of one row; a failed design that says why the row gives none.
  Result<DesignRequest> requestOf(const BatchRecord& record) const;

 private:
  bool has(const std::string& name) const { return at_.count(name) != 0; }
  const std::string& field(const BatchRecord& record, const std::string& name) const;
  std::string badField(const BatchRecord& record) const;
  std::string number(const BatchRecord& record, std::size_t at) const;
  std::string unitProblem(Given given, UnitSystem units) const;

  std::size_t count_ = 0;                  // fields in the header
  std::map<std::string, std::size_t> at_;  // lower-case name -> index
  std::vector<std::string> names_;         // lower-case, in the header's order
  std::vector<std::string> units_;         // each column's unit in parentheses, as typed
  UnitSystem defaultUnits_ = UnitSystem::metric;
  bool decimalComma_ = false;
  std::optional<std::size_t> driverAt_[kDriverParameterCount];  // the driver's columns
};

}  // namespace dualreflex
