#pragma once
// A typed text as the command line's messages quote it.
#include <string>
#include <string_view>

namespace dualreflex {

/// A text as a message shows it: its first 80 characters, and "..." when
/// there are more (a byte that is no UTF-8 counts as one), with controls and
/// bytes that are no UTF-8 as visibleText shows them.
std::string excerpt(std::string_view text);

}  // namespace dualreflex
