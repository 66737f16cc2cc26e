#pragma once
#include "console/display.h"

namespace dualreflex {

/// The screen as 25 lines of text on the page. The page always has its grid,
/// and it stays as it is after the end: the last screen, the error line
/// included, remains to be read.
class WebDisplay : public Display {
 public:
  bool selectDisplayMode() override { return true; }
  void show(const CellGrid& grid, const LineSet& changed) override;
  void restoreDisplay() override {}
};

}  // namespace dualreflex
