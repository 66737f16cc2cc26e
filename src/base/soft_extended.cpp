#include "base/soft_extended.h"

#include <bit>
#include <climits>
#include <cmath>
#include <utility>

#include "base/bit_cast.h"

namespace dualreflex {

namespace {

using Wide = unsigned __int128;

// The stored exponent is the true one plus this, so 1.0 is held as 16383 with only the integer bit
// set in its significand.
constexpr int kBias = 16383;
constexpr int kMaxBiased = 0x7FFF;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kHalf = kIntegerBit;  // of the extra word below the significand

// An unsupported encoding is one whose exponent field is nonzero while its integer bit is clear;
// the operations treat it like a NaN.
enum class Kind { zero, finite, infinite, nan, unsupported };

// A value taken apart: finite values are significand x 2^(exponent - 63) with
// the top significand bit set, subnormals included.
struct Unpacked {
  Kind kind;
  bool negative;
  // Exponent and significand are meaningful for finite values only; for the other kinds, callers
  // go by kind and sign.
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(ExtendedParts p) {
  Unpacked u{Kind::finite, (p.signAndExponent & kSignBit) != 0, 0, p.significand};
  const int biased = p.signAndExponent & kMaxBiased;
  const bool integerBit = (p.significand & kIntegerBit) != 0;
  if (biased == kMaxBiased) {
    if (!integerBit)
      u.kind = Kind::unsupported;
    else
      u.kind = (p.significand << 1) == 0 ? Kind::infinite : Kind::nan;
  } else if (biased == 0) {
    if (p.significand == 0) {
      u.kind = Kind::zero;
    } else {
      // A subnormal (or a pseudo-subnormal) has the exponent of the smallest normal.
      const int shift = std::countl_zero(p.significand);
      // Normalising here spares the arithmetic a subnormal case. The smallest subnormal,
      // significand 1, has shift 63 and gets exponent 1 - 16383 - 63 = -16445.
      u.significand <<= shift;
      u.exponent = 1 - kBias - shift;
    }
  } else if (!integerBit) {
    u.kind = Kind::unsupported;  // an unnormal, which the x87 refuses
  } else {
    u.exponent = biased - kBias;
  }
  return u;
}

constexpr std::uint16_t signWord(bool negative) { return negative ? kSignBit : 0; }

ExtendedParts zero(bool negative) { return {signWord(negative), 0}; }
ExtendedParts infinity(bool negative) {
  return {static_cast<std::uint16_t>(signWord(negative) | kMaxBiased), kIntegerBit};
}
// What the x87 gives for an invalid operation: the negative quiet NaN.
constexpr ExtendedParts kDefaultNaN{kSignBit | kMaxBiased, kIntegerBit | kQuietBit};

// Meaningful only for a value already known to be a NaN, since the quiet bit is an ordinary
// fraction bit elsewhere.
bool isSignaling(ExtendedParts p) { return (p.significand & kQuietBit) == 0; }

ExtendedParts quiet(ExtendedParts p) { return {p.signAndExponent, p.significand | kQuietBit}; }

bool isNaNKind(Kind k) { return k == Kind::nan || k == Kind::unsupported; }

// The result of an operation with a NaN or an unsupported operand, by the
// x87's rules: a quiet NaN wins over a signaling one, else the larger
// significand, else the positive sign; the result is always quiet.
ExtendedParts propagateNaN(ExtendedParts a, Kind ka, ExtendedParts b, Kind kb) {
  // An unsupported operand overrides even a NaN on the other side, so this test must come first.
  if (ka == Kind::unsupported || kb == Kind::unsupported) return kDefaultNaN;
  if (ka != Kind::nan) return quiet(b);
  if (kb != Kind::nan) return quiet(a);
  if (isSignaling(a) != isSignaling(b)) return quiet(isSignaling(a) ? b : a);
  if (a.significand != b.significand) return quiet(a.significand > b.significand ? a : b);
  // Both exponent fields are all ones here, so the smaller word is the one without the sign bit.
  return quiet(a.signAndExponent < b.signAndExponent ? a : b);
}

// Encodes a finite value again, exactly: a subnormal normalised by unpack is shifted back, and
// only zero bits fall out. add uses it instead of returning the operand's parts because the sign
// may have been flipped.
ExtendedParts pack(const Unpacked& u) {
  return roundToExtended(u.negative, u.exponent, u.significand, 0);
}

// Gives 128 for zero, which is no valid shift count for a Wide; callers must rule out zero first.
int leadingZeros(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// x shifted right, any bit shifted out kept in the lowest bit.
Wide shiftRightJamming(Wide x, int shift) {
  if (shift == 0) return x;
  // Shifting a 128-bit value by 128 or more is undefined, so whatever is left of it is reduced to
  // the sticky bit.
  if (shift >= 128) return x != 0;
  // Binary 1011 shifted by 2 gives 10, and the lost 11 sets the lowest bit, making 11. Rounding
  // can thus still tell an exact half from slightly more.
  const bool lost = (x & ((Wide{1} << shift) - 1)) != 0;
  return (x >> shift) | lost;
}

ExtendedParts roundWide(bool negative, int exponent, Wide value) {
  return roundToExtended(negative, exponent, static_cast<std::uint64_t>(value >> 64),
                         static_cast<std::uint64_t>(value));
}

// Serves both addition and subtraction: subtracting is adding b with its sign flipped. The flip
// follows the NaN check, and propagateNaN takes the original parts, so a NaN keeps its own sign.
ExtendedParts add(ExtendedParts pa, ExtendedParts pb, bool subtract) {
  Unpacked a = unpack(pa);
  Unpacked b = unpack(pb);
  if (isNaNKind(a.kind) || isNaNKind(b.kind)) return propagateNaN(pa, a.kind, pb, b.kind);
  b.negative ^= subtract;
  if (a.kind == Kind::infinite) {
    if (b.kind == Kind::infinite && a.negative != b.negative) return kDefaultNaN;
    return infinity(a.negative);
  }
  if (b.kind == Kind::infinite) return infinity(b.negative);
  // Two zeros give -0 only if both are negative after the flip, so -0 - +0 is -0 while +0 - +0 is
  // +0.
  if (a.kind == Kind::zero) return b.kind == Kind::zero ? zero(a.negative && b.negative) : pack(b);
  if (b.kind == Kind::zero) return pack(a);

  // With the larger magnitude in a, the alignment shift is never negative, x - y cannot wrap, and
  // the result takes the sign of a.
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
    std::swap(a, b);
  }
  // 62 bits below the significands leave room for the carry and for rounding
  // after a cancellation; what is shifted out below them only counts as sticky.
  const Wide x = static_cast<Wide>(a.significand) << 62;
  const Wide y = shiftRightJamming(static_cast<Wide>(b.significand) << 62, a.exponent - b.exponent);
  Wide sum = a.negative == b.negative ? x + y : x - y;
  // This must also precede the normalising shift, which would otherwise be by 128.
  if (sum == 0) return zero(false);  // an exact cancellation is +0
  const int shift = leadingZeros(sum);
  sum <<= shift;
  // An operand's top bit starts at bit 125, two places below the top, hence the 2. For 1 + 1 the
  // sum has its top bit at 126, so the shift is 1 and the exponent 0 + 2 - 1 = 1.
  return roundWide(a.negative, a.exponent + 2 - shift, sum);
}

ExtendedParts multiply(ExtendedParts pa, ExtendedParts pb) {
  const Unpacked a = unpack(pa);
  const Unpacked b = unpack(pb);
  if (isNaNKind(a.kind) || isNaNKind(b.kind)) return propagateNaN(pa, a.kind, pb, b.kind);
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::infinite || b.kind == Kind::infinite) {
    // Infinity times zero has no value and gives the default NaN.
    return a.kind == Kind::zero || b.kind == Kind::zero ? kDefaultNaN : infinity(negative);
  }
  if (a.kind == Kind::zero || b.kind == Kind::zero) return zero(negative);
  Wide product = static_cast<Wide>(a.significand) * b.significand;
  int exponent = a.exponent + b.exponent;
  // Two significands with their top bits set multiply to at least 2^126, so one shift at most
  // normalises the product. For 1.5 x 1.5 = 2.25 bit 127 is set, and the exponent goes from 0 to
  // 1.
  if ((product >> 127) != 0)
    ++exponent;
  else
    product <<= 1;
  return roundWide(negative, exponent, product);
}

ExtendedParts divide(ExtendedParts pa, ExtendedParts pb) {
  const Unpacked a = unpack(pa);
  const Unpacked b = unpack(pb);
  if (isNaNKind(a.kind) || isNaNKind(b.kind)) return propagateNaN(pa, a.kind, pb, b.kind);
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::infinite) return b.kind == Kind::infinite ? kDefaultNaN : infinity(negative);
  if (b.kind == Kind::infinite) return zero(negative);
  // A nonzero finite value over zero is a signed infinity here, not an error; only 0 / 0 gives a
  // NaN.
  if (b.kind == Kind::zero) return a.kind == Kind::zero ? kDefaultNaN : infinity(negative);
  if (a.kind == Kind::zero) return zero(negative);
  // Two 64-bit quotient digits of the significands, and whether anything remains.
  const Wide dividend = static_cast<Wide>(a.significand) << 64;
  const Wide high = dividend / b.significand;
  // The remainder is smaller than the 64-bit divisor, so moving it up by 64 bits loses nothing.
  const Wide next = (dividend % b.significand) << 64;
  const auto low = static_cast<std::uint64_t>(next / b.significand);
  const bool rest = next % b.significand != 0;
  int exponent = a.exponent - b.exponent;
  std::uint64_t significand;
  std::uint64_t extra;
  // Equal significands come here too, with a quotient of exactly 2^64. The 65th bit moves into the
  // extra word, and the bit pushed out of low is kept as sticky together with rest.
  if ((high >> 64) != 0) {  // the dividend's significand is the larger: 65 bits
    significand = static_cast<std::uint64_t>(high >> 1);
    extra = (static_cast<std::uint64_t>(high) << 63) | (low >> 1) | (low & 1) | rest;
  } else {
    significand = static_cast<std::uint64_t>(high);
    extra = low | rest;
    // The quotient of the significands lies between 1/2 and 1, so its top bit is already bit 63
    // and the exponent drops by one. 1 / 3 has exponents 0 and -1 and ends with 0 + 1 - 1 = 0
    // before the significand's scale is applied.
    --exponent;
  }
  return roundToExtended(negative, exponent, significand, extra);
}

// Exact for every 64-bit integer, since the significand has 64 bits. For m = 1 the shift is 63 and
// the biased exponent 16383.
ExtendedParts fromMagnitude(bool negative, std::uint64_t m) {
  if (m == 0) return zero(negative);
  const int shift = std::countl_zero(m);
  return {static_cast<std::uint16_t>(signWord(negative) | (kBias + 63 - shift)), m << shift};
}

// A binary interchange value (float or double) widened exactly.
template <int kFractionBits, int kExponentBits, typename Bits>
ExtendedParts widenInterchange(Bits bits) {
  constexpr int kTotal = kFractionBits + kExponentBits;
  constexpr int kMax = (1 << kExponentBits) - 1;
  constexpr int kInterchangeBias = kMax / 2;
  const bool negative = (bits >> kTotal) != 0;
  const int biased = static_cast<int>((bits >> kFractionBits) & kMax);
  const auto fraction = static_cast<std::uint64_t>(bits & ((Bits{1} << kFractionBits) - 1));
  const std::uint16_t sign = signWord(negative);
  if (biased == kMax) {
    if (fraction == 0) return infinity(negative);
    // Loading a signaling NaN quiets it.
    return {static_cast<std::uint16_t>(sign | kMaxBiased),
            kIntegerBit | kQuietBit | (fraction << (63 - kFractionBits))};
  }
  if (biased == 0) {
    if (fraction == 0) return zero(negative);
    const int shift = std::countl_zero(fraction);
    // Subnormals of the narrower formats are normal in the extended one. The smallest single has
    // fraction 1 and shift 63, giving 63 - 63 - 23 + 1 - 127 = -149.
    const int exponent = 63 - shift - kFractionBits + 1 - kInterchangeBias;
    return {static_cast<std::uint16_t>(sign | (exponent + kBias)), fraction << shift};
  }
  return {static_cast<std::uint16_t>(sign | (biased - kInterchangeBias + kBias)),
          kIntegerBit | (fraction << (63 - kFractionBits))};
}

}  // namespace

