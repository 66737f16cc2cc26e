#pragma once
#include <memory>

#include "console/display.h"
#include "console/keyboard.h"
#include "platform/key_decoder.h"
#include "platform/painter.h"

namespace dualreflex {

/// The program's screen and keyboard on the user's terminal: the grid in the
/// terminal's alternate screen, white on black, every code as its code page
/// 437 glyph, painted from the terminal's description (ncurses' terminfo)
/// with only what changed; keys read in raw mode straight from standard input
/// and decoded by KeyDecoder.
class TtyTerminal : public Display, public Keyboard {
 public:
  /// The escape delay when ESCDELAY does not set one, in milliseconds.
  static constexpr int kDefaultEscapeDelay = 25;

  TtyTerminal();
  ~TtyTerminal() override;

  bool selectDisplayMode() override;
  void show(const CellGrid& grid) override;
  void restoreDisplay() override;
  std::optional<KeyPress> nextKey() override;

  /// Rings the terminal's bell; safe to call from another thread, and
  /// after the terminal object is gone.
  static void ringBell();

 private:
  void followResize();

  bool active_ = false;
  int escapeDelay_ = kDefaultEscapeDelay;
  KeyDecoder decoder_{false};
  std::unique_ptr<Painter> painter_;
};

/// The painter's sequences from the current terminal description (after
/// setupterm), with their padding put out; glyphs in UTF-8 when `unicode`.
TerminalSequences sequencesOfTerminal(bool unicode);

/// The escape delay that the ESCDELAY setting asks for (milliseconds), or
/// `fallback` when it is unset or not a number of 0 to 10000.
int escapeDelayFrom(const char* setting, int fallback);

}  // namespace dualreflex
