#pragma once
// Numbers with a fixed count of decimals (0.01 dB, 0.1 mm), made the same way
// on every machine: one multiplication by an exact power of ten, rounding to
// the nearest integer (ties to even), and the integer's digits.
#include <cmath>
#include <cstdint>
#include <string>

namespace dualreflex {

inline constexpr double kFixedScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

/// Whether fixedText can write x with its digits: finite, and under 10^15
/// units of its last digit.
inline bool fitsFixed(double x, int decimals) {
  const double scaled = std::nearbyint(x * kFixedScale[decimals]);
  return std::isfinite(scaled) && std::fabs(scaled) < 1e15;
}

/// x with `decimals` (0 to 6) digits after the point: "-1.25", "0.00"
/// (never "-0.00"); "null" for a value that is not finite or too large.
inline std::string fixedText(double x, int decimals) {
  if (!fitsFixed(x, decimals)) return "null";
  const double scaled = std::nearbyint(x * kFixedScale[decimals]);
  const auto n = static_cast<std::int64_t>(scaled);
  std::string digits = std::to_string(n < 0 ? -n : n);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (n < 0 ? "-" : "") + digits;
}

}  // namespace dualreflex
