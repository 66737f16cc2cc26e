#pragma once
#include <optional>

#include "base/text.h"

namespace dualreflex {

/// The number text of `value`: a sign position ("-" or a blank), up to 16
/// significant digits in whole, fixed or exponent form, and one trailing
/// blank. Empty when the value is not finite.
std::optional<Text> formatNumber(float value);

}  // namespace dualreflex
