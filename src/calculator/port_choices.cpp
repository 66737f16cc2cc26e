#include "calculator/port_choices.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/bit_cast.h"
#include "base/physical.h"
#include "calculator/arithmetic.h"
#include "calculator/error_positions.h"

namespace dualreflex {

using namespace arithmetic;

namespace {

// The constants of the vent constant, besides the units.
constexpr std::int16_t kOne = 1;
constexpr std::int16_t kFour = 4;
// The Helmholtz formula's own pi; the port area keeps the design's 3.1416.
constexpr double kCirclePi = physical::kPi;

bool odd(float x) { return (bitCast<std::uint32_t>(x) & 1) != 0; }

// The midpoint of two neighbouring singles, and its square: both exact in the
// extended format (25 and at most 50 significant bits).
Extended midpoint(Extended low, Extended high) { return (low + high) / widen(kTwo); }

}  // namespace

VentRule definedVentRule(UnitSystem units) {
  return VentRule{static_cast<float>(ventConstant(units)), 1.0f};
}

std::optional<float> storeSquareRoot(Extended x) {
  if (!(x >= widen(0.0f))) return std::nullopt;  // negative, or not a number
  if (x == widen(0.0f)) return storeSingle(x);   // the root of -0 is -0
  const Extended big = widen(0x1p100f);
  const Extended small = widen(0x1p-100f);
  // Roots of 2^128 and more are beyond the range; those of 2^-300 and less
  // lie at or below half the smallest subnormal and round to zero.
  if (x >= big * widen(0x1p100f) * widen(0x1p56f)) return std::nullopt;
  if (x <= small * small * small) return 0.0f;

  // A guess from the root of the single nearest to x, scaled into range...
  Extended t = x;
  float scale = 1;
  while (t > big) t = t / big, scale *= 0x1p50f;
  while (t < small) t = t * big, scale *= 0x1p-50f;
  float y = std::sqrt(*storeSingle(t)) * scale;
  // ...then moved one single at a time until x lies between the squares of
  // the midpoints to its neighbours; a tie goes to the even one.
  const Extended beyondLargest = widen(0x1p127f) * widen(kTwo);
  for (;;) {
    const float up = std::nextafter(y, std::numeric_limits<float>::infinity());
    const Extended above = midpoint(widen(y), std::isinf(up) ? beyondLargest : widen(up));
    if (square(above) < x || (square(above) == x && odd(y))) {
      if (std::isinf(up)) return std::nullopt;
      y = up;
      continue;
    }
    if (y == 0) break;
    const float down = std::nextafter(y, 0.0f);
    const Extended below = midpoint(widen(down), widen(y));
    if (square(below) > x || (square(below) == x && odd(y))) {
      y = down;
      continue;
    }
    break;
  }
  return y;
}

float speedOfSound(float T) {
  const Extended r = widen(kOne) + widen(T) / widen(physical::kZeroCelsius);
  const Extended s = square(widen(physical::kSoundAtZeroCelsius)) * r;
  const auto c = storeSquareRoot(s);
  if (!c) raiseRunError(error::kOverflow, position::kStoreSpeedOfSound);
  return *c;
}

float ventConstantAt(float c, UnitSystem units) {
  const bool metric = units == UnitSystem::metric;
  const Extended w = metric ? widen(physical::kCentimetresPerMetre) * widen(c)
                            : widen(c) / widen(physical::kMetresPerInch);
  const Extended volume = metric ? widen(physical::kCubicCentimetresPerLitre)
                                 : widen(physical::kCubicInchesPerCubicFoot);
  const Extended divisor = widen(kFour) * square(widen(kCirclePi)) * volume;
  return store(square(w) / divisor, position::kStoreVentConstant);
}

double speedOfVentConstant(UnitSystem units) {
  const double fourPiSquared = 4 * kCirclePi * kCirclePi;
  const double C = ventConstant(units);
  if (units == UnitSystem::metric)
    return std::sqrt(C * fourPiSquared * physical::kCubicCentimetresPerLitre) /
           physical::kCentimetresPerMetre;
  return std::sqrt(C * fourPiSquared * physical::kCubicInchesPerCubicFoot) *
         physical::kMetresPerInch;
}

void computeSlotPort(DesignRecord& design, float W, float H) {
  design.A = store(widen(W) * widen(H), position::kStoreSlotArea);
  const float area = design.A < 0 ? -design.A : design.A;
  const auto D = storeSquareRoot(widen(kFour) * (widen(area) / widen(kPi)));
  if (!D) raiseRunError(error::kOverflow, position::kStoreSlotDiameter);
  design.D = *D;
  design.FV = store(widen(design.F1) / widen(kVentTuningDivisor), position::kStoreSlotFV);
}

void computeVentLength(DesignRecord& design, const VentRule& rule) {
  const Extended d = square(widen(design.FV)) * widen(design.V1);
  const Extended n = widen(design.A) * widen(rule.C);
  if (d == 0) raiseRunError(error::kDivisionByZero, position::kVentQuotient);
  const Extended q = n / d;
  design.LVD = store(q - widen(rule.K) * widen(design.D), position::kStoreLVD);
}

std::optional<float> diameterForZeroLength(const DesignRecord& design, const VentRule& rule) {
  const Extended d = square(widen(design.FV)) * widen(design.V1);
  const Extended n = widen(kFour) * widen(rule.K) * d;
  const Extended divisor = widen(kPi) * widen(rule.C);
  if (divisor == 0) return std::nullopt;
  return storeSingle(n / divisor);
}

std::optional<float> roundPortArea(float D) {
  const Extended h = widen(D) / widen(kTwo);
  return storeSingle(widen(kPi) * square(h));
}

}  // namespace dualreflex
