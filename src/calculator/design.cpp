/*
 * Computes a design in place, each step reading fields of the record and storing results rounded
 * to single precision. A result beyond that range raises a run-time error at its own position.
 */
#include "calculator/design.h"

#include "calculator/arithmetic.h"
#include "calculator/error_positions.h"
#include "calculator/port_choices.h"

namespace dualreflex {

using namespace arithmetic;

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
  const auto A = roundPortArea(design.D);
  // An empty result is reported as overflow before A is assigned, so the record keeps its old
  // area.
  if (!A) raiseRunError(error::kOverflow, position::kStoreA);
  design.A = *A;
  design.FV = store(widen(design.F1) / widen(kVentTuningDivisor), position::kStoreFV);
}

void computeVentLength(DesignRecord& design, UnitSystem units) {
  computeVentLength(design, definedVentRule(units));
}

// The vent length comes last because its formula takes V1, A and FV from the earlier steps.
void computeDesign(DesignRecord& design, UnitSystem units) {
  computeChambers(design);
  computeUpperFrequency(design);
  computePort(design);
  computeVentLength(design, units);
}

}  // namespace dualreflex
