#include "base/extended.h"

#include <array>
#include <bit>
#include <cmath>

namespace dualreflex {

#if !DUALREFLEX_SOFT_EXTENDED
std::optional<float> storeSingle(Extended x) {
  // A direct conversion rounds once, in the current (nearest-even) mode.
  const float stored = static_cast<float>(x);
  if (std::isnan(x) || std::isinf(stored)) return std::nullopt;
  return stored;
}
#endif

namespace {

constexpr int kLargestPower = 330;

// A natural number of up to 13 x 64 bits: 5^330 has 767.
class Natural {
 public:
  explicit Natural(std::uint64_t value) { limbs_[0] = value; }

  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const unsigned __int128 product = static_cast<unsigned __int128>(limb) * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = static_cast<std::uint64_t>(product >> 64);
    }
  }
  void doubleIt() {
    for (int i = kLimbs - 1; i > 0; --i) limbs_[i] = (limbs_[i] << 1) | (limbs_[i - 1] >> 63);
    limbs_[0] <<= 1;
  }
  bool atLeast(const Natural& other) const {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] > other.limbs_[i];
    }
    return true;
  }
  void subtract(const Natural& other) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
      const std::uint64_t b = other.limbs_[i] + borrow;
      borrow = (b < borrow) || (limbs_[i] < b);
      limbs_[i] -= b;
    }
  }
  bool isZero() const {
    for (auto limb : limbs_) {
      if (limb != 0) return false;
    }
    return true;
  }
  int bitLength() const {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limbs_[i] != 0) return 64 * i + 64 - std::countl_zero(limbs_[i]);
    }
    return 0;
  }
  bool bit(int i) const { return i >= 0 && ((limbs_[i / 64] >> (i % 64)) & 1) != 0; }
  static Natural powerOfTwo(int n) {
    Natural p(0);
    p.limbs_[n / 64] = std::uint64_t{1} << (n % 64);
    return p;
  }

 private:
  static constexpr int kLimbs = 13;
  std::array<std::uint64_t, kLimbs> limbs_{};
};

// The top 64 bits of a positive n, and the bits below them as a rounding word
// (its lowest bit set when any further bit is).
ExtendedParts roundNatural(const Natural& n, int exponentOfTop) {
  const int length = n.bitLength();
  std::uint64_t significand = 0;
  std::uint64_t extra = 0;
  for (int i = 0; i < 128; ++i) {
    const bool b = n.bit(length - 1 - i);
    if (i < 64)
      significand = (significand << 1) | b;
    else
      extra = (extra << 1) | b;
  }
  bool sticky = false;
  for (int i = length - 129; i >= 0 && !sticky; --i) sticky = n.bit(i);
  return roundToExtended(false, exponentOfTop, significand, extra | sticky);
}

// 10^k = 5^k x 2^k; 10^-k = 2^-k / 5^k, the quotient taken to 128 bits by
// long division with its remainder as sticky bit. All of it exact.
struct PowerTable {
  std::array<Extended, kLargestPower + 1> positive{};
  std::array<Extended, kLargestPower + 1> negative{};
  PowerTable() {
    Natural five(1);
    for (int k = 0; k <= kLargestPower; ++k, five.multiplyBy(5)) {
      const int length = five.bitLength();
      positive[k] = extendedFromParts(roundNatural(five, length - 1 + k));
      if (k == 0) {
        negative[k] = 1;
        continue;
      }
      // 2^(length - 1) < 5^k < 2^length, so the quotient has exactly 128 bits.
      Natural remainder = Natural::powerOfTwo(length - 1);
      unsigned __int128 quotient = 0;
      for (int i = 0; i < 128; ++i) {
        remainder.doubleIt();
        quotient <<= 1;
        if (remainder.atLeast(five)) {
          remainder.subtract(five);
          quotient |= 1;
        }
      }
      negative[k] = extendedFromParts(
          roundToExtended(false, -k - length, static_cast<std::uint64_t>(quotient >> 64),
                          static_cast<std::uint64_t>(quotient) | !remainder.isZero()));
    }
  }
};

}  // namespace

Extended powerOfTen(int k) {
  static const PowerTable table;
  if (k > kLargestPower) return extendedFromParts({0x7FFF, std::uint64_t{1} << 63});
  if (k < -kLargestPower) return 0;
  return k >= 0 ? table.positive[k] : table.negative[-k];
}

}  // namespace dualreflex