ExtendedParts roundToExtended(bool negative, int exponent, std::uint64_t significand,
                              std::uint64_t extra) {
  int biased = exponent + kBias;
  // A value this small is shifted before rounding, so that it is rounded only once, at the bit
  // that will really be stored.
  if (biased <= 0) {
    // Below the normal range the lowest significand bit weighs 2^-16445.
    const Wide value =
        shiftRightJamming((static_cast<Wide>(significand) << 64) | extra, 1 - biased);
    significand = static_cast<std::uint64_t>(value >> 64);
    extra = static_cast<std::uint64_t>(value);
    biased = 0;
  }
  if (extra > kHalf || (extra == kHalf && (significand & 1) != 0)) {
    ++significand;
    // A significand of all ones wraps to zero when incremented; the value is then the next power
    // of two.
    if (significand == 0) {  // carried into a new binade
      significand = kIntegerBit;
      ++biased;
    } else if (biased == 0 && significand == kIntegerBit) {
      biased = 1;  // rounded up to the smallest normal
    }
  }
  // Tested after rounding, because the carry above can itself push the exponent to the top.
  if (biased >= kMaxBiased) return infinity(negative);
  return {static_cast<std::uint16_t>(signWord(negative) | biased), significand};
}

SoftExtended::SoftExtended(float x)
    : SoftExtended(widenInterchange<23, 8>(bitCast<std::uint32_t>(x))) {}
