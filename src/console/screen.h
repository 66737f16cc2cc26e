#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "console/display.h"
#include "console/tone_player.h"

namespace dualreflex {

/// The write position. Lines 1 to 24 are written; line 25 is never reached.
struct ScreenCursor {
  int line = 1;
  int column = 1;
  /// Set when a write ended in column 80 of line 24: the scroll waits for more output.
  bool scrollPending = false;
};

/// The 80 x 25 character screen: writing with wrap, deferred scroll of line
/// 24, tab columns, the control characters, and the beep. Writes collect in
/// the grid; the display is brought up to date by updateDisplay and before a
/// tone, the wait for tones and the restore.
class Screen {
 public:
  Screen(Display& display, ToneSink& tones) : display_(display), tones_(tones) {}

  bool selectDisplayMode();
  /// Why selectDisplayMode failed, where the display knows; else empty.
  std::string whyUnavailable() const { return display_.whyUnavailable(); }
  void restoreDisplay();
  void clearScreen();
  /// Writes every character at the cursor, with no fit rule.
  void writeText(std::string_view text);
  /// Starts a new line first when a text of at most 80 characters would not
  /// fit in the rest of the line, then writes it.
  void writeItem(std::string_view text);
  /// Moves to column ((n - 1) mod 80) + 1 by writing blanks; n below 1 or above 256 means 1.
  void tabTo(std::int16_t n);
  void endLine();
  void beep();
  void waitForTones();
  /// Shows what was written since the last update. Called before the
  /// program waits: for a key, for a slow device, for the end.
  void updateDisplay();

  /// Inverts the cell at the write position: the line editor's input cursor.
  /// Inverting the same cell again restores it.
  void invertCursorCell();

  const ScreenCursor& cursor() const { return cursor_; }
  const CellGrid& grid() const { return grid_; }

 private:
  void blankAll();  // the blank grid and the cursor home: clearScreen and a form feed
  void drawGlyph(std::uint8_t code, bool lastOfText);
  void nextLine();
  void scroll();
  void performPendingScroll();

  Display& display_;
  ToneSink& tones_;
  CellGrid grid_{};
  ScreenCursor cursor_;
  bool changed_ = false;  // written to since the last update
};

}  // namespace dualreflex
