#pragma once
// The command line's limits, each one constant; the help text and the
// messages are made from them. The texts need the numbers as literals too,
// so each is a macro first and a typed constant after.
#include <cstddef>
#include <cstdint>

#include "base/fields.h"

#define DUALREFLEX_LONGEST_NAME 255
#define DUALREFLEX_MOST_DESIGNS 1000000
#define DUALREFLEX_TEXT_OF(n) #n
#define DUALREFLEX_TEXT(n) DUALREFLEX_TEXT_OF(n)

namespace dualreflex {

/// The longest system name, in characters: what the dialogue's line holds.
inline constexpr std::size_t kLongestName = DUALREFLEX_LONGEST_NAME;
static_assert(kLongestName == kMaxInputLine);

/// The most designs that sweeps may ask for, all swept quantities together.
inline constexpr std::uint64_t kMostDesigns = DUALREFLEX_MOST_DESIGNS;

}  // namespace dualreflex
