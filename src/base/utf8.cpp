#include "base/utf8.h"

namespace dualreflex {

Utf8Step Utf8Decoder::feed(std::uint8_t byte) {
  if (continuations_ > 0) {
    if (byte < lowest_ || byte > highest_) {
      // Dropping the partial character puts the decoder back at a start, so the same byte can be
      // fed again as a lead byte.
      continuations_ = 0;
      return Utf8Step::cutShort;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    character_ = (character_ << 6) | (byte & 0x3F);
    // Only the first continuation byte can have a narrowed range; later ones take the full one.
    lowest_ = 0x80;
    highest_ = 0xBF;
    return --continuations_ == 0 ? Utf8Step::complete : Utf8Step::pending;
  }
  if (byte < 0x80) {
    character_ = byte;
    return Utf8Step::complete;
  }
  // The lead byte: how many continuation bytes follow, and the range of the
  // first, which rules out overlong forms, surrogates and values past U+10FFFF.
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuations_ = 1;
    character_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuations_ = 2;
    character_ = byte & 0x0F;
    if (byte == 0xE0) lowest_ = 0xA0;
    if (byte == 0xED) highest_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuations_ = 3;
    character_ = byte & 0x07;
    if (byte == 0xF0) lowest_ = 0x90;
    if (byte == 0xF4) highest_ = 0x8F;
  } else {
    // No bytes are awaited here, so the next one fed starts afresh.
    return Utf8Step::invalid;
  }
  return Utf8Step::pending;
}

std::size_t invalidUtf8At(std::string_view text) {
  Utf8Decoder decoder;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!decoder.pending()) start = i;
    switch (decoder.feed(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Step::invalid:
      case Utf8Step::cutShort: return start;
      case Utf8Step::pending:
      case Utf8Step::complete: break;
    }
  }
  // A text that ends inside a character is bad from that character's first byte.
  return decoder.pending() ? start : std::string_view::npos;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool isInvisibleFormat(char32_t c) {
  return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

namespace {

// Writes the low eight bits only, so callers pass values up to 0xFF.
void appendEscape(std::string& out, unsigned value) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

// \u followed by the code point's four hex digits.
void appendCodePointEscape(std::string& out, char32_t c) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
}

void appendVisible(std::string& out, char32_t c) {
  switch (c) {
    case U'\\': out += "\\\\"; return;
    case U'\x1b': out += "\\e"; return;
    case U'\t': out += "\\t"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return appendEscape(out, static_cast<unsigned>(c));
  if (isInvisibleFormat(c)) return appendCodePointEscape(out, c);
  appendUtf8(out, c);
}

// Walks text as UTF-8: each whole character to character(from, to, code
// point), the bytes from `from` to `to`; each byte that belongs to none (not
// UTF-8, or of a character cut short) to loose(byte).
template <typename Character, typename Loose>
void walkUtf8(std::string_view text, Character character, Loose loose) {
  Utf8Decoder decoder;
  std::size_t start = 0;  // where the character being decoded began
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (!decoder.pending()) start = i;
    Utf8Step step = decoder.feed(byte);
    if (step == Utf8Step::cutShort) {
      // the bytes of the unfinished character; this byte may begin the next
      for (std::size_t b = start; b < i; ++b) loose(static_cast<std::uint8_t>(text[b]));
      start = i;
      step = decoder.feed(byte);
    }
    if (step == Utf8Step::complete) character(start, i + 1, decoder.character());
    if (step == Utf8Step::invalid) loose(byte);
  }
  if (decoder.pending())
    for (std::size_t b = start; b < text.size(); ++b) loose(static_cast<std::uint8_t>(text[b]));
}

}  // namespace

std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  walkUtf8(
      text, [&](std::size_t, std::size_t, char32_t c) { appendVisible(out, c); },
      [&](std::uint8_t byte) { appendEscape(out, byte); });
  return out;
}

std::string withoutEightBitControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto isControl = [](std::uint8_t byte) { return byte >= 0x80 && byte <= 0x9F; };
  // A character of UTF-8: all its bytes escaped when one of them is a C1 byte.
  const auto character = [&](std::size_t from, std::size_t to, char32_t) {
    bool control = false;
    for (std::size_t b = from; b < to; ++b)
      control = control || isControl(static_cast<std::uint8_t>(text[b]));
    for (std::size_t b = from; b < to; ++b) {
      if (control) {
        appendEscape(out, static_cast<std::uint8_t>(text[b]));
      } else {
        out += text[b];
      }
    }
  };
  // A byte that is no UTF-8: the terminal's own encoding, such as the
  // system's words in Latin-1 ("diret\xf3rio" of strerror in pt_BR.ISO-8859-1),
  // as it is; a C1 byte escaped.
  const auto loose = [&](std::uint8_t byte) {
    if (isControl(byte)) {
      appendEscape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
  };
  walkUtf8(text, character, loose);
  return out;
}

}  // namespace dualreflex
