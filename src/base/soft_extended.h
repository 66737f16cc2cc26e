#pragma once
// The x87 extended format done in integer arithmetic, bit for bit as the x87
// does it with its precision set to 64 bits and rounding to nearest-even: for
// machines whose long double is something else (the 128-bit format of aarch64
// and WebAssembly). Only what the program does with its numbers is here.

#include <compare>
#include <cstdint>
#include <optional>

namespace dualreflex {

/// An extended value as the x87 encodes it: the sign and the 15-bit biased
/// exponent in one word, and the 64-bit significand with its explicit
/// integer bit.
struct ExtendedParts {
  std::uint16_t signAndExponent;
  std::uint64_t significand;
  friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};

/// The parts of the value (significand + extra / 2^64) x 2^(exponent - 63),
/// rounded once to nearest-even: gradual underflow below the normal range,
/// infinity above it. The significand's top bit is set.
ExtendedParts roundToExtended(bool negative, int exponent, std::uint64_t significand,
                              std::uint64_t extra);

class SoftExtended {
 public:
  /// +0.
  constexpr SoftExtended() = default;
  // Widening is exact, as it is on the x87.
  SoftExtended(float x);   // NOLINT: widens implicitly like the hardware type
  SoftExtended(double x);  // NOLINT
  SoftExtended(int x) : SoftExtended(static_cast<long long>(x)) {}                     // NOLINT
  SoftExtended(long x) : SoftExtended(static_cast<long long>(x)) {}                    // NOLINT
  SoftExtended(long long x);                                                           // NOLINT
  SoftExtended(unsigned x) : SoftExtended(static_cast<unsigned long long>(x)) {}       // NOLINT
  SoftExtended(unsigned long x) : SoftExtended(static_cast<unsigned long long>(x)) {}  // NOLINT
  SoftExtended(unsigned long long x);                                                  // NOLINT
  // A wider or narrower machine long double is no x87 value: no silent way in.
  SoftExtended(long double) = delete;

  static constexpr SoftExtended fromParts(ExtendedParts p) { return SoftExtended(p); }
  constexpr ExtendedParts parts() const { return {signAndExponent_, significand_}; }

  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a) {
    return SoftExtended({static_cast<std::uint16_t>(a.signAndExponent_ ^ 0x8000), a.significand_});
  }
  /// Unordered when either is not a number; +0 and -0 are equal.
  friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);
  friend bool operator==(SoftExtended a, SoftExtended b) { return (a <=> b) == 0; }

 private:
  constexpr explicit SoftExtended(ExtendedParts p)
      : significand_(p.significand), signAndExponent_(p.signAndExponent) {}
  std::uint64_t significand_ = 0;
  std::uint16_t signAndExponent_ = 0;
};

SoftExtended magnitude(SoftExtended x);
bool signBit(SoftExtended x);
bool isNotANumber(SoftExtended x);
/// The whole number nearest to x, ties to even, as the x87 stores it: when
/// that is beyond the int64 range, or x is infinite or not a number, the
/// integer indefinite INT64_MIN.
std::int64_t roundToInt64(SoftExtended x);
/// The exponent of the leading significand bit, as ilogb gives it.
int binaryExponent(SoftExtended x);
/// x rounded once to single precision, nearest-even; empty beyond the single
/// range or when x is not a number.
std::optional<float> storeSingle(SoftExtended x);

}  // namespace dualreflex
