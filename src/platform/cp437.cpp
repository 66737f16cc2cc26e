#include "platform/cp437.h"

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
        // The lead byte gives the number of continuation bytes, and the mask strips its length
        // bits: é is C3 A9, so 3 shifted by 6 and joined with 29 gives E9. Each row must hold
        // exactly sixteen characters, as nothing checks the index.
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

// Built once, on the first call, and only read afterwards.
const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

char32_t glyphOf(std::uint8_t code) { return tables().glyph[code]; }

// Indexing by column works because these rows take one byte per glyph: code 130 is row 8, column
// 2, an 'e'.
char asciiStandIn(std::uint8_t code) { return kAsciiRows[code / 16][code % 16]; }

std::optional<std::uint8_t> codeOf(char32_t character) {
  // ASCII passes unchanged, control characters included, so Enter stays 13 although glyph 13 is a
  // note.
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  const auto& map = tables().code;
  const auto found = map.find(character);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

}  // namespace dualreflex
