#pragma once
// Datasheet and design units into the SI units of the acoustics room, for
// its callers: a design's V1 and V2 (litres or cubic feet), A (cm^2 or in^2),
// LVD and D (cm or in), a driver's Vas, Sd, Le and Xmax.

#include "base/physical.h"

namespace dualreflex::acoustics {

constexpr double litres(double x) { return x / 1000; }
constexpr double cubicFeet(double x) { return x * physical::kCubicMetresPerCubicFoot; }
constexpr double centimetres(double x) { return x / 100; }
constexpr double millimetres(double x) { return x / 1000; }
constexpr double inches(double x) { return x * physical::kMetresPerInch; }
constexpr double squareCentimetres(double x) { return x / 10000; }
constexpr double squareInches(double x) { return x * physical::kSquareMetresPerSquareInch; }
constexpr double millihenries(double x) { return x / 1000; }

}  // namespace dualreflex::acoustics
