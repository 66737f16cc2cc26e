/*
 * Checks the port calculations against references worked out separately, mostly bit for bit in
 * single precision. Square roots are compared with an exact integer root from GMP, while the speed
 * of sound, vent constants, lengths and diameters are compared through nearestOf() with formulas
 * evaluated in double. worked() prepares a DesignRecord up to the point where a vent length can be
 * computed, and the tests then apply their own rule or slot to it. Failing input is checked by its
 * outcome: an empty optional, or a RunError with the expected number and position.
 */
#include "calculator/port_choices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "base/fields.h"
#include "base/run_error.h"
#include "calculator/error_positions.h"
#include "exact_model.h"

namespace dualreflex {
namespace {

using exact::nearestSingle;
using exact::roundTo64Bits;

// Comparing patterns instead of values tells -0 from +0 and lets no rounding difference pass.
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// --- Square roots -------------------------------------------------------------

// The reference: floor(sqrt(x 2^2k)) by GMP's integer root with a hundred
// bits to spare, then rounded to single with the remainder as sticky bit.
std::optional<float> referenceRoot(const mpq_class& x) {
  if (x < 0) return std::nullopt;
  if (x == 0) return 0.0f;
  // Scaling by 2^2k brings the operand to about 2^200 whatever its size, so the integer root has
  // about 101 bits where a single needs 24. For x = 1, k is 100 and the root is 2^100.
  const long k = 100 - exact::binaryExponent(x) / 2;
  const mpq_class scaled = x * exact::pow2(2 * k);
  const mpz_class y = scaled.get_num() / scaled.get_den();
  mpz_class r;
  mpz_sqrt(r.get_mpz_t(), y.get_mpz_t());
  // The root is exact only if neither step dropped anything: the integer root must square back to
  // y, and y must be the scaled value without a lost fraction.
  const bool isExact = r * r == y && mpq_class(y) == scaled;
  // Below 2^-126 singles stop gaining finer steps, so the exponent is held there and subnormal
  // results are rounded in units of 2^-149.
  const long e = std::max(static_cast<long>(mpz_sizeinbase(r.get_mpz_t(), 2)) - 1 - k, -126L);
  const long shift = e - 23 + k;  // R / 2^shift is the root in units of the last place
  mpz_class units = r >> shift;
  const mpz_class rest = r - (units << shift);
  const mpz_class half = mpz_class(1) << (shift - 1);
  // At exactly half, an inexact root really lies above the tie and goes up, while an exact one
  // goes to the even neighbour. A carry to 2^24 units needs no special care, since the product
  // below is exact.
  if (rest > half || (rest == half && (!isExact || mpz_odd_p(units.get_mpz_t())))) ++units;
  return nearestSingle(mpq_class(units) * exact::pow2(e - 23));
}

// The %a form writes the value in hexadecimal without rounding, so equal texts mean equal finite
// singles, and an absent root can be compared and printed the same way.
std::string hex(std::optional<float> x) {
  if (!x) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(*x));
  return text;
}

// exactX must be precisely the number that x holds. Were x rounded and exactX not, the reference
// would answer for a different operand.
struct RootCase {
  const char* name;
  Extended x;
  mpq_class exactX;
};

// Values made with the extended operations only, each with its exact value.
std::vector<RootCase> hardRoots() {
  std::vector<RootCase> cases;
  auto add = [&](const char* name, Extended x, const mpq_class& exactX) {
    cases.push_back({name, x, exactX});
  };
  const float samples[] = {1.0f,
                           1.5f,
                           331.3f,
                           std::nextafter(1.0f, 2.0f),
                           std::nextafter(2.0f, 1.0f),
                           0x1p-126f,
                           0x1p-149f,
                           0x1.8p-140f,
                           std::numeric_limits<float>::max(),
                           std::nextafter(std::numeric_limits<float>::max(), 0.0f)};
  for (const float y : samples) {
    // For the largest single this is infinity. The midpoint above it is then taken against 2^128,
    // which a single cannot hold and which is therefore made as 2^127 * 2.
    const float up = std::nextafter(y, std::numeric_limits<float>::infinity());
    const Extended ey = y;
    // The square of a 24-bit single needs at most 48 bits, so the extended product is exact and
    // its root must give y back.
    add("a square", ey * ey, exact::value(y) * exact::value(y));
    // The midpoint to the next single: a tie, and its neighbours.
    const Extended upper = std::isinf(up) ? Extended(0x1p127f) * Extended(2.0f) : Extended(up);
    const mpq_class exactUpper = std::isinf(up) ? exact::pow2(128) : exact::value(up);
    // The midpoint needs one bit more than a single, 25, and its square at most 50, so both remain
    // exact. For y = 1 the midpoint is 1 + 2^-24.
    const Extended mid = (ey + upper) / Extended(2.0f);
    const mpq_class exactMid = (exact::value(y) + exactUpper) / 2;
    const mpq_class tie = exactMid * exactMid;
    add("a tie", mid * mid, tie);
    // The last of 64 bits is worth 2^-63 of the leading one, so this step is two such units and
    // can be added or taken away without rounding. For y = 2^-149 it is 2^-359, far below the
    // singles, hence ldexp in double.
    const mpq_class step = exact::pow2(exact::binaryExponent(tie) - 62);
    const Extended eStep =
        Extended(std::ldexp(1.0, static_cast<int>(exact::binaryExponent(tie) - 62)));
    add("above a tie", mid * mid + eStep, tie + step);
    add("below a tie", mid * mid - eStep, tie - step);
  }
  add("zero", Extended(0.0f), 0);
  // The root of 2^-300 is 2^-150, exactly half the smallest subnormal, so the tie goes to the even
  // neighbour, zero. The next case lies just above and must give 2^-149.
  add("at most half the smallest subnormal",
      Extended(0x1p-100f) * Extended(0x1p-100f) * Extended(0x1p-100f), exact::pow2(-300));
  add("just above it", Extended(0x1p-100f) * Extended(0x1p-100f) * Extended(0x1.0000000000001p-100),
      exact::pow2(-300) * exact::value(0x1.0000000000001p0));
  // These products of two doubles may need more than 64 bits, so the exact value is rounded in the
  // way the extended product is. The roots, near 1e-150 and 1e135, lie beyond both ends of the
  // single range.
  add("tiny", Extended(1e-200) * Extended(1e-100),
      roundTo64Bits(exact::value(1e-200) * exact::value(1e-100)));
  add("huge", Extended(1e200) * Extended(1e70),
      roundTo64Bits(exact::value(1e200) * exact::value(1e70)));
  return cases;
}

TEST(StoreSquareRoot, RoundsOnceToTheNearestSingleTiesToEven) {
  for (const RootCase& c : hardRoots()) {
    const auto want = referenceRoot(c.exactX);
    const auto got = storeSquareRoot(c.x);
    EXPECT_EQ(hex(got), hex(want)) << c.name << ", x = " << c.exactX.get_d();
  }
}

TEST(StoreSquareRoot, MatchesTheReferenceOnRandomOperands) {
  // A fixed seed repeats the same operands in each run, so a failure can be reproduced.
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-330, 300);
  for (int i = 0; i < 20000; ++i) {
    const double a = std::ldexp(mantissa(random), exponent(random));
    // Dividing the exponent by 4 keeps b between about 2^-82 and 2^76. The products then run from
    // about 2^-412 to 2^377, and their roots pass both ends of the single range.
    const double b = std::ldexp(mantissa(random), exponent(random) / 4);
    const auto got = storeSquareRoot(Extended(a) * Extended(b));
    const auto want = referenceRoot(roundTo64Bits(exact::value(a) * exact::value(b)));
    ASSERT_EQ(hex(got), hex(want)) << "a = " << a << ", b = " << b;
  }
}

