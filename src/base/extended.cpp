#include "base/extended.h"

#include <array>
#include <cmath>

#include "base/powers_of_ten.h"

namespace dualreflex {

#if !DUALREFLEX_SOFT_EXTENDED
std::optional<float> storeSingle(Extended x) {
  // A direct conversion rounds once, in the current (nearest-even) mode.
  const float stored = static_cast<float>(x);
  if (std::isnan(x) || std::isinf(stored)) return std::nullopt;
  return stored;
}
#endif

#ifdef __EMSCRIPTEN__
namespace {

using PowerTable = std::array<ExtendedParts, 2 * kLargestPowerOfTen + 1>;

// In the web page the compiler's table (kExtendedPowersOfTen) is made at
// run time by the same code, rather than kept in the module's data: the
// module is a download, and 10 KB of table is a tenth of it. (Not
// constexpr, so that the static below is not initialized as a constant.)
PowerTable madeAtRunTime() {
  PowerTable powers{};
  powers_of_ten_detail::fill(powers);
  return powers;
}

}  // namespace
#endif

Extended powerOfTen(int k) {
  if (k > kLargestPowerOfTen) return extendedFromParts({0x7FFF, std::uint64_t{1} << 63});
  if (k < -kLargestPowerOfTen) return 0;
#ifdef __EMSCRIPTEN__
  static const PowerTable powers = madeAtRunTime();
#else
  const auto& powers = kExtendedPowersOfTen;
#endif
  return extendedFromParts(powers[static_cast<std::size_t>(kLargestPowerOfTen + k)]);
}

}  // namespace dualreflex
