#pragma once
#include <optional>

#include "console/keyboard.h"

namespace dualreflex {

/// What the terminal delivered: a typed character or a named key.
struct TerminalKey {
  bool named;          // a function, cursor or editing key (a curses KEY_ code)
  unsigned int value;  // the key code, or the character typed
};

/// The PC key press for a terminal key: Enter 13, Backspace (127 or 8) 8,
/// cursor, editing and function keys code 0 with their scan codes, characters
/// their code page 437 codes. Empty for a key to be ignored.
std::optional<KeyPress> decodeKey(TerminalKey key);

}  // namespace dualreflex
