// The acoustics room's complex quotient and magnitude against their exact
// values (rational arithmetic): anywhere in the double range, where a |b|^2
// or a re^2 + im^2 of their own would overflow or vanish.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "acoustics/complex.h"
#include "exact_model.h"

namespace dualreflex::acoustics {
namespace {

using exact::pow2;
using exact::value;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

mpq_class larger(const mpq_class& x, const mpq_class& y) {
  const mpq_class ax = abs(x), ay = abs(y);
  return ax < ay ? ay : ax;
}

// Whether q is a / b to within four units in the last place of its larger
// part (and the smallest subnormal besides, for parts that round there).
::testing::AssertionResult nearQuotient(Complex a, Complex b, Complex q) {
  const mpq_class br = value(b.re), bi = value(b.im), ar = value(a.re), ai = value(a.im);
  const mpq_class n = br * br + bi * bi;
  const mpq_class re = (ar * br + ai * bi) / n, im = (ai * br - ar * bi) / n;
  if (!std::isfinite(q.re) || !std::isfinite(q.im))
    return ::testing::AssertionFailure() << "(" << q.re << ", " << q.im << ") not finite";
  const mpq_class bound = larger(re, im) * pow2(-51) + value(kTiny);
  if (abs(value(q.re) - re) > bound || abs(value(q.im) - im) > bound)
    return ::testing::AssertionFailure()
           << "(" << q.re << ", " << q.im << "), want (" << re.get_d() << ", " << im.get_d() << ")";
  return ::testing::AssertionSuccess();
}

// Whether m is |a| to within one unit in its last place (or the smallest
// subnormal): its neighbours by that much bracket the exact root.
::testing::AssertionResult nearMagnitude(Complex a, double m) {
  const mpq_class n = value(a.re) * value(a.re) + value(a.im) * value(a.im);
  if (!std::isfinite(m)) return ::testing::AssertionFailure() << m << " not finite";
  const mpq_class unit = larger(value(m) * pow2(-52), value(kTiny));
  const mpq_class low = value(m) < unit ? mpq_class(0) : mpq_class(value(m) - unit);
  const mpq_class high = value(m) + unit;
  if (low * low > n || high * high < n)
    return ::testing::AssertionFailure() << m << ", want " << sqrt(n.get_d());
  return ::testing::AssertionSuccess();
}

TEST(ComplexArithmetic, MagnitudesOfEveryRange) {
  const Complex table[] = {{3e300, 4e300},   {1e308, 1e308},     {1e-300, 1e-300},
                           {3e-320, 4e-320}, {1e300, 1e-300},    {-1e-300, 1e300},
                           {kTiny, kTiny},   {kMax, 1},          {-2.83, 0.5},
                           {1, 1e-170},      {0x1p500, 0x1p500}, {0x1p-500, 0x1p-501}};
  for (const Complex a : table) EXPECT_TRUE(nearMagnitude(a, magnitude(a))) << a.re << " " << a.im;
  EXPECT_EQ(magnitude({3e300, -4e300}), 5e300);
  EXPECT_EQ(magnitude({-3, 4}), 5.0);
  EXPECT_EQ(magnitude({0, 0}), 0.0);
  EXPECT_EQ(magnitude({0, -kTiny}), kTiny);
  EXPECT_EQ(magnitude({kMax, kMax}), INFINITY);  // |a| itself is beyond the range
  EXPECT_EQ(magnitude({-INFINITY, 1}), INFINITY);
  EXPECT_TRUE(std::isnan(magnitude({NAN, 1e300})));
  EXPECT_TRUE(std::isnan(magnitude({1, NAN})));

  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> exponent(-1070, 1020), sign(-1, 1);
  for (int k = 0; k < 4000; ++k) {
    const Complex a{std::copysign(std::exp2(exponent(random)), sign(random)),
                    std::copysign(std::exp2(exponent(random)), sign(random))};
    ASSERT_TRUE(nearMagnitude(a, magnitude(a))) << a.re << " " << a.im;
  }
}

// Where the plain formulas neither overflow nor underflow, the scaled ones
// give their bits: the scaling changes no digit of the responses that the
// plain formulas computed.
TEST(ComplexArithmetic, InTheMiddleThePlainFormulasBits) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> exponent(-240, 240), sign(-1, 1);
  auto part = [&] { return std::copysign(std::exp2(exponent(random)), sign(random)); };
  for (int k = 0; k < 20000; ++k) {
    const Complex a{part(), part()}, b{part(), part()};
    ASSERT_EQ(magnitude(a), std::sqrt(a.re * a.re + a.im * a.im)) << a.re << " " << a.im;
    const double n = b.re * b.re + b.im * b.im;
    const Complex q = a / b;
    ASSERT_EQ(q.re, (a.re * b.re + a.im * b.im) / n)
        << a.re << " " << a.im << " / " << b.re << " " << b.im;
    ASSERT_EQ(q.im, (a.im * b.re - a.re * b.im) / n)
        << a.re << " " << a.im << " / " << b.re << " " << b.im;
  }
}

TEST(ComplexArithmetic, QuotientsOfEveryRange) {
  struct Case {
    Complex a, b;
  };
  const Case table[] = {
      {{1, 0}, {1e300, 1e300}},
      {{1e300, 1e300}, {1e300, 1e-300}},
      {{1e-300, 0}, {1e-300, 1e-300}},
      {{1e300, -1e300}, {1e-10, 1e300}},
      {{1e-300, 1e-300}, {1e-300, 3e-300}},
      {{2.83, 0}, {1e-160, 1e160}},
      {{1e160, 1e160}, {1e160, -1e160}},
      {{1e-20, 1e300}, {1e300, 1e-20}},
      {{kTiny, 0}, {0, kTiny}},
      {{1e-300, 1e-300}, {3e-320, 4e-320}},
      {{5.6, 0}, {5.6, 2.3e-308}},
      {{1e-10, 1e300}, {1, 1e-320}},
      {{1e154, 1e154}, {1e154, 2e154}},
      {{-7, 3}, {0.5, -0.25}},
  };
  for (const Case& c : table)
    EXPECT_TRUE(nearQuotient(c.a, c.b, c.a / c.b)) << c.a.re << " " << c.b.re;
  // Exact quotients come out exact at every scale.
  for (const double scale : {1.0, 0x1p1000, 0x1p-1000, 0x1p-1070}) {
    const Complex q = Complex{7 * scale, scale} / Complex{scale, scale};
    EXPECT_EQ(q.re, 4.0) << scale;
    EXPECT_EQ(q.im, -3.0) << scale;
  }
  const Complex reciprocal = 1.0 / Complex{0, -0x1p-1000};
  EXPECT_EQ(reciprocal.re, 0.0);
  EXPECT_EQ(reciprocal.im, 0x1p1000);
  const Complex beyond = 1.0 / Complex{kTiny, 0};  // 2^1074
  EXPECT_EQ(beyond.re, INFINITY);
  // A zero divisor gives no number.
  const Complex nan = Complex{1, 1} / Complex{0, 0};
  EXPECT_TRUE(std::isnan(nan.re) && std::isnan(nan.im));

  // Parts anywhere from 1e-300 to 1e300, each sign: every quotient within
  // the range is close to the exact one.
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> exponent(-1074, 1023), sign(-1, 1);
  int checked = 0;
  for (int k = 0; k < 20000; ++k) {
    auto part = [&] { return std::copysign(std::exp2(exponent(random)), sign(random)); };
    const Complex a{part(), part()}, b{part(), part()};
    const mpq_class br = value(b.re), bi = value(b.im), ar = value(a.re), ai = value(a.im);
    const mpq_class n = br * br + bi * bi;
    const mpq_class size = larger((ar * br + ai * bi) / n, (ai * br - ar * bi) / n);
    if (size > pow2(1000) || size < pow2(-1000)) continue;
    ++checked;
    ASSERT_TRUE(nearQuotient(a, b, a / b)) << a.re << " " << a.im << " / " << b.re << " " << b.im;
  }
  EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace dualreflex::acoustics
