#pragma once
#include <string>

namespace dualreflex {

/// A text of the program: a sequence of 8-bit character codes.
using Text = std::string;

}  // namespace dualreflex
