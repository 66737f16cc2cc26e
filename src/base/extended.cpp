#include "base/extended.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dualreflex {

std::optional<float> storeSingle(Extended x) {
  // A direct conversion rounds once, in the current (nearest-even) mode.
  const float stored = static_cast<float>(x);
  if (std::isnan(x) || std::isinf(stored)) return std::nullopt;
  return stored;
}

namespace {

constexpr int kLargestPower = 330;

// strtold is correctly rounded in glibc, so the table holds the nearest
// extended values of every power that the program can ask for.
struct PowerTable {
  std::array<Extended, kLargestPower + 1> positive{};
  std::array<Extended, kLargestPower + 1> negative{};
  PowerTable() {
    char text[16];
    for (int k = 0; k <= kLargestPower; ++k) {
      std::snprintf(text, sizeof text, "1e%d", k);
      positive[k] = std::strtold(text, nullptr);
      std::snprintf(text, sizeof text, "1e-%d", k);
      negative[k] = std::strtold(text, nullptr);
    }
  }
};

}  // namespace

Extended powerOfTen(int k) {
  static const PowerTable table;
  if (k > kLargestPower) return std::numeric_limits<Extended>::infinity();
  if (k < -kLargestPower) return 0;
  return k >= 0 ? table.positive[k] : table.negative[-k];
}

}  // namespace dualreflex
