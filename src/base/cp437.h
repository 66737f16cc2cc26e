#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dualreflex {

/// The Unicode character that shows code page 437 glyph `code` (code 0 as a blank).
char32_t glyphOf(std::uint8_t code);

/// A printable ASCII stand-in for glyph `code`, for terminals that cannot show Unicode.
char asciiStandIn(std::uint8_t code);

/// The code page 437 code of a typed character; empty when it has none.
std::optional<std::uint8_t> codeOf(char32_t character);

/// The codes of a UTF-8 text, character by character (ASCII as itself).
/// Empty when the text is not UTF-8 or holds a character without a code;
/// `offending` then holds that character's bytes.
std::optional<std::string> codesOfUtf8(std::string_view utf8, std::string* offending = nullptr);

/// A text of codes in UTF-8: control codes (1 to 31, 127) as themselves,
/// every other code as its glyph.
std::string utf8OfCodes(std::string_view codes);

/// One glyph in UTF-8 (code 0 as a blank).
void appendGlyphUtf8(std::string& out, std::uint8_t code);

}  // namespace dualreflex
