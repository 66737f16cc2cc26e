#pragma once
// Numbers with a fixed count of decimals (0.01 dB, 0.1 mm), made the same way
// on every machine: one multiplication by an exact power of ten, rounding to
// the nearest integer (ties to even), and the integer's digits.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace dualreflex {

inline constexpr double kFixedScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

/// Whether fixedText can write x with its digits: whether it is finite.
inline bool fitsFixed(double x, int decimals) { return std::isfinite(std::nearbyint(x * kFixedScale[decimals])); }

/// The decimal digits of a finite, integral, non-negative double, exactly
/// (a drive of 1E13 V, an impedance at 1E12 Hz): its 53-bit significand
/// doubled as many times as its exponent says, in base-10^9 limbs.
inline std::string integralDigits(double integral) {
  if (integral < 9e18) return std::to_string(static_cast<std::uint64_t>(integral));
  int exponent = 0;
  const double fraction = std::frexp(integral, &exponent);  // integral = fraction x 2^exponent
  std::vector<std::uint32_t> limbs;                          // lowest first
  for (auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53)); significand != 0; significand /= 1000000000)
    limbs.push_back(static_cast<std::uint32_t>(significand % 1000000000));
  for (int doubling = exponent - 53; doubling > 0; --doubling) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t twice = std::uint64_t{limb} * 2 + carry;
      limb = static_cast<std::uint32_t>(twice % 1000000000);
      carry = static_cast<std::uint32_t>(twice / 1000000000);
    }
    if (carry != 0) limbs.push_back(carry);
  }
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(limbs[i]);
    digits += std::string(9 - limb.size(), '0') + limb;
  }
  return digits;
}

/// x with `decimals` (0 to 6) digits after the point: "-1.25", "0.00"
/// (never "-0.00"), every digit of a large value; "null" for a value that
/// is not finite.
inline std::string fixedText(double x, int decimals) {
  const double scaled = std::nearbyint(x * kFixedScale[decimals]);
  if (!std::isfinite(scaled)) return "null";
  std::string digits = integralDigits(std::fabs(scaled));
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (scaled < 0 ? "-" : "") + digits;
}

}  // namespace dualreflex
