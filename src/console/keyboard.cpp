/*
 * Maps one character to a key press, trying the editing keys first, then ASCII, then code page
 * 437.
 */
#include "console/keyboard.h"

#include "base/codes.h"
#include "base/cp437.h"

namespace dualreflex {

std::optional<KeyPress> keyOfCharacter(char32_t c) {
  switch (c) {
    case code::kCarriageReturn: return KeyPress{code::kCarriageReturn, scan::kEnter};
    case code::kBackspace:
    case code::kDelete: return KeyPress{code::kBackspace, scan::kBackspace};
    case code::kTab: return KeyPress{code::kTab, scan::kTab};
    default: break;
  }
  // Returning before the isEditing test lets ASCII control characters such as Escape through to
  // the line editor.
  if (c < 0x80) return KeyPress{static_cast<std::uint8_t>(c), scan::kNone};
  const auto cp437 = codeOf(c);
  if (!cp437 || code::isEditing(*cp437)) return std::nullopt;
  return KeyPress{*cp437, scan::kNone};
}

}  // namespace dualreflex
