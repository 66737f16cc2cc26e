#include "web/web_display.h"

#include "web/page.h"
#include "web/screen_lines.h"

namespace dualreflex {

void WebDisplay::show(const CellGrid& grid, const LineSet& changed) {
  for (int line = 0; line < kScreenLines; ++line)
    if (changed.test(line)) page::showLine(line, runsOfLine(grid[line]));
}

}  // namespace dualreflex
