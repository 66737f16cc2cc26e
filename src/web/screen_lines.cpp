/*
 * Merges neighbouring cells of equal inversion into runs of UTF-8 text.
 */
#include "web/screen_lines.h"

#include "base/cp437.h"

namespace dualreflex {

std::vector<TextRun> runsOfLine(const std::array<Cell, kScreenColumns>& line) {
  std::vector<TextRun> runs;
  for (const Cell& cell : line) {
    // The first cell always opens a run, so back() has one to append to.
    if (runs.empty() || runs.back().inverted != cell.inverted) runs.push_back({{}, cell.inverted});
    appendGlyphUtf8(runs.back().utf8, cell.code);
  }
  return runs;
}

}  // namespace dualreflex
