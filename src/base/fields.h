#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "base/text.h"

namespace dualreflex {

/// The line being typed: 0 to 255 character codes, code 0 included.
using InputLine = std::string;
inline constexpr std::size_t kMaxInputLine = 255;

/// The first field of `line` as a number: decimal with an optional E or D
/// exponent, or &H, &O, &Q, &B and & based integers. An invalid field gives +0.
Extended parseNumericField(const InputLine& line);

/// The number reader's limits, which the messages name: the most digits of
/// a decimal number, the largest power of ten of its value, the largest
/// based integer (&HFFFF).
inline constexpr int kReaderDigits = 18;
inline constexpr int kReaderExponent = 306;
inline constexpr unsigned kReaderLargestBased = 0xFFFF;

/// `text` as one numeric field, read as parseNumericField reads it: empty
/// when the text is not one numeric field throughout. A field of that form
/// past the reader's limits (more than 18 digits, an exponent beyond its
/// range, a based integer above 65535) is 0, as parseNumericField reads it,
/// and sets `beyondLimits`.
std::optional<Extended> readWholeNumber(std::string_view text, bool* beyondLimits = nullptr);

/// The first field of `line` as a text: quoted, or up to the first comma.
Text takeTextField(const InputLine& line);

}  // namespace dualreflex
