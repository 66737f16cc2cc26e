#pragma once
// The program's arithmetic: every operation in the x87 extended format
// (sign, 15-bit exponent, 64-bit significand with its explicit integer bit,
// nearest-even), every stored quantity in single precision. The format comes
// from the machine where long double is the x87 format (x86-64 Linux): the
// hardware does it at full speed. Everywhere else (aarch64, where long double
// has 113 bits, and WebAssembly) it is SoftExtended, the same format bit for
// bit in integer arithmetic; the build can force that one with
// -DDUALREFLEX_SOFT_EXTENDED=ON. This header is the only place that knows
// which one a build has: the rest of the program uses Extended and the
// operations below, and never asks.

#include <cfloat>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/soft_extended.h"

#if !defined(DUALREFLEX_SOFT_EXTENDED) && !(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384)
#define DUALREFLEX_SOFT_EXTENDED 1
#endif

#if !DUALREFLEX_SOFT_EXTENDED
#include <cmath>
#include <cstring>
#include <type_traits>
#endif

namespace dualreflex {

static_assert(std::numeric_limits<float>::is_iec559);

#if DUALREFLEX_SOFT_EXTENDED

using Extended = SoftExtended;

constexpr Extended extendedFromParts(ExtendedParts p) { return SoftExtended::fromParts(p); }
inline ExtendedParts partsOf(Extended x) { return x.parts(); }

#else

/// The extended format of the machine.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "the hardware type needs long double to be the x87 extended format");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384);

/// The value with these x87 parts. In a constant expression only finite
/// normal values and zeros.
constexpr Extended extendedFromParts(ExtendedParts p) {
  if (std::is_constant_evaluated()) {
    const int exponent = (p.signAndExponent & 0x7FFF) - 16383 - 63;
    Extended scale = 1;
    for (int i = 0; i < exponent; ++i) scale *= 2;
    for (int i = 0; i > exponent; --i) scale /= 2;
    const Extended value = p.significand == 0 ? 0 : static_cast<Extended>(p.significand) * scale;
    return (p.signAndExponent & 0x8000) != 0 ? -value : value;
  }
  Extended x = 0;
  std::memcpy(&x, &p.significand, sizeof p.significand);
  std::memcpy(reinterpret_cast<char*>(&x) + sizeof p.significand, &p.signAndExponent,
              sizeof p.signAndExponent);
  return x;
}

inline ExtendedParts partsOf(Extended x) {
  ExtendedParts p{};
  std::memcpy(&p.significand, &x, sizeof p.significand);
  std::memcpy(&p.signAndExponent, reinterpret_cast<const char*>(&x) + sizeof p.significand,
              sizeof p.signAndExponent);
  return p;
}

inline Extended magnitude(Extended x) { return std::fabs(x); }
inline bool signBit(Extended x) { return std::signbit(x); }
inline bool isNotANumber(Extended x) { return std::isnan(x); }
// In the current rounding mode, which is nearest-even.
inline std::int64_t roundToInt64(Extended x) { return std::llrint(x); }
inline int binaryExponent(Extended x) { return std::ilogb(x); }

/// Rounds x once to single precision, nearest with ties to even. Empty when the
/// rounded magnitude is beyond the single range (or x is not a number);
/// results below the normal range become subnormals or zero.
std::optional<float> storeSingle(Extended x);

#endif

/// 10^k correctly rounded to the extended format (exact for 0 <= k <= 27);
/// infinity above 10^330 and zero below 10^-330.
Extended powerOfTen(int k);

}  // namespace dualreflex
