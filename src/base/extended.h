#pragma once
// The program's arithmetic: every operation in the x87 extended format
// (64-bit significand, nearest-even), every stored quantity in single
// precision. This header is the only place that knows how the two formats are
// had on this machine, so a software replacement can be dropped in here.

#include <cstdint>
#include <limits>
#include <optional>

namespace dualreflex {

/// The extended format: sign, 15-bit exponent, 64-bit significand.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "the arithmetic needs long double to be the x87 extended format");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384);
static_assert(std::numeric_limits<float>::is_iec559);

/// Rounds x once to single precision, nearest with ties to even. Empty when the
/// rounded magnitude is beyond the single range (or x is not a number);
/// results below the normal range become subnormals or zero.
std::optional<float> storeSingle(Extended x);

/// 10^k correctly rounded to the extended format (exact for 0 <= k <= 27).
Extended powerOfTen(int k);

}  // namespace dualreflex
