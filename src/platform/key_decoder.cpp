#include "platform/key_decoder.h"

#include <curses.h>

#include "platform/cp437.h"

namespace dualreflex {

namespace {

std::optional<KeyPress> decodeNamed(unsigned int key) {
  switch (key) {
    case KEY_ENTER: return KeyPress{13, 28};
    case KEY_BACKSPACE: return KeyPress{8, 14};
    case KEY_LEFT: return KeyPress{0, 75};
    case KEY_RIGHT: return KeyPress{0, 77};
    case KEY_UP: return KeyPress{0, 72};
    case KEY_DOWN: return KeyPress{0, 80};
    case KEY_HOME: return KeyPress{0, 71};
    case KEY_END: return KeyPress{0, 79};
    case KEY_PPAGE: return KeyPress{0, 73};
    case KEY_NPAGE: return KeyPress{0, 81};
    case KEY_IC: return KeyPress{0, 82};
    case KEY_DC: return KeyPress{0, 83};
    case KEY_BTAB: return KeyPress{0, 15};
    case KEY_F(11): return KeyPress{0, 133};
    case KEY_F(12): return KeyPress{0, 134};
    case KEY_RESIZE: return std::nullopt;
    default: break;
  }
  if (key >= static_cast<unsigned>(KEY_F(1)) && key <= static_cast<unsigned>(KEY_F(10))) {
    return KeyPress{0, static_cast<std::uint8_t>(59 + key - KEY_F(1))};
  }
  return KeyPress{0, 0};  // another key without a character
}

}  // namespace

std::optional<KeyPress> decodeKey(TerminalKey key) {
  if (key.named) return decodeNamed(key.value);
  switch (key.value) {
    case 13: return KeyPress{13, 28};
    case 8:
    case 127: return KeyPress{8, 14};
    case 27: return KeyPress{27, 1};
    case 9: return KeyPress{9, 15};
    default: break;
  }
  if (key.value < 32) return KeyPress{static_cast<std::uint8_t>(key.value), 0};
  const auto code = codeOf(static_cast<char32_t>(key.value));
  if (!code) return std::nullopt;
  return KeyPress{*code, 0};
}

}  // namespace dualreflex
