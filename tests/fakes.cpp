/*
 * Runs the wired-up program until its scripted keys give out, and turns cell grids into plain
 * strings that tests can compare.
 */
#include "fakes.h"

namespace dualreflex::testing {

std::optional<Outcome> Harness::run() {
  try {
    return program.run();
  } catch (const KeysExhausted&) {
    // Empty means that the program was still waiting for a key, not that it ended.
    return std::nullopt;
  }
}

DesignRecord workedDesign() {
  DesignRecord r;
  r.systemName = "TEST";
  r.VB = 60;
  r.F1 = 40;
  r.D = 5;
  computeDesign(r, UnitSystem::metric);
  return r;
}

// The line must be 1 to 25, as the index is not checked.
std::string lineText(const CellGrid& grid, int line) {
  std::string text;
  for (const Cell& cell : grid[line - 1]) text.push_back(static_cast<char>(cell.code));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string screenText(const CellGrid& grid) {
  std::string text;
  for (int line = 1; line <= kScreenLines; ++line) {
    if (line > 1) text += '\n';
    text += lineText(grid, line);
  }
  return text;
}

std::vector<std::string> invertedCells(const CellGrid& grid) {
  std::vector<std::string> cells;
  for (int line = 0; line < kScreenLines; ++line)
    for (int column = 0; column < kScreenColumns; ++column)
      if (grid[line][column].inverted)
        cells.push_back(std::to_string(line + 1) + ":" + std::to_string(column + 1));
  return cells;
}

}  // namespace dualreflex::testing
