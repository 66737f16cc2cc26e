#pragma once
// The design's constants and the steps of its arithmetic, shared by the
// dialogue's computation and the builder's choices: operands widened exactly
// to the extended format, each stored result rounded once to single precision.
#include <cstdint>

#include "base/bit_cast.h"
#include "base/extended.h"
#include "base/run_error.h"

namespace dualreflex::arithmetic {

// The constants, held as the program holds them: nearest doubles and 16-bit
// integers, all widened exactly to the extended format.
inline constexpr double kLargeChamberDivisor = 1.5;
inline constexpr std::int16_t kSmallChamberDivisor = 3;
inline constexpr double kUpperFrequencyFactor = 1.93;
inline constexpr std::int16_t kTwo = 2;
inline constexpr double kPi = 3.1416;
inline constexpr double kVentTuningDivisor = 1.126;
inline constexpr std::int16_t kMetricVentConstant = 29290;
inline constexpr std::int16_t kImperialVentConstant = 2628;

static_assert(bitCast<std::uint64_t>(kLargeChamberDivisor) == 0x3FF8000000000000);
static_assert(bitCast<std::uint64_t>(kUpperFrequencyFactor) == 0x3FFEE147AE147AE1);
static_assert(bitCast<std::uint64_t>(kPi) == 0x400921FF2E48E8A7);
static_assert(bitCast<std::uint64_t>(kVentTuningDivisor) == 0x3FF204189374BC6A);

inline Extended widen(double x) { return x; }
inline Extended widen(float x) { return x; }
inline Extended widen(std::int16_t x) { return x; }

/// x stored in single precision; run-time error 6 at `position` when it is
/// beyond the single range.
inline float store(Extended x, std::uint16_t position) {
  const auto stored = storeSingle(x);
  if (!stored) raiseRunError(error::kOverflow, position);
  return *stored;
}

/// The power with exponent 2: the base times itself, once.
inline Extended square(Extended base) { return base * base; }

}  // namespace dualreflex::arithmetic