SoftExtended::SoftExtended(double x)
    : SoftExtended(widenInterchange<52, 11>(bitCast<std::uint64_t>(x))) {}
SoftExtended::SoftExtended(long long x)
    : SoftExtended(fromMagnitude(
          x < 0, x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x))) {}
SoftExtended::SoftExtended(unsigned long long x) : SoftExtended(fromMagnitude(false, x)) {}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
  return SoftExtended(add(a.parts(), b.parts(), false));
}
SoftExtended operator-(SoftExtended a, SoftExtended b) {
  return SoftExtended(add(a.parts(), b.parts(), true));
}
SoftExtended operator*(SoftExtended a, SoftExtended b) {
  return SoftExtended(multiply(a.parts(), b.parts()));
}
SoftExtended operator/(SoftExtended a, SoftExtended b) {
  return SoftExtended(divide(a.parts(), b.parts()));
}

std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
  const Unpacked x = unpack(a.parts());
  const Unpacked y = unpack(b.parts());
  if (isNaNKind(x.kind) || isNaNKind(y.kind)) return std::partial_ordering::unordered;
  if (x.kind == Kind::zero && y.kind == Kind::zero) return std::partial_ordering::equivalent;
  // Ordered by magnitude: infinities above every finite value, zero below.
  auto key = [](const Unpacked& u) -> Wide {
    if (u.kind == Kind::zero) return 0;
    if (u.kind == Kind::infinite) return ~Wide{0};
    // The exponent fills the upper word and so outranks the significand. The offset keeps it
    // positive: the smallest, -16445, becomes 2, above the key of zero.
    return (static_cast<Wide>(u.exponent + kBias + 64) << 64) | u.significand;
  };
  // The sign of a zero is ignored, so -0 compares with nonzero values as +0 does.
  const bool xNegative = x.negative && x.kind != Kind::zero;
  const bool yNegative = y.negative && y.kind != Kind::zero;
  if (xNegative != yNegative) {
    return xNegative ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  const auto order = key(x) <=> key(y);
  // Between two negative values the larger magnitude is the smaller number, so the order is
  // reversed: -2 is less than -1.
  return xNegative ? 0 <=> order : order;
}

