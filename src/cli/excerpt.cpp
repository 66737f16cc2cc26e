/*
 * Cuts a text after its 80th character for quoting in a message, decoding byte by byte so that the
 * cut falls between characters.
 */
#include "cli/excerpt.h"

#include <cstdint>

#include "base/utf8.h"

namespace dualreflex {

std::string excerpt(std::string_view text) {
  constexpr std::size_t kShown = 80;
  Utf8Decoder decoder;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    Utf8Step step = decoder.feed(byte);
    if (step == Utf8Step::cutShort) {
      // the unfinished character counts as one; this byte begins the next
      if (++characters == kShown) return visibleText(text.substr(0, i)) + "...";
      step = decoder.feed(byte);
    }
    // A text of exactly 80 characters has no byte left here, so it gets no "...".
    if (step != Utf8Step::pending && ++characters == kShown && i + 1 < text.size())
      return visibleText(text.substr(0, i + 1)) + "...";
  }
  return visibleText(text);
}

}  // namespace dualreflex
