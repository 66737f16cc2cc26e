#pragma once
#include <cstdint>

namespace dualreflex {

/// The control codes that the screen, the line editor and the printer give a
/// meaning to.
namespace code {
inline constexpr std::uint8_t kNone = 0;  // a key without a character; an empty cell
inline constexpr std::uint8_t kBell = 7;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kHome = 11;
inline constexpr std::uint8_t kFormFeed = 12;
inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kCursorRight = 28;
inline constexpr std::uint8_t kCursorLeft = 29;
inline constexpr std::uint8_t kCursorUp = 30;
inline constexpr std::uint8_t kCursorDown = 31;
inline constexpr std::uint8_t kBlank = 32;
inline constexpr std::uint8_t kDelete = 127;
/// Below this a code is a control code and takes no column on paper.
inline constexpr std::uint8_t kFirstPrintable = 32;

/// Whether the line editor acts on the code (Backspace, Enter, Escape): a
/// glyph of such a code, pasted or in a name, never edits the line.
constexpr bool isEditing(std::uint8_t c) {
  return c == kBackspace || c == kCarriageReturn || c == kEscape;
}
}  // namespace code

}  // namespace dualreflex
