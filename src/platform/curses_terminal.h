#pragma once
#include "console/display.h"
#include "console/keyboard.h"

struct screen;

namespace dualreflex {

/// The program's screen and keyboard on a terminal, through ncursesw: the
/// grid in the alternate screen, white on black, every code as its code page
/// 437 glyph, and keys read in raw mode.
class CursesTerminal : public Display, public Keyboard {
 public:
  CursesTerminal();
  ~CursesTerminal() override;

  bool selectDisplayMode() override;
  void show(const CellGrid& grid, const LineSet& changed) override;
  void restoreDisplay() override;
  std::optional<KeyPress> nextKey() override;

  /// Rings the terminal's bell; safe to call from another thread.
  void ringBell();

 private:
  void drawLine(int line);
  void redrawAll();

  ::screen* session_ = nullptr;
  bool unicode_ = false;
  bool colour_ = false;
  CellGrid grid_{};
};

}  // namespace dualreflex
