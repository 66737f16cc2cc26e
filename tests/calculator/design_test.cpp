/*
 * Checks the design calculation against known single values and the errors it raises. The tests
 * fill VB, F1 and D through entered, then run computeDesign, or the four step functions one at a
 * time where the failing step matters. Those steps work on one DesignRecord in turn: chambers,
 * upper frequency, port, vent length. A failure arrives as a RunError with a number and a
 * position.
 */
#include "calculator/design.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/run_error.h"
#include "calculator/error_positions.h"

namespace dualreflex {
namespace {

struct Design {
  const char* name;
  UnitSystem units;
  float VB, F1, D;
  // Turning D from 5 to -5 in the metric design leaves A alone and raises LVD by 10, from 6.393 to
  // 16.393.
  float V1, V2, F2, A, FV, LVD;
};

// Each expected value is the exact decimal of the stored single value.
const Design kDesigns[] = {
    {"metric worked design", UnitSystem::metric, 60, 40, 5, 40, 20, 77.1999969482421875f,
     19.6350002288818359375f, 35.52397918701171875f, 6.393235683441162109375f},
    {"imperial worked design", UnitSystem::imperial, 2, 30, 3, 1.33333337306976318359375f,
     0.666666686534881591796875f, 57.90000152587890625f, 7.068600177764892578125f,
     26.6429843902587890625f, 16.6270160675048828125f},
    {"negative D adds its magnitude", UnitSystem::metric, 60, 40, -5, 40, 20, 77.1999969482421875f,
     19.6350002288818359375f, 35.52397918701171875f, 16.3932361602783203125f},
    {"negative F1 gives negative F2 and the same LVD", UnitSystem::metric, 60, -40, 5, 40, 20,
     -77.1999969482421875f, 19.6350002288818359375f, -35.52397918701171875f,
     6.393235683441162109375f},
    {"negative VB", UnitSystem::imperial, -60, 40, 5, -40, -20, 77.1999969482421875f,
     19.6350002288818359375f, 35.52397918701171875f, -6.02224063873291015625f},
    {"D = 0", UnitSystem::metric, 60, 40, 0, 40, 20, 77.1999969482421875f, 0, 35.52397918701171875f,
     0},
};

// Comparing bits tells -0 from +0 and allows no rounding difference.
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// A record holding the three entered quantities only.
DesignRecord entered(float VB, float F1, float D) {
  DesignRecord r;
  r.VB = VB;
  r.F1 = F1;
  r.D = D;
  return r;
}

TEST(ComputeDesign, EveryStoredFieldMatchesBitForBit) {
  for (const Design& d : kDesigns) {
    SCOPED_TRACE(d.name);
    DesignRecord r = entered(d.VB, d.F1, d.D);
    computeDesign(r, d.units);
    EXPECT_EQ(bits(r.V1), bits(d.V1));
    EXPECT_EQ(bits(r.V2), bits(d.V2));
    EXPECT_EQ(bits(r.F2), bits(d.F2));
    EXPECT_EQ(bits(r.FV), bits(d.FV));
    EXPECT_EQ(bits(r.A), bits(d.A));
    EXPECT_EQ(bits(r.LVD), bits(d.LVD));
  }
}

TEST(ComputeDesign, ZeroDiameterWithNegativeVolumeGivesNegativeZero) {
  DesignRecord r = entered(-60, 40, 0);
  computeDesign(r, UnitSystem::metric);
  EXPECT_EQ(r.LVD, 0);
  EXPECT_TRUE(std::signbit(r.LVD));
}

TEST(ComputeDesign, VentConstantFollowsTheUnitSystem) {
  // The same entered numbers in both systems: only the vent length differs,
  // by the constant of the system (worked out in exact arithmetic, each
  // operation rounded to 64 bits, the result to single precision).
  const struct {
    UnitSystem units;
    float LVD;
  } cases[] = {{UnitSystem::metric, 6.393235683441162109375f},
               {UnitSystem::imperial, -3.9777595996856689453125f}};
  for (const auto& c : cases) {
    DesignRecord r = entered(60, 40, 5);
    computeDesign(r, c.units);
    EXPECT_EQ(bits(r.V1), bits(40.0f));
    EXPECT_EQ(bits(r.A), bits(19.6350002288818359375f));
    EXPECT_EQ(bits(r.FV), bits(35.52397918701171875f));
    EXPECT_EQ(bits(r.LVD), bits(c.LVD)) << (c.units == UnitSystem::metric ? "metric" : "imperial");
  }
}

struct Failing {
  const char* name;
  float VB, F1, D;
  // A zero VB or F1 passes the first three steps and fails only in the fourth, at the quotient.
  int failingStep;  // 1 chambers, 2 upper frequency, 3 port, 4 vent length
  std::uint16_t error;
  std::uint16_t position;
};

// In the designs above F2 is 1.93 times F1, so 1.764E38 gives about 3.4045E38, past the largest
// single of about 3.4028E38. A is about .7854 times D squared, so 2.09E19 gives about 3.43E38,
// past it too.
const Failing kFailing[] = {
    {"VB = 0", 0, 40, 5, 4, error::kDivisionByZero, position::kVentQuotient},
    {"F1 = 0", 60, 0, 5, 4, error::kDivisionByZero, position::kVentQuotient},
    {"zero over zero", 0, 40, 0, 4, error::kDivisionByZero, position::kVentQuotient},
    {"VB of negative zero", 0.0f * -1, 40, 5, 4, error::kDivisionByZero, position::kVentQuotient},
    {"F1 too large for F2", 60, 1.764E38f, 5, 2, error::kOverflow, position::kStoreF2},
    {"D too large for A", 60, 40, 2.09E19f, 3, error::kOverflow, position::kStoreA},
    {"tiny VB and F1", 1e-30f, 1e-10f, 100, 4, error::kOverflow, position::kStoreLVD},
};

TEST(ComputeDesign, FailuresStopInTheStepThatComputesTheQuantity) {
  for (const Failing& f : kFailing) {
    SCOPED_TRACE(f.name);
    DesignRecord r = entered(f.VB, f.F1, f.D);
    int step = 0;
    try {
      // The step is set before each call, so in the handler it tells which call threw.
      step = 1, computeChambers(r);
      step = 2, computeUpperFrequency(r);
      step = 3, computePort(r);
      step = 4, computeVentLength(r, UnitSystem::metric);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(step, f.failingStep);
      EXPECT_EQ(e.number, f.error);
      EXPECT_EQ(e.position, f.position);
    }
  }
}

TEST(ComputeDesign, NeighboursOfTheLimitsAreAccepted) {
  // This D keeps A at about 3.398E38, just inside the single range.
  DesignRecord r = entered(60, 40, 2.08E19f);
  EXPECT_NO_THROW(computeDesign(r, UnitSystem::metric));
  // The record is used again: VB is still 60, and D goes back to 5 so that F1 alone is near its
  // limit.
  r.F1 = 1.763E38f;
  r.D = 5;
  EXPECT_NO_THROW(computeDesign(r, UnitSystem::metric));
  // At so high a frequency the rest of the vent length is lost against 5 in single precision,
  // which leaves -D.
  EXPECT_EQ(r.LVD, -5);
  // Singles lie about 2E31 apart here, so 1E33 allows some fifty steps either way.
  EXPECT_NEAR(r.F2, 3.40259E38f, 1E33f);
}

}  // namespace
}  // namespace dualreflex
