#pragma once
#include <string>
#include <string_view>

namespace dualreflex {

/// A text of the program: a sequence of 8-bit character codes.
using Text = std::string;

/// A blank, as values, fields and lines of the command line's inputs may have
/// around them: a space or a tab.
constexpr bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

/// text without the blanks at either end.
constexpr std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpaceOrTab(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace dualreflex
