// The portable logarithms, powers and angles: against the C library, and the
// decimal logarithm against long double, ulp by ulp over the whole range.
#include "base/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "base/bit_cast.h"

namespace dualreflex {
namespace {

// Compares the portable functions with reference values on tables of edge cases, on thousands of
// pseudo-random draws and on special inputs such as zero, NaN and infinity. The generators have
// fixed seeds, so a failing draw can be repeated. The first tests allow a small tolerance against
// the C library. The last logarithm test is stricter: it draws x, hands the result to
// unitsInLastPlace and counts how many errors stay within half a unit.
constexpr double kPi = 3.14159265358979323846;

TEST(PortableMath, LogarithmsMatchTheLibrary) {
  const double table[] = {1e-300, 1e-20,   0.001,     0.1,  0.5,   0.7071,   0.99999,
                          1,      1.00001, 1.4142,    2,    3,     10,       20e-6,
                          2.83,   1000,    12345.678, 1e20, 1e300, 4.9e-324, 1.7e308};
  for (const double x : table) {
    SCOPED_TRACE(x);
    // The bound is relative for large logarithms and absolute below 1: ln(1e300) is about 690.8
    // and may be off by 6.9e-11, while ln(1.00001), near 1e-5, gets the plain 1e-13.
    EXPECT_NEAR(portableLn(x), std::log(x), 1e-13 * std::max(1.0, std::fabs(std::log(x))));
    EXPECT_NEAR(portableLog10(x), std::log10(x), 1e-13 * std::max(1.0, std::fabs(std::log10(x))));
  }
  std::mt19937_64 random(7);
  for (int n = 0; n < 20000; ++n) {
    // Drawing the exponent evenly spreads x over all magnitudes; within ±700 exp neither overflows
    // nor becomes subnormal.
    const double x = std::exp(std::uniform_real_distribution<double>(-700, 700)(random));
    ASSERT_NEAR(portableLog10(x), std::log10(x), 1e-13 * std::max(1.0, std::fabs(std::log10(x))))
        << x;
  }
  EXPECT_EQ(portableLn(1), 0.0);
  EXPECT_EQ(portableLn(0), -INFINITY);
  EXPECT_TRUE(std::isnan(portableLn(-1)));
  EXPECT_TRUE(std::isnan(portableLn(NAN)));
}

TEST(PortableMath, PowersOfTwoMatchTheLibraryAndAreExactAtIntegers) {
  // From the least subnormal, 2^-1074, to the largest power of two a double holds.
  for (int k = -1074; k <= 1023; ++k) ASSERT_EQ(portableExp2(k), std::ldexp(1.0, k)) << k;
  const double table[] = {0.5,      -0.5,    1.0 / 24, 23.0 / 24, 0.25,
                          -0.49999, 0.49999, 5.6438,   -7.3,      100.1};
  for (const double x : table) EXPECT_NEAR(portableExp2(x) / std::exp2(x), 1, 1e-14) << x;
  std::mt19937_64 random(8);
  for (int n = 0; n < 20000; ++n) {
    const double x = std::uniform_real_distribution<double>(-60, 60)(random);
    ASSERT_NEAR(portableExp2(x) / std::exp2(x), 1, 1e-14) << x;
  }
  EXPECT_EQ(portableExp2(2000), INFINITY);
  EXPECT_EQ(portableExp2(-2000), 0.0);
}

TEST(PortableMath, AnglesMatchTheLibraryInEveryQuadrant) {
  // The extremes make y / x overflow or underflow, as 1e300 / 1e-300 does.
  const double values[] = {0.0, -0.0, 1e-300, 1e-8, 0.2, 0.41421356, 0.5, 1, 2.414, 3, 1e8, 1e300};
  for (const double y : values) {
    for (const double x : values) {
      for (const double sy : {1.0, -1.0}) {
        for (const double sx : {1.0, -1.0}) {
          SCOPED_TRACE(std::to_string(sy * y) + ", " + std::to_string(sx * x));
          const double expected = std::atan2(sy * y, sx * x);
          const double got = portableAtan2(sy * y, sx * x);
          EXPECT_NEAR(got, expected, 1e-15 * kPi);
          // EXPECT_NEAR takes 0.0 and -0.0 as equal, so the sign of a zero angle needs its own
          // check.
          EXPECT_EQ(std::signbit(got), std::signbit(expected));
        }
      }
    }
  }
  std::mt19937_64 random(9);
  std::normal_distribution<double> normal;
  for (int n = 0; n < 20000; ++n) {
    const double y = normal(random), x = normal(random);
    ASSERT_NEAR(portableAtan2(y, x), std::atan2(y, x), 1e-15 * kPi) << y << " " << x;
  }
  // Doubles near pi/4 lie 1.1e-16 apart and near pi 4.4e-16, so this tolerance demands equality.
  EXPECT_NEAR(portableAtan2(INFINITY, INFINITY), kPi / 4, 1e-16);
  EXPECT_NEAR(portableAtan2(1, -INFINITY), kPi, 1e-16);
}

TEST(PortableMath, DegreesRunFromJustAboveMinus180To180) {
  EXPECT_EQ(portableAngleDegrees(0.0, -1), 180);
  // atan2 gives -pi for a y of -0.0, yet the result here must be 180, as -180 lies outside the
  // range.
  EXPECT_EQ(portableAngleDegrees(-0.0, -1), 180);
  EXPECT_NEAR(portableAngleDegrees(-1e-300, -1), 180, 1e-12);
  // Far enough from the edge to stay negative: 1e-9 radians are about 5.7e-8 degrees.
  EXPECT_NEAR(portableAngleDegrees(-1e-9, -1), -180 + 1e-9 * 180 / kPi, 1e-12);
  EXPECT_NEAR(portableAngleDegrees(1, 1), 45, 1e-13);
  EXPECT_NEAR(portableAngleDegrees(-1, 0), -90, 1e-13);
}

// The error of a decimal logarithm in units of the last place of the exact
// one, taken from long double (64 or 113 bits here: 11 or more to spare).
double unitsInLastPlace(double got, double x) {
  const long double exact = std::log10(static_cast<long double>(x));
  int exponent = 0;
  // frexp gives a fraction in [0.5, 1), so the last of 53 bits is worth 2^(exponent - 53). For x =
  // 1000 the exact 3 is 0.75 x 2^2, and the unit is 2^-51.
  std::frexp(static_cast<double>(exact), &exponent);
  return static_cast<double>((got - exact) / std::ldexp(1.0L, exponent - 53));
}

TEST(PortableLog10, ExactAtPowersOfTen) {
  for (int k = -307; k <= 308; ++k) {
    ASSERT_EQ(portableLog10(decimalPower(k)), k) << k;
    // Rounding 10^k to a double moves its logarithm by at most 4.8e-17, less than half a unit of
    // any nonzero k, so k is still the correctly rounded result.
    const double nearest = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    ASSERT_EQ(portableLog10(nearest), k) << k;
  }
  EXPECT_TRUE(std::isnan(portableLog10(-1)));
  EXPECT_TRUE(std::isnan(portableLog10(NAN)));
  EXPECT_EQ(portableLog10(0), -HUGE_VAL);
  EXPECT_EQ(portableLog10(INFINITY), INFINITY);
}

TEST(PortableLog10, WithinFourUnitsInTheLastPlaceAndMostlyCorrectlyRounded) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "no long double beyond double";
  for (double x = 0.013; x < 1e6; x *= 1.37)
    EXPECT_NEAR(portableLog10(x), std::log10(x), 1e-15) << x;
  std::mt19937_64 random(10);
  // Every positive double alike (subnormals among them); then within 2000
  // doubles of each power of ten, where the two parts meet; then near 1,
  // where the result is small and its last place fine.
  struct Range {
    const char* name;
    double (*draw)(std::mt19937_64&);
    double rounded;  // the least share of correctly rounded results
  };
  const Range ranges[] = {
      {"every double",
       [](std::mt19937_64& r) {
         // Positive doubles are ordered as their bit patterns, so an even draw of the bits gives
         // every binary exponent of normal numbers a like share.
         return bitCast<double>(1 + r() % (bitCast<std::uint64_t>(1.7976931348623157e308) - 1));
       },
       0.99},
      {"near powers of ten",
       [](std::mt19937_64& r) {
         const int k = static_cast<int>(r() % 601) - 300;
         const auto offset = static_cast<std::int64_t>(r() % 4001) - 2000;
         // A negative offset wraps modulo 2^64, so the sum still steps down that many doubles.
         return bitCast<double>(bitCast<std::uint64_t>(decimalPower(k)) +
                                static_cast<std::uint64_t>(offset));
       },
       0.99},
      {"near 1",
       [](std::mt19937_64& r) {
         // d runs from 2^-52 to just under 0.25, so neither 1 + d nor 1 - d rounds to 1.
         const double d =
             std::ldexp(1.0, -static_cast<int>(r() % 50) - 3) * (1 + (r() % 1000) / 1000.0);
         return r() % 2 ? 1 + d : 1 - d;
       },
       0.5},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.name);
    int rounded = 0;
    constexpr int kDraws = 100000;
    for (int n = 0; n < kDraws; ++n) {
      const double x = range.draw(random);
      const double error = std::fabs(unitsInLastPlace(portableLog10(x), x));
      // A correctly rounded result is off by up to half a unit; four more make 4.5.
      ASSERT_LE(error, 4.5) << x;
      rounded += error <= 0.5;
    }
    EXPECT_GE(rounded, range.rounded * kDraws);
  }
}

TEST(DecimalPower, ExactWhereADoubleHoldsItAndDecadesOfValues) {
  EXPECT_EQ(decimalPower(0), 1);
  EXPECT_EQ(decimalPower(3), 1000);
  EXPECT_EQ(decimalPower(22), 1e22);
  EXPECT_EQ(decimalPower(-1), 0.1);
  EXPECT_EQ(decimalPower(-22), 1e-22);
  // The decade is rounded down, not toward zero: log10(0.099) is about -1.004, which gives -2.
  const std::pair<double, int> decades[] = {{1, 0},      {9.999, 0}, {10, 1},    {0.1, -1},
                                            {0.099, -2}, {5e30, 30}, {123456, 5}};
  for (const auto& [x, k] : decades) EXPECT_EQ(decadeOf(x), k) << x;
}

}  // namespace
}  // namespace dualreflex
