#pragma once
#include "console/display.h"
#include "console/keyboard.h"
#include "platform/key_decoder.h"

struct screen;

namespace dualreflex {

/// The program's screen and keyboard on a terminal: the grid drawn through
/// ncursesw in the alternate screen, white on black, every code as its code
/// page 437 glyph; keys read in raw mode straight from standard input and
/// decoded by KeyDecoder.
class CursesTerminal : public Display, public Keyboard {
 public:
  /// The escape delay when ESCDELAY does not set one, in milliseconds.
  static constexpr int kDefaultEscapeDelay = 25;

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
  void followResize();

  ::screen* session_ = nullptr;
  bool unicode_ = false;
  bool colour_ = false;
  int escapeDelay_ = kDefaultEscapeDelay;
  KeyDecoder decoder_{false};
  CellGrid grid_{};
};

/// The escape delay that the ESCDELAY setting asks for (milliseconds), or
/// `fallback` when it is unset or not a number of 0 to 10000.
int escapeDelayFrom(const char* setting, int fallback);

}  // namespace dualreflex
