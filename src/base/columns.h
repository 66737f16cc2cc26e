#pragma once
#include <cstdint>

namespace dualreflex {

/// The column, 0 to 79, that a tab to column n aims at, on screen and paper
/// alike: ((n - 1) mod 80), where n below 1 or above 256 means column 1.
inline int tabColumnIndex(std::int16_t n) {
  int k = static_cast<std::int16_t>(n - 1);
  if (k < 0 || k > 255) k = 0;
  return k % 80;
}

}  // namespace dualreflex
