// The UTF-8 decoder, against the table of well-formed byte sequences; the
// validity check and the encoder beside it; the excerpt of a text that the
// messages show.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "cli/excerpt.h"
#include "fuzz_support.h"

using namespace dualreflex;
using dualreflex::fuzz::check;

namespace {

// What a text is made of: each character (its code point), each byte that
// begins none (-1), each sequence that a byte broke off (-2, the byte begins
// the next), and a sequence that the end of the text left unfinished (-3).
std::vector<long> expected(std::string_view text) {
  struct Lead {
    int continuations;
    std::uint8_t lowest, highest;  // of the first continuation
  };
  std::vector<long> parts;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {
      parts.push_back(b);
      ++i;
      continue;
    }
    Lead lead;
    if (b >= 0xC2 && b <= 0xDF)
      lead = {1, 0x80, 0xBF};
    else if (b == 0xE0)
      lead = {2, 0xA0, 0xBF};
    else if (b >= 0xE1 && b <= 0xEC)
      lead = {2, 0x80, 0xBF};
    else if (b == 0xED)
      lead = {2, 0x80, 0x9F};
    else if (b >= 0xEE && b <= 0xEF)
      lead = {2, 0x80, 0xBF};
    else if (b == 0xF0)
      lead = {3, 0x90, 0xBF};
    else if (b >= 0xF1 && b <= 0xF3)
      lead = {3, 0x80, 0xBF};
    else if (b == 0xF4)
      lead = {3, 0x80, 0x8F};
    else {
      parts.push_back(-1);
      ++i;
      continue;
    }
    long code = b & (0x3F >> lead.continuations);
    std::size_t j = i + 1;
    long part = 0;
    for (int k = 0; k < lead.continuations; ++k, ++j) {
      if (j == text.size()) {
        part = -3;
        break;
      }
      const auto c = static_cast<std::uint8_t>(text[j]);
      if (c < (k == 0 ? lead.lowest : 0x80) || c > (k == 0 ? lead.highest : 0xBF)) {
        part = -2;
        break;
      }
      code = code << 6 | (c & 0x3F);
    }
    parts.push_back(part == 0 ? code : part);
    i = j;
  }
  return parts;
}

// The same, as the program's decoder tells it.
std::vector<long> decoded(std::string_view text) {
  std::vector<long> parts;
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (decoder.feed(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Step::pending: break;
      case Utf8Step::complete: parts.push_back(decoder.character()); break;
      case Utf8Step::invalid: parts.push_back(-1); break;
      case Utf8Step::cutShort:
        check(!decoder.pending(), "a sequence cut short is forgotten");
        parts.push_back(-2);
        --i;
        break;
    }
  }
  if (decoder.pending()) parts.push_back(-3);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<long> parts = expected(text);
  check(decoded(text) == parts, "the decoder reads the well-formed sequences and no more", text);

  // The first bad part's offset, or none; the characters encode back.
  std::size_t at = 0, firstBad = std::string_view::npos;
  std::string encoded;
  for (const long part : parts) {
    if (part < 0) {
      firstBad = at;
      break;
    }
    const std::size_t before = encoded.size();
    appendUtf8(encoded, static_cast<char32_t>(part));
    at += encoded.size() - before;
  }
  check(invalidUtf8At(text) == firstBad, "invalidUtf8At tells the first bad sequence", text);
  if (firstBad == std::string_view::npos)
    check(encoded == text, "the characters encode back", text);

  // An excerpt: the whole text up to 80 parts, else its first 80 and "...",
  // shown with visible escapes; no control character in either.
  const std::string shown = excerpt(text);
  if (parts.size() <= 80) {
    check(shown == visibleText(text), "a short text is shown whole", text);
  } else {
    check(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0,
          "a long text is shown with ...", shown);
    const std::string_view head = std::string_view(shown).substr(0, shown.size() - 3);
    bool found = false;
    for (std::size_t cut = 1; cut < text.size() && !found; ++cut)
      found =
          expected(text.substr(0, cut)).size() == 80 && visibleText(text.substr(0, cut)) == head;
    check(found, "an excerpt shows the text's first 80 characters", shown);
  }
  for (const char c : shown) {
    const auto byte = static_cast<std::uint8_t>(c);
    check(byte >= 0x20 && byte != 0x7F, "an excerpt holds no control byte", shown);
  }
  return 0;
}
