#pragma once
#include <memory>
#include <string>

#include "console/display.h"
#include "console/keyboard.h"
#include "platform/key_decoder.h"
#include "platform/painter.h"
#include "platform/terminfo.h"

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
  std::string whyUnavailable() const override;
  void show(const CellGrid& grid) override;
  void restoreDisplay() override;
  std::optional<KeyPress> nextKey() override;

  /// Rings the terminal's bell; safe to call from another thread, and
  /// after the terminal object is gone.
  static void ringBell();

 private:
  void followResize();

  std::string why_;  // why selectDisplayMode failed
  bool active_ = false;
  int escapeDelay_ = kDefaultEscapeDelay;
  KeyDecoder decoder_{false};
  std::unique_ptr<Painter> painter_;
};

/// The painter's sequences from the terminal's capabilities, with their
/// padding put out; glyphs in UTF-8 when `unicode`.
TerminalSequences sequencesOfTerminal(const terminfo::Capabilities& capabilities, bool unicode);

/// `TERM=value` for a message, control characters and bytes of 127 and
/// more shown as \xNN; says whether it is unset or empty.
std::string termSetting(const char* term);
/// Why setupterm found no description: TERM unset or empty, no such entry,
/// or no terminfo database (setupterm's status -1).
std::string unknownTerminalType(const char* term, int setuptermStatus);
/// What the terminal cannot do that the program needs, in words with the
/// capabilities' names ("place the cursor (cup), clear the screen (clear)");
/// empty when it can do everything.
std::string lackingCapabilities(const TerminalSequences& seq);

/// The escape delay that the ESCDELAY setting asks for (milliseconds), or
/// `fallback` when it is unset or not a number of 0 to 10000.
int escapeDelayFrom(const char* setting, int fallback);

}  // namespace dualreflex
