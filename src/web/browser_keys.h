#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

namespace dualreflex {

/// The modifier keys held with a browser key, as bits.
namespace modifier {
inline constexpr unsigned kCtrl = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kShift = 4;
inline constexpr unsigned kMeta = 8;
}  // namespace modifier

/// What a key pressed in the browser is to the program.
struct BrowserKey {
  /// The program takes the key: the browser does nothing else with it.
  bool taken = false;
  /// The key the program reads; empty for a taken key that gives none (a
  /// character without a code page 437 code, ignored as in the terminal).
  std::optional<KeyPress> key;
};

/// A browser key event (`key` is KeyboardEvent.key, in UTF-8) as the PC
/// keyboard would give it, the same codes as the terminal's: characters by
/// their code page 437 code, Enter, Backspace, Tab, Escape and Ctrl+letter as
/// their control codes, the cursor and editing keys and Alt with a character
/// as code 0. The browser keeps its own: the function keys, Meta with
/// anything, Ctrl with Shift, with a digit or with one of the letters of its
/// shortcuts (copy, paste, find, print, reload...), Ctrl or Alt with a cursor
/// key, Shift+Tab, and modifier keys alone.
BrowserKey keyOfBrowserKey(std::string_view key, unsigned modifiers);

/// The keys of a text pasted, or typed on an on-screen keyboard: each
/// character as typing it gives (keyOfCharacter), a line end (CR LF, CR or
/// LF) as one Enter; characters without a key are left out.
std::vector<KeyPress> keysOfText(std::string_view utf8);

}  // namespace dualreflex
