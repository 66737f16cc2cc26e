#pragma once
#include "base/text.h"

namespace dualreflex {

/// The data of one design; every quantity a single-precision value.
struct DesignRecord {
  Text systemName;
  float VB = 0;   // total box volume
  float V1 = 0;   // large chamber
  float V2 = 0;   // small chamber
  float F1 = 0;   // lower frequency
  float F2 = 0;   // upper frequency
  float D = 0;    // port diameter
  float A = 0;    // port cross-section area, never shown
  float FV = 0;   // vent tuning frequency, never shown
  float LVD = 0;  // vent length of the damped box
};

enum class UnitSystem { metric, imperial };

/// The vent constant of the unit system.
int ventConstant(UnitSystem units);

/// V1 = VB / 1.5, V2 = VB / 3.
void computeChambers(DesignRecord& design);
/// F2 = F1 x 1.93; run-time error 6 when it overflows.
void computeUpperFrequency(DesignRecord& design);
/// A = 3.1416 x (D / 2)^2, FV = F1 / 1.126; run-time error 6 when A overflows.
void computePort(DesignRecord& design);
/// LVD = (A x K) / (FV^2 x V1) - D; run-time error 11 on a zero divisor, 6 on overflow.
void computeVentLength(DesignRecord& design, UnitSystem units);
/// The four steps in order.
void computeDesign(DesignRecord& design, UnitSystem units);

}  // namespace dualreflex
