#include "base/cp437.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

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

struct Tables {
  std::array<char32_t, 256> glyph{};
  // Typed characters back to their codes, in the order of the characters;
  // the blank is 32, not 0.
  std::array<std::pair<char32_t, std::uint8_t>, 255> code{};
  Tables() {
    std::size_t next = 0;
    for (const std::string_view row : kGlyphRows)
      forEachCharacter(row, [&](char32_t c) { glyph[next++] = c; });
    for (int c = 1; c <= 255; ++c) code[c - 1] = {glyph[c], static_cast<std::uint8_t>(c)};
    std::sort(code.begin(), code.end());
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
  const auto& codes = tables().code;
  const auto found =
      std::lower_bound(codes.begin(), codes.end(), std::pair<char32_t, std::uint8_t>{character, 0});
  if (found == codes.end() || found->first != character) return std::nullopt;
  return found->second;
}

void appendGlyphUtf8(std::string& out, std::uint8_t code) { appendUtf8(out, glyphOf(code)); }

}  // namespace dualreflex
