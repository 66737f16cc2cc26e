#pragma once
#include <optional>

#include "console/display.h"

namespace dualreflex {

/// The screen as 25 lines of text on the page; a show puts there only the
/// lines that differ from the last one shown. The page always has its grid,
/// and it stays as it is after the end: the last screen, the error line
/// included, remains to be read.
class WebDisplay : public Display {
 public:
  bool selectDisplayMode() override { return true; }
  void show(const CellGrid& grid) override;
  void restoreDisplay() override {}

 private:
  std::optional<CellGrid> shown_;  // empty until the first show
};

}  // namespace dualreflex
