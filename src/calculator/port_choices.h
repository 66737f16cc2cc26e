#pragma once
// What a builder may choose beyond the dialogue's design: the end correction
// of the vent, the air temperature that sets the vent constant, and a slot in
// place of the round port. Every step works like the design's own: extended
// arithmetic, each result rounded once to single precision when stored, run-
// time error 6 on overflow. With the defaults (K = 1, the unit system's
// vent constant, a round port) the vent length is bit for bit the dialogue's.
#include <optional>

#include "base/extended.h"
#include "calculator/design.h"

namespace dualreflex {

/// The end corrections by name, as the builder types them (times D).
struct NamedEndCorrection {
  const char* name;
  const char* value;  // read as typed
};
inline constexpr NamedEndCorrection kNamedEndCorrections[] = {
    {"free", "0.614"},     // both ends free
    {"mixed", "0.732"},    // one end flanged
    {"flanged", "0.850"},  // both ends flanged
};

/// The constant and the correction that the vent length is computed with.
struct VentRule {
  float C = 0;  // the vent constant
  float K = 1;  // the end correction, in port diameters
};

/// The dialogue's rule for the unit system: its vent constant and K = 1.
VentRule definedVentRule(UnitSystem units);

/// The square root of x rounded once to single precision, nearest with ties
/// to even; empty when x is negative, not a number, or its root beyond the
/// single range. Made of products and comparisons only.
std::optional<float> storeSquareRoot(Extended x);

/// The speed of sound in m/s at T degrees Celsius, 331.3 x sqrt(1 + T / 273.15),
/// computed as sqrt(331.3^2 x (1 + T / 273.15)) and stored; run-time error 6
/// when T is at or below -273.15 or too large.
float speedOfSound(float T);

/// The vent constant for a speed of sound of c m/s: (100 c)^2 / (4 pi^2 x 1000)
/// for litres and centimetres, (c / 0.0254)^2 / (4 pi^2 x 1728) for cubic feet
/// and inches; stored, run-time error 6 when it overflows.
float ventConstantAt(float c, UnitSystem units);

/// The speed of sound in m/s that the unit system's own vent constant (29290
/// or 2628) stands for, ventConstantAt backwards in double: sqrt(C 4 pi^2 x
/// 1000) / 100 or sqrt(C 4 pi^2 x 1728) x 0.0254, about 340.05 m/s.
double speedOfVentConstant(UnitSystem units);

/// A slot port of W by H in place of computePort: A = W x H, the equivalent
/// diameter D = 2 sqrt(|A| / 3.1416) (the round port of the same area by the
/// design's area rule), FV = F1 / 1.126; each stored.
void computeSlotPort(DesignRecord& design, float W, float H);

/// LVD = (A x C) / (FV^2 x V1) - K x D from the stored A, FV, V1 and D;
/// run-time error 11 on a zero divisor, 6 on overflow.
void computeVentLength(DesignRecord& design, const VentRule& rule);

/// The port diameter at which the vent length is zero for this box and tuning,
/// 4 K FV^2 V1 / (3.1416 C): a round port needs a wider one to be built.
/// Empty when it is beyond the single range or C is zero.
std::optional<float> diameterForZeroLength(const DesignRecord& design, const VentRule& rule);

/// The area 3.1416 x (D / 2)^2 of a round port of diameter D, as computePort
/// has it; empty beyond the single range.
std::optional<float> roundPortArea(float D);

}  // namespace dualreflex
