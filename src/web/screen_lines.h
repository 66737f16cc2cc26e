#pragma once
#include <string>
#include <vector>

#include "console/display.h"

namespace dualreflex {

/// A stretch of one screen line whose cells are all shown plainly or all inverted.
struct TextRun {
  std::string utf8;  // the cells' glyphs, code 0 as a blank
  bool inverted = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// One screen line of 80 cells as its runs, in order, all 80 cells included.
std::vector<TextRun> runsOfLine(const std::array<Cell, kScreenColumns>& line);

}  // namespace dualreflex
