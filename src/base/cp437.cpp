#include "base/cp437.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace dualreflex {

namespace {

// clang-format off
// Sixteen glyphs a row, in UTF-8; row 0 begins with the blank that stands for code 0.
constexpr std::string_view kGlyphRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO",  "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ",  "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",  "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

// The same rows for a terminal without Unicode.
constexpr std::string_view kAsciiRows[16] = {
    " @@vvcs*o0o%%##*", "><|!PS_|^v><L-^v", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~^",
    "CueaaaaceeeiiiAA", "EaAooouuyOUcLYPf", "aiounNao?--24!<>", "###||||+++|+++++",
    "++++-++++++++=++", "+++++++++++#####", "aBGpSsmtFTOd8fen", "=+><||/=o..Vn2# ",
};
// clang-format on

struct Tables {
  std::array<char32_t, 256> glyph{};
  std::unordered_map<char32_t, std::uint8_t> code;
  Tables() {
    for (int row = 0; row < 16; ++row) {
      const std::string_view utf8 = kGlyphRows[row];
      std::size_t i = 0;
      for (int column = 0; column < 16; ++column) {
        char32_t c = static_cast<unsigned char>(utf8[i++]);
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more) c &= 0x3F >> more;
        while (more--) c = (c << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
        glyph[row * 16 + column] = c;
      }
    }
    // Typed characters map back to their codes; the blank is 32, not 0.
    for (int c = 255; c >= 1; --c) code[glyph[c]] = static_cast<std::uint8_t>(c);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

char32_t glyphOf(std::uint8_t code) { return tables().glyph[code]; }

char asciiStandIn(std::uint8_t code) { return kAsciiRows[code / 16][code % 16]; }

std::optional<std::uint8_t> codeOf(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  const auto& map = tables().code;
  const auto found = map.find(character);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void appendGlyphUtf8(std::string& out, std::uint8_t code) { appendUtf8(out, glyphOf(code)); }

std::string utf8OfCodes(std::string_view codes) {
  std::string out;
  for (const char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    if ((code >= 1 && code < 32) || code == 127) {
      out.push_back(c);
    } else {
      appendGlyphUtf8(out, code);
    }
  }
  return out;
}

std::optional<std::string> codesOfUtf8(std::string_view utf8, std::string* offending) {
  std::string codes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    bool valid = more >= 0 && lead < 0xF5 && i + more < utf8.size() + (more == 0 ? 1 : 0);
    char32_t c = more > 0 ? lead & (0x3F >> more) : lead;
    for (int k = 1; valid && k <= more; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    const std::size_t length = more > 0 ? more + 1 : 1;
    const auto code = valid ? codeOf(c) : std::nullopt;
    if (!code || *code == 0) {
      if (offending != nullptr) *offending = std::string(utf8.substr(i, length));
      return std::nullopt;
    }
    codes.push_back(static_cast<char>(*code));
    i += length;
  }
  return codes;
}

}  // namespace dualreflex
