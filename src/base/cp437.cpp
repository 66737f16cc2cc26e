#include "base/cp437.h"

#include <array>
#include <string_view>

#include "base/utf8.h"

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

// The glyph of each code, made from the rows at the first call.
struct Tables {
  std::array<char32_t, 256> glyph{};
  Tables() {
    std::size_t next = 0;
    for (const std::string_view row : kGlyphRows)
      forEachCharacter(row, [&](char32_t c) { glyph[next++] = c; });
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

char32_t glyphOf(std::uint8_t code) { return tables().glyph[code]; }

char asciiStandIn(std::uint8_t code) { return kAsciiRows[code / 16][code % 16]; }

// Typed characters back to their codes: the first code with the glyph (the
// blank is 32, not 0), found by looking through the codes (a sorted table
// to search would cost more of the web page's download than the look takes).
std::optional<std::uint8_t> codeOf(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  const auto& glyph = tables().glyph;
  for (int c = 1; c <= 0xFF; ++c)
    if (glyph[c] == character) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

void appendGlyphUtf8(std::string& out, std::uint8_t code) { appendUtf8(out, glyphOf(code)); }

}  // namespace dualreflex
