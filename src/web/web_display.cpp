/*
 * Compares each new grid, line by line, with a kept copy of the last.
 */
#include "web/web_display.h"

#include "web/page.h"
#include "web/screen_lines.h"

namespace dualreflex {

void WebDisplay::show(const CellGrid& grid) {
  // Before the first show every line is sent.
  for (int line = 0; line < kScreenLines; ++line)
    if (!shown_ || (*shown_)[line] != grid[line]) page::showLine(line, runsOfLine(grid[line]));
  shown_ = grid;
}

}  // namespace dualreflex
