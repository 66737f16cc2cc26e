#include "calculator/design.h"

#include <cstdint>

#include "base/extended.h"
#include "base/run_error.h"
#include "calculator/error_positions.h"

namespace dualreflex {

namespace {

// The constants, held as the program holds them: three nearest doubles and
// 16-bit integers, all widened exactly to the extended format.
constexpr double kLargeChamberDivisor = 1.5;
constexpr std::int16_t kSmallChamberDivisor = 3;
constexpr double kUpperFrequencyFactor = 1.93;
constexpr std::int16_t kTwo = 2;
constexpr double kPi = 3.1416;
constexpr double kVentTuningDivisor = 1.126;
constexpr std::int16_t kMetricVentConstant = 29290;
constexpr std::int16_t kImperialVentConstant = 2628;

// The builtin: std::bit_cast is missing from some standard libraries the
// program is built with (Emscripten's).
static_assert(__builtin_bit_cast(std::uint64_t, kLargeChamberDivisor) == 0x3FF8000000000000);
static_assert(__builtin_bit_cast(std::uint64_t, kUpperFrequencyFactor) == 0x3FFEE147AE147AE1);
static_assert(__builtin_bit_cast(std::uint64_t, kPi) == 0x400921FF2E48E8A7);
static_assert(__builtin_bit_cast(std::uint64_t, kVentTuningDivisor) == 0x3FF204189374BC6A);

Extended widen(double x) { return x; }
Extended widen(float x) { return x; }
Extended widen(std::int16_t x) { return x; }

float store(Extended x, std::uint16_t position) {
  const auto stored = storeSingle(x);
  if (!stored) raiseRunError(error::kOverflow, position);
  return *stored;
}

// The power with exponent 2: the base times itself, once.
Extended square(Extended base) { return base * base; }

}  // namespace

int ventConstant(UnitSystem units) {
  return units == UnitSystem::metric ? kMetricVentConstant : kImperialVentConstant;
}

void computeChambers(DesignRecord& design) {
  design.V1 = store(widen(design.VB) / widen(kLargeChamberDivisor), position::kStoreV1);
  design.V2 = store(widen(design.VB) / widen(kSmallChamberDivisor), position::kStoreV2);
}

void computeUpperFrequency(DesignRecord& design) {
  design.F2 = store(widen(design.F1) * widen(kUpperFrequencyFactor), position::kStoreF2);
}

void computePort(DesignRecord& design) {
  const Extended h = widen(design.D) / widen(kTwo);
  design.A = store(widen(kPi) * square(h), position::kStoreA);
  design.FV = store(widen(design.F1) / widen(kVentTuningDivisor), position::kStoreFV);
}

void computeVentLength(DesignRecord& design, UnitSystem units) {
  const Extended d = square(widen(design.FV)) * widen(design.V1);
  const Extended n = widen(design.A) * widen(static_cast<std::int16_t>(ventConstant(units)));
  if (d == 0) raiseRunError(error::kDivisionByZero, position::kVentQuotient);
  const Extended q = n / d;
  design.LVD = store(q - widen(design.D), position::kStoreLVD);
}

void computeDesign(DesignRecord& design, UnitSystem units) {
  computeChambers(design);
  computeUpperFrequency(design);
  computePort(design);
  computeVentLength(design, units);
}

}  // namespace dualreflex
