#pragma once
// The builder's table of a sweep or a batch with the designs side by side:
// one column a design, headed by its name (or where it was given: "--d 4",
// "rows.csv:3"), one row a quantity with its unit once, as many columns as
// the width holds, then the next block. A block holds designs of one unit
// system; only the designs of the block being filled are held.
#include <cstddef>
#include <string>
#include <vector>

#include "cli/design_request.h"
#include "cli/formats.h"

namespace dualreflex {

class SideBySideTable {
 public:
  /// Blocks at most `width` characters wide.
  explicit SideBySideTable(std::size_t width) : width_(width) {}

  /// A design, headed by `heading`: the bytes of a block that it does not
  /// fit in, or nothing while the block fills.
  std::string add(const ComputedDesign& design, const std::string& heading);
  /// The last block's bytes (nothing when none is held).
  std::string finish();

 private:
  struct Column {
    std::string heading;
    std::vector<TableRow> rows;
    std::size_t width = 0;
  };
  std::string block();
  std::size_t labelWidth(const std::vector<Column>& columns) const;

  std::size_t width_;
  UnitSystem units_ = UnitSystem::metric;
  std::vector<Column> columns_;
  bool first_ = true;  // no block written yet: blocks are separated by an empty line
};

/// The width of the terminal that `stream` is, or 80 for any other stream.
std::size_t tableWidth(std::FILE* stream);

}  // namespace dualreflex
