#pragma once
#include <cstdint>
#include <optional>

namespace dualreflex {

/// One key as the PC keyboard delivers it: a character code (0 for keys
/// without one) and the scan code.
struct KeyPress {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

/// The PC keyboard's scan codes of the keys that a terminal can deliver.
namespace scan {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;  // Shift+Tab too, with code 0
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;  // with code 0: the Left arrow, an erase key
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

/// The key that typing character `c` gives, as on the PC keyboard: carriage
/// return, backspace (or delete) and tab are the Enter, Backspace and Tab
/// keys; any other ASCII character is its own code, and every other character
/// its code page 437 code. Empty for a character without a code, and for a
/// glyph whose code is an editing key's (code::isEditing): a pasted glyph
/// never edits the line.
std::optional<KeyPress> keyOfCharacter(char32_t c);

/// The keys typed, in order. Abstract so the line editor can run headless in
/// tests; the terminal implementation is TtyTerminal.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// Takes the next key, waiting (without using the processor) until one is
  /// typed. Empty when no key can come any more: the terminal's input has
  /// ended or it has hung up.
  virtual std::optional<KeyPress> nextKey() = 0;
};

}  // namespace dualreflex
