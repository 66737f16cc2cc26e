#pragma once
// The powers of ten, made once by the compiler: 10^k for -330 <= k <= 330
// in the x87 extended format (exact up to 10^27, correctly rounded beyond,
// nearest with ties to even), and what the doubles need of them (10^0 to
// 10^22, all exact). Made of integer arithmetic alone, so the same bits on
// every build.
#include <array>
#include <bit>
#include <cstdint>

#include "base/soft_extended.h"

namespace dualreflex {

namespace powers_of_ten_detail {

inline constexpr int kLargest = 330;

// A natural number of up to 15 x 64 bits: 5^330 has 767, 2^896 897.
struct Natural {
  static constexpr int kLimbs = 15;
  std::array<std::uint64_t, kLimbs> limbs{};

  constexpr void multiplyBy(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const unsigned __int128 product = static_cast<unsigned __int128>(limb) * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = static_cast<std::uint64_t>(product >> 64);
    }
  }
  // Divided by `divisor`, the remainder dropped.
  constexpr void divideBy(std::uint64_t divisor) {
    unsigned __int128 rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      const unsigned __int128 current = rest << 64 | limbs[static_cast<std::size_t>(i)];
      limbs[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(current / divisor);
      rest = current % divisor;
    }
  }
  constexpr int bitLength() const {
    for (int i = kLimbs - 1; i >= 0; --i)
      if (limbs[static_cast<std::size_t>(i)] != 0)
        return 64 * i + 64 - std::countl_zero(limbs[static_cast<std::size_t>(i)]);
    return 0;
  }
  // The 64 bits from bit `low` up (those below bit 0 are zeros).
  constexpr std::uint64_t bitsFrom(int low) const {
    if (low < 0) return limbs[0] << -low;
    const auto limb = static_cast<std::size_t>(low / 64);
    const int shift = low % 64;
    std::uint64_t bits = limbs[limb] >> shift;
    if (shift != 0 && limb + 1 < kLimbs) bits |= limbs[limb + 1] << (64 - shift);
    return bits;
  }
  // Whether any bit below bit `top` is set.
  constexpr bool anyBelow(int top) const {
    if (top <= 0) return false;
    for (int i = 0; i < top / 64; ++i)
      if (limbs[static_cast<std::size_t>(i)] != 0) return true;
    return top % 64 != 0 && (limbs[static_cast<std::size_t>(top / 64)] << (64 - top % 64)) != 0;
  }
};

// The positive n x 2^scale rounded to the format's 64 bits, nearest with
// ties to even; `inexact` when n itself stands for a value a little larger.
constexpr ExtendedParts rounded(const Natural& n, int scale, bool inexact) {
  const int length = n.bitLength();
  std::uint64_t significand = n.bitsFrom(length - 64);
  const bool half = length > 64 && (n.bitsFrom(length - 65) & 1) != 0;
  const bool beyond = inexact || n.anyBelow(length - 65);
  int exponentOfTop = length - 1 + scale;
  if (half && (beyond || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponentOfTop;
    }
  }
  return {static_cast<std::uint16_t>(16383 + exponentOfTop), significand};
}

// 10^k = 5^k x 2^k; 10^-k = 2^-k x (2^896 / 5^k) x 2^-896, where the
// quotient's whole part has at least 129 bits and a fraction that is never 0.
// floor(floor(x / 5) / 5) = floor(x / 25), so one division by 5 a power.
// Into `powers`, at compile time or at run time alike.
constexpr void fill(std::array<ExtendedParts, 2 * kLargest + 1>& powers) {
  constexpr int kScale = 896;
  Natural five, quotient;
  five.limbs[0] = 1;
  quotient.limbs[kScale / 64] = 1;
  for (int k = 0; k <= kLargest; ++k) {
    powers[static_cast<std::size_t>(kLargest + k)] = rounded(five, k, false);
    powers[static_cast<std::size_t>(kLargest - k)] = rounded(quotient, -k - kScale, k > 0);
    five.multiplyBy(5);
    quotient.divideBy(5);
  }
}

constexpr std::array<ExtendedParts, 2 * kLargest + 1> table() {
  std::array<ExtendedParts, 2 * kLargest + 1> powers{};
  fill(powers);
  return powers;
}

// 10^k for 0 <= k <= 22 as a double, exactly: the extended value's 64 bits
// hold it with at least 11 zeros at the end.
constexpr std::array<double, 23> doubles(
    const std::array<ExtendedParts, 2 * kLargest + 1>& powers) {
  std::array<double, 23> result{};
  for (int k = 0; k <= 22; ++k) {
    const ExtendedParts& p = powers[kLargest + k];
    double value = static_cast<double>(p.significand >> 11);
    for (int e = p.signAndExponent - 16383 - 52; e > 0; --e) value *= 2;
    for (int e = p.signAndExponent - 16383 - 52; e < 0; ++e) value /= 2;
    result[k] = value;
  }
  return result;
}

}  // namespace powers_of_ten_detail

/// The largest |k| that the table holds.
inline constexpr int kLargestPowerOfTen = powers_of_ten_detail::kLargest;

/// 10^k in the x87 extended format's parts, at kExtendedPowersOfTen[kLargestPowerOfTen + k],
/// made by the compiler; the program's own 10^k is powerOfTen (extended.h),
/// which reads it, but for the web page, whose module makes the same table at
/// its first call instead of storing its 10 KB (the module is a download).
inline constexpr std::array<ExtendedParts, 2 * kLargestPowerOfTen + 1> kExtendedPowersOfTen =
    powers_of_ten_detail::table();

/// The largest k whose 10^k a double holds exactly.
inline constexpr int kLargestExactDoublePower = 22;

/// 10^k exactly for 0 <= k <= 22.
inline constexpr std::array<double, kLargestExactDoublePower + 1> kDoublePowersOfTen =
    powers_of_ten_detail::doubles(kExtendedPowersOfTen);

static_assert(kDoublePowersOfTen[0] == 1 && kDoublePowersOfTen[1] == 10 &&
              kDoublePowersOfTen[6] == 1e6 && kDoublePowersOfTen[22] == 1e22);

/// 5^k for 0 <= k <= 27, every one below 2^63.
inline constexpr std::array<std::uint64_t, 28> kPowersOfFive = [] {
  std::array<std::uint64_t, 28> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 5;
  return p;
}();

}  // namespace dualreflex
