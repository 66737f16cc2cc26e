#pragma once
#include <cstdint>
#include <optional>

namespace dualreflex {

/// The Unicode character that shows code page 437 glyph `code` (code 0 as a blank).
char32_t glyphOf(std::uint8_t code);

/// A printable ASCII stand-in for glyph `code`, for terminals that cannot show Unicode.
char asciiStandIn(std::uint8_t code);

/// The code page 437 code of a typed character; empty when it has none.
std::optional<std::uint8_t> codeOf(char32_t character);

}  // namespace dualreflex
