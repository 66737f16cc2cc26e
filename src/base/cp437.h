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

/// One glyph in UTF-8 (code 0 as a blank).
void appendGlyphUtf8(std::string& out, std::uint8_t code);

}  // namespace dualreflex
