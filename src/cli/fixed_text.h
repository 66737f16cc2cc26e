#pragma once
// Numbers with a fixed count of decimals (0.01 dB, 0.1 mm), made the same way
// on every machine: one multiplication by an exact power of ten, rounding to
// the nearest integer (ties to even), and the integer's digits.
#include <cmath>
#include <string>

#include "base/printed_number.h"

namespace dualreflex {

inline constexpr double kFixedScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

/// Whether fixedText can write x with its digits: whether it is finite.
inline bool fitsFixed(double x, int decimals) { return std::isfinite(std::nearbyint(x * kFixedScale[decimals])); }

/// x with `decimals` (0 to 6) digits after the point: "-1.25", "0.00"
/// (never "-0.00"), every digit of a large value; "null" for a value that
/// is not finite.
inline std::string fixedText(double x, int decimals) {
  const double scaled = std::nearbyint(x * kFixedScale[decimals]);
  if (!std::isfinite(scaled)) return "null";
  // Every digit of a large value (a drive of 1E13 V, an impedance at 1E12 Hz).
  std::string digits = exactDecimal(scaled).digits;
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (scaled < 0 ? "-" : "") + digits;
}

}  // namespace dualreflex
