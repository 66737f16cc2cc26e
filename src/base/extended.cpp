#include "base/extended.h"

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

Extended powerOfTen(int k) {
  if (k > kLargestPowerOfTen) return extendedFromParts({0x7FFF, std::uint64_t{1} << 63});
  if (k < -kLargestPowerOfTen) return 0;
  return extendedFromParts(kExtendedPowersOfTen[static_cast<std::size_t>(kLargestPowerOfTen + k)]);
}

}  // namespace dualreflex