TEST(StoreSquareRoot, HasNoRootForNegativesAndNaN) {
  EXPECT_FALSE(storeSquareRoot(Extended(-1.0f)));
  EXPECT_FALSE(storeSquareRoot(Extended(-0x1p-149f)));
  EXPECT_FALSE(storeSquareRoot(Extended(std::numeric_limits<float>::quiet_NaN())));
  // Positive infinity is refused as well, although it is neither negative nor NaN.
  EXPECT_FALSE(storeSquareRoot(Extended(std::numeric_limits<float>::infinity())));
  const auto negativeZero = storeSquareRoot(Extended(-0.0f));
  ASSERT_TRUE(negativeZero);
  // Negative zero is not treated as a negative: its root keeps the sign, which a plain float
  // comparison would not show because -0 equals +0.
  EXPECT_EQ(bits(*negativeZero), bits(-0.0f));
}

// --- The speed of sound and the vent constant -------------------------------

// The single nearest the true value of an expression, checked to lie well
// away from a tie so that the program's extended roundings cannot change it.
float nearestOf(double trueValue) {
  const auto f = nearestSingle(exact::value(trueValue));
  EXPECT_TRUE(f);
  const float up = std::nextafter(*f, std::numeric_limits<float>::infinity());
  const float down = std::nextafter(*f, 0.0f);
  // Distance to the nearer of the two midpoints around the result. Near 331.3 singles lie about
  // 3.05e-5 apart, so a tie can be up to 1.5e-5 away, while the check asks for just 3.3e-10.
  const double room = std::min(std::fabs(trueValue - (double(*f) + up) / 2),
                               std::fabs(trueValue - (double(*f) + down) / 2));
  EXPECT_GT(room, std::fabs(trueValue) * 1e-12) << "too near a tie to check: " << trueValue;
  return *f;
}