SoftExtended magnitude(SoftExtended x) {
  const ExtendedParts p = x.parts();
  return SoftExtended::fromParts(
      {static_cast<std::uint16_t>(p.signAndExponent & ~kSignBit), p.significand});
}

bool signBit(SoftExtended x) { return (x.parts().signAndExponent & kSignBit) != 0; }

bool isNotANumber(SoftExtended x) { return isNaNKind(unpack(x.parts()).kind); }

namespace {

// The whole part of a finite nonzero value below 2^64 and the fraction bits
// below it, the fraction as the extra word of roundToExtended.
struct WholeAndFraction {
  std::uint64_t whole;
  std::uint64_t fraction;
};

// Expects a value below 2^64. For 2.5 the exponent is 1 and 62 bits are fraction: whole is 2 and
// fraction exactly kHalf.
WholeAndFraction split(const Unpacked& u) {
  if (u.exponent >= 63) return {u.significand, 0};
  if (u.exponent < -1) return {0, 1};        // below one half: a nonzero fraction under the half
  const int fractionBits = 63 - u.exponent;  // 1 to 64
  // Values from 1/2 up to 1 are handled apart because a shift by 64 is undefined.
  if (fractionBits == 64) return {0, u.significand};
  return {u.significand >> fractionBits, u.significand << (64 - fractionBits)};
}

}  // namespace

