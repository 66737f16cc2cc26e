/*
 * Fills the `{}` holes of a pattern with text pieces in one left-to-right pass. The room is
 * reserved first from the pieces' lengths, and then pattern words and pieces are appended in turn.
 * A piece's size_ doubles as its kind: three reserved values mark a C string, a Text or a number.
 */
#include "base/text.h"

#include <cassert>
#include <cstring>

#include "base/printed_number.h"

namespace dualreflex {

std::string_view TextPiece::view() const {
  if (size_ == kText) return *static_cast<const Text*>(address_);
  const char* text = static_cast<const char*>(address_);
  return {text, size_ == kCString ? std::strlen(text) : size_};
}

void TextPiece::appendTo(Text& text) const {
  if (size_ != kFixed) {
    text += view();
  } else if (fitsFixed(number_, decimals_)) {
    appendFixed(text, number_, decimals_);
  } else {
    text += "null";
  }
}

std::size_t TextPiece::sizeGuess() const { return size_ == kFixed ? 8 : view().size(); }

Text filledPieces(const char* pattern, const TextPiece* pieces, std::size_t count) {
  Text text;
  appendFilledPieces(text, pattern, pieces, count);
  return text;
}

void appendFilledPieces(Text& text, const char* pattern, const TextPiece* pieces,
                        std::size_t count) {
  // Each hole's two characters give way to its piece (the room only: a
  // number's length is guessed).
  std::size_t size = text.size() + std::strlen(pattern) - 2 * count;
  for (std::size_t k = 0; k < count; ++k) size += pieces[k].sizeGuess();
  text.reserve(size);
  const TextPiece* const end = pieces + count;
  const char* words = pattern;
  for (const char* at = pattern;; ++at) {
    const bool hole = at[0] == '{' && at[1] == '}';
    if (!hole && *at != '\0') continue;
    text.append(words, static_cast<std::size_t>(at - words));
    if (!hole) break;
    assert(pieces != end);
    if (pieces != end) (pieces++)->appendTo(text);
    // Steps over both braces: `at` moves onto the `}`, the loop's own increment moves past it, and
    // `words` marks that same place. In "a{}b" the hole is at 1, and `words` becomes 3.
    words = ++at + 1;
  }
  assert(pieces == end);
}

}  // namespace dualreflex