// Reads the number through readWholeNumber and storeSingle. Both optionals are dereferenced
// unchecked, so the text must be a valid number within the single range.
float typed(const char* text) { return *storeSingle(*readWholeNumber(text)); }

// Used for the vent constant alone. The slot and zero-length tests expect 3.1416, and with bitwise
// comparison the two values are not interchangeable.
constexpr double kPiTrue = 3.14159265358979323846;

TEST(SpeedOfSound, FollowsTheTemperature) {
  for (const char* text : {"0", "15", "20", "35", "-40", "-273", "1000", "0.5"}) {
    SCOPED_TRACE(text);
    const float T = typed(text);
    // The root of the absolute temperature ratio: 20 degrees gives 331.3 * sqrt(1.0732), about
    // 343.2 m/s. At -273 the radicand is still slightly positive, about 0.00055.
    const double want = 331.3 * std::sqrt(1.0 + double(T) / 273.15);
    EXPECT_EQ(bits(speedOfSound(T)), bits(nearestOf(want)));
  }
  EXPECT_EQ(bits(speedOfSound(0)), bits(331.3f));
}

TEST(SpeedOfSound, BelowAbsoluteZeroIsAnError) {
  try {
    // At -274 the radicand is about -0.003 and has no root, which is reported as an overflow at
    // the storing of the speed. Reaching the line after the call means nothing was thrown.
    speedOfSound(-274);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, error::kOverflow);
    EXPECT_EQ(e.position, position::kStoreSpeedOfSound);
  }
}

TEST(VentConstantAt, IsTheHelmholtzConstantOfTheUnits) {
  for (const char* text : {"331.3", "340.05", "343.2", "360"}) {
    SCOPED_TRACE(text);
    const double c = typed(text);
    // The speed goes to cm/s or in/s, and the divisor carries 4 pi squared together with 1000
    // cubic centimetres per litre or 1728 cubic inches per cubic foot. The constants thus fit
    // lengths in cm or inches and volumes in litres or cubic feet.
    const double metric = (100 * c) * (100 * c) / (4 * kPiTrue * kPiTrue * 1000);
    const double imperial = (c / 0.0254) * (c / 0.0254) / (4 * kPiTrue * kPiTrue * 1728);
    EXPECT_EQ(bits(ventConstantAt(float(c), UnitSystem::metric)), bits(nearestOf(metric)));
    EXPECT_EQ(bits(ventConstantAt(float(c), UnitSystem::imperial)), bits(nearestOf(imperial)));
  }
  // The dialogue's two constants belong to about 340.05 m/s.
  EXPECT_NEAR(ventConstantAt(340.05f, UnitSystem::metric), 29290, 1);
  EXPECT_NEAR(ventConstantAt(340.05f, UnitSystem::imperial), 2628, 1);
}