std::int64_t roundToInt64(SoftExtended x) {
  // The x87's answer to a value it cannot store: the integer indefinite.
  constexpr auto kIndefinite = static_cast<std::int64_t>(kIntegerBit);
  const Unpacked u = unpack(x.parts());
  if (u.kind == Kind::zero) return 0;
  if (u.kind != Kind::finite || u.exponent >= 64) return kIndefinite;
  auto [whole, fraction] = split(u);
  if (fraction > kHalf || (fraction == kHalf && (whole & 1) != 0)) ++whole;
  // Rounded, the magnitude may have reached 2^63 (or been there): only -2^63 fits.
  if (whole > kIntegerBit || (whole == kIntegerBit && !u.negative)) return kIndefinite;
  return u.negative ? static_cast<std::int64_t>(0 - whole) : static_cast<std::int64_t>(whole);
}

int binaryExponent(SoftExtended x) {
  const Unpacked u = unpack(x.parts());
  switch (u.kind) {
    case Kind::zero: return FP_ILOGB0;
    case Kind::infinite: return INT_MAX;
    case Kind::nan:
    case Kind::unsupported: return FP_ILOGBNAN;
    case Kind::finite: break;
  }
  return u.exponent;
}

std::optional<float> storeSingle(SoftExtended x) {
  const Unpacked u = unpack(x.parts());
  if (u.kind != Kind::finite && u.kind != Kind::zero) return std::nullopt;
  const std::uint32_t sign = u.negative ? 0x80000000u : 0;
  if (u.kind == Kind::zero) return bitCast<float>(sign);
  // 24 significand bits for a normal single; below 2^-126 the lowest kept bit
  // weighs 2^-149.
  constexpr int kDropped = 63 - 23;
  const int shift = kDropped + (u.exponent < -126 ? -126 - u.exponent : 0);
  std::uint64_t kept;
  std::uint64_t rest;
  if (shift >= 64) {
    kept = 0;
    rest = shift == 64 ? u.significand : 1;  // beyond the half: only sticky
  } else {
    kept = u.significand >> shift;
    rest = u.significand << (64 - shift);
  }
  if (rest > kHalf || (rest == kHalf && (kept & 1) != 0)) ++kept;
  if (u.exponent < -126) return bitCast<float>(sign | static_cast<std::uint32_t>(kept));
  int exponent = u.exponent;
  if (kept == (std::uint64_t{1} << 24)) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent > 127) return std::nullopt;
  return bitCast<float>(sign | static_cast<std::uint32_t>(exponent + 127) << 23 |
                        (static_cast<std::uint32_t>(kept) & 0x7FFFFFu));
}

}  // namespace dualreflex