// The speed that the unit system's own constant stands for gives that
// constant back, and lies near 340 m/s (about 15 C).
TEST(SpeedOfVentConstant, IsVentConstantAtBackwards) {
  for (const UnitSystem units : {UnitSystem::metric, UnitSystem::imperial}) {
    const double c = speedOfVentConstant(units);
    EXPECT_NEAR(c, 340.05, 0.05);
    EXPECT_NEAR(ventConstantAt(float(c), units), ventConstant(units), 1e-6 * ventConstant(units));
  }
  // The two built-in constants are rounded numbers, so they stand for slightly different speeds,
  // about 340.05 and 340.09 m/s.
  EXPECT_NE(speedOfVentConstant(UnitSystem::metric), speedOfVentConstant(UnitSystem::imperial));
}

TEST(VentConstantAt, OverflowIsError6) {
  try {
    // 1e20 m/s is 1e22 cm/s; squared and divided by about 39478 that is 2.5e39, past the largest
    // single of about 3.4e38.
    ventConstantAt(1e20f, UnitSystem::metric);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, error::kOverflow);
    EXPECT_EQ(e.position, position::kStoreVentConstant);
  }
}

// --- The vent length with an end correction and a vent constant -------------

DesignRecord worked(float D) {
  // Fills the chambers, frequency and port area that a vent length needs but leaves LVD to the
  // test, so that each can apply its own rule.
  DesignRecord r;
  r.VB = 60;
  r.F1 = 40;
  r.D = D;
  computeChambers(r);
  computeUpperFrequency(r);
  computePort(r);
  return r;
}

// Starts from the record's stored singles and works in double, so the one rounding left is the
// final one. Lowering K from 1 to 0.614 at D = 5 adds 0.386 * 5 = 1.93 cm, which takes 6.39 to
// 8.32.
double trueLength(const DesignRecord& r, double C, double K) {
  return double(r.A) * C / (double(r.FV) * double(r.FV) * double(r.V1)) - K * double(r.D);
}

TEST(VentLength, TheDefinedRuleIsTheDialoguesBitForBit) {
  // Zero and negative diameters are included because both routes must agree there too. 2.08E19 is
  // close to the largest diameter whose area, about 3.398e38, still fits a single.
  for (const float D : {5.0f, 1.0f, 0.0f, -5.0f, 2.08E19f}) {
    for (const UnitSystem units : {UnitSystem::metric, UnitSystem::imperial}) {
      DesignRecord a = worked(D), b = worked(D);
      computeVentLength(a, units);
      computeVentLength(b, definedVentRule(units));
      EXPECT_EQ(bits(a.LVD), bits(b.LVD)) << D;
    }
  }
}

TEST(VentLength, TakesTheEndCorrectionAndTheConstant) {
  struct Case {
    const char* K;
    float C;
  } cases[] = {{"0.614", 29290}, {"0.732", 29290}, {"0.850", 29290}, {"1", 29000}, {"0", 2628}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.K);
    DesignRecord r = worked(5);
    const VentRule rule{c.C, typed(c.K)};
    computeVentLength(r, rule);
    EXPECT_EQ(bits(r.LVD), bits(nearestOf(trueLength(r, c.C, rule.K))));
  }
  // The figures: 8.32 cm free, 7.14 cm flanged against 6.39 cm.
  DesignRecord free = worked(5), flanged = worked(5);
  computeVentLength(free, VentRule{29290, typed("0.614")});
  computeVentLength(flanged, VentRule{29290, typed("0.850")});
  EXPECT_NEAR(free.LVD, 8.32, 0.005);
  EXPECT_NEAR(flanged.LVD, 7.14, 0.005);
}

TEST(VentLength, ZeroDivisorIsError11) {
  DesignRecord r = worked(5);
  // The quotient divides by FV squared times V1, so a zero frequency makes the divisor zero
  // whatever the rule says.
  r.FV = 0;
  try {
    computeVentLength(r, VentRule{29000, 0.85f});
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, error::kDivisionByZero);
    EXPECT_EQ(e.position, position::kVentQuotient);
  }
}

// --- Slots and the diameter of zero length ---------------------------------

TEST(SlotPort, TakesTheAreaAndTheEquivalentDiameter) {
  struct Case {
    float W, H;
  } cases[] = {{10, 2}, {7.5f, 3.25f}, {1, 1}, {0, 4}, {-2, 3}, {1e19f, 1e19f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    DesignRecord r = worked(5);
    computeSlotPort(r, c.W, c.H);
    const double A = double(c.W) * double(c.H);
    EXPECT_EQ(bits(r.A), bits(*nearestSingle(exact::value(c.W) * exact::value(c.H))));
    // A zero area is left out because nearestOf demands some distance from a tie, and at zero the
    // lower neighbour is zero itself, so that distance would be 0. The area of -6 from -2 by 3
    // takes its diameter from the absolute value.
    if (A != 0) {
      EXPECT_EQ(bits(r.D), bits(nearestOf(2 * std::sqrt(std::fabs(A) / 3.1416))));
    }
    // Changing the port's shape must leave the tuning frequency alone.
    EXPECT_EQ(bits(r.FV), bits(worked(5).FV));
  }
  // A slot with a round port's area is that round port.
  DesignRecord round = worked(5), slot = worked(5);
  computeSlotPort(slot, round.A, 1);
  EXPECT_NEAR(slot.D, 5, 1e-6);
}

TEST(SlotPort, AnAreaBeyondTheRangeIsError6) {
  DesignRecord r = worked(5);
  try {
    // The area would be 1e40, which does not fit a single, while the 1e38 of the case above does.
    computeSlotPort(r, 1e20f, 1e20f);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, error::kOverflow);
    EXPECT_EQ(e.position, position::kStoreSlotArea);
  }
}

TEST(DiameterForZeroLength, SeparatesTheBuildablePorts) {
  for (const float K : {1.0f, 0.614f, 0.85f}) {
    for (const UnitSystem units : {UnitSystem::metric, UnitSystem::imperial}) {
      SCOPED_TRACE(testing::Message()
                   << K << (units == UnitSystem::metric ? " metric" : " imperial"));
      const VentRule rule{float(ventConstant(units)), K};
      const DesignRecord box = worked(1);
      const auto limit = diameterForZeroLength(box, rule);
      ASSERT_TRUE(limit);
      // Setting the length to zero gives A * C / (FV^2 * V1) = K * D. With A = 3.1416 * D^2 / 4
      // one D cancels, which leaves this expression.
      const double want = 4 * double(K) * double(box.FV) * double(box.FV) * double(box.V1) /
                          (3.1416 * double(rule.C));
      EXPECT_EQ(bits(*limit), bits(nearestOf(want)));
      // The area grows with the square of D but the end correction only with D, so a port 0.1 %
      // under the limit comes out negative and one 0.1 % over it positive.
      for (const auto& [factor, positive] : {std::pair{0.999f, false}, std::pair{1.001f, true}}) {
        DesignRecord r = worked(*limit * factor);
        computeVentLength(r, rule);
        EXPECT_EQ(r.LVD > 0, positive) << factor;
      }
    }
  }
  // The box: D = 1 cm cannot be built, about 2.19 cm is the limit.
  EXPECT_NEAR(*diameterForZeroLength(worked(1), definedVentRule(UnitSystem::metric)), 2.194, 0.001);
  // A constant of zero would put a zero in the divisor, so there is no limit to give. In the next
  // case FV squared is 1e60, and the diameter leaves the single range.
  EXPECT_FALSE(diameterForZeroLength(worked(1), VentRule{0, 1}));
  DesignRecord fast = worked(5);
  fast.FV = 1e30f;
  EXPECT_FALSE(diameterForZeroLength(fast, definedVentRule(UnitSystem::metric)));
}

TEST(RoundPortArea, IsComputePortsArea) {
  for (const float D : {5.0f, 3.0f, -5.0f, 0.0f, 2.08E19f}) {
    EXPECT_EQ(bits(*roundPortArea(D)), bits(worked(D).A));
  }
  // 2.09E19 gives an area of about 3.43e38, just past the largest single, where 2.08E19 above
  // still fits.
  EXPECT_FALSE(roundPortArea(2.09E19f));
}

}  // namespace
}  // namespace dualreflex
