#include "base/portable_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "base/physical.h"
#include "base/powers_of_ten.h"

namespace dualreflex {

namespace {

using physical::kLn2;
using physical::kPi;
constexpr double kLog10OfE = 0.434294481903251827651128918916605082;  // 1 / ln 10
constexpr double kHalfPi = kPi / 2;
constexpr double kQuarterPi = kPi / 4;
constexpr double kDegreesPerRadian = 180 / kPi;
constexpr double kSqrtHalf = 0.707106781186547524400844362104849039;
constexpr double kSqrtTen = 3.16227766016837933199889354443271853;
constexpr double kTanEighthPi = 0.414213562373095048801688724209698079;  // sqrt 2 - 1

// ln m = 2 atanh t, t = (m - 1) / (m + 1) = 2 (t + t^3/3 + t^5/5 + ...); for
// m in [sqrt 1/2, sqrt 2), t^2 <= 0.0295 and 12 terms leave under 1e-19.
constexpr double kOddReciprocals[12] = {1.0,      1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11,
                                        1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23};

double lnNearOne(double m) {
  const double t = (m - 1) / (m + 1);
  const double t2 = t * t;
  double sum = 0;
  for (int k = 11; k >= 0; --k) sum = kOddReciprocals[k] + t2 * sum;
  return 2 * t * sum;
}

// atan s = s (1 - s^2 (1/3 - s^2 (1/5 - ...))); for |s| <= 0.2, s^2 <= 0.04 and 12 terms
// leave under 1e-18.
double atanSeries(double s) {
  const double s2 = s * s;
  double sum = 0;
  for (int k = 11; k >= 0; --k) sum = kOddReciprocals[k] - s2 * sum;
  return s * sum;
}

// atan of t in [0, 1]: about pi/4 when t is past tan(pi/8), then one halving
// atan s = 2 atan(s / (1 + sqrt(1 + s^2))), so that |s| <= 0.2 for the series.
double atanUnit(double t) {
  double base = 0;
  if (t > kTanEighthPi) {
    base = kQuarterPi;
    t = (t - 1) / (t + 1);
  }
  const double half = t / (1 + std::sqrt(1 + t * t));
  return base + 2 * atanSeries(half);
}

}  // namespace

double portableLn(double x) {
  if (std::isnan(x) || x < 0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  int e = 0;
  const double m = std::frexp(x, &e);  // x = m 2^e, m in [1/2, 1), exactly
  // Into [sqrt 1/2, sqrt 2), exactly, without a branch to guess.
  const bool low = m < kSqrtHalf;
  return (e - low) * kLn2 + lnNearOne(m * (1 + low));
}

double portableLog10(double x) {
  if (!(x > 0) || std::isinf(x)) return portableLn(x);
  // Below the decades that decadeOf tells apart (subnormals among them):
  // 10^300 times as much, one rounding, is within them.
  double shift = 0;
  if (x < 1e-300) {
    x *= 1e300;
    shift = -300;
  }
  // The nearer decade k exactly, and what is left between 1/sqrt 10 and
  // sqrt 10, where no cancellation between the two parts loses digits: x =
  // 10^k is k. From the binary exponent, k0 - 0.005 < log10 x < k0 + 1.31
  // (0.30103 is log10 2 within 4.4e-6, the exponent within 1100), so that
  // the nearer decade is k0 or k0 + 1.
  int k = static_cast<int>(std::floor(std::ilogb(x) * 0.30103));
  double power;
  if (k >= 0 && k < kLargestExactDoublePower) {
    // The usual case (the response's pressures), without a branch to guess.
    k += x >= kSqrtTen * kDoublePowersOfTen[static_cast<std::size_t>(k)];
    power = kDoublePowersOfTen[static_cast<std::size_t>(k)];
  } else {
    power = decimalPower(k);
    if (x >= kSqrtTen * power) power = decimalPower(++k);
  }
  return (shift + k) + portableLn(x / power) * kLog10OfE;
}

double portableExp2(double x) {
  if (std::isnan(x)) return x;
  if (x > 1100) return std::numeric_limits<double>::infinity();
  if (x < -1200) return 0;
  // 2^x = 2^q e^(y ln 2) with q the nearest integer, |y| <= 1/2: the Taylor
  // series of e^z for |z| <= 0.35 to 18 terms leaves under 1e-24, and is
  // exactly 1 at y = 0.
  const double q = std::floor(x + 0.5);
  const double z = (x - q) * kLn2;
  double sum = 1;
  for (int k = 17; k >= 1; --k) sum = 1 + z / k * sum;
  return std::ldexp(sum, static_cast<int>(q));
}

double decimalPower(int k) {
  // Up to 10^22 every power is exact, and so is 1 / 10^k correctly rounded.
  constexpr int kExact = kLargestExactDoublePower;
  const double p = kDoublePowersOfTen[static_cast<std::size_t>(std::min(std::abs(k), kExact))];
  if (k > kExact) return p * decimalPower(k - kExact);
  if (k < -kExact) return decimalPower(k + kExact) / p;
  return k < 0 ? 1 / p : p;
}

int decadeOf(double x) {
  if (!(x > 0) || !std::isfinite(x)) return 0;
  // From the binary exponent's decade (exact on every machine), within one of
  // the answer, so that the steps below are few.
  int k = std::clamp(static_cast<int>(std::floor(std::ilogb(x) * 0.30103)), -308, 308);
  while (k < 308 && decimalPower(k + 1) <= x) ++k;
  while (k > -308 && decimalPower(k) > x) --k;
  return k;
}

double portableAtan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  double angle;  // of (|x|, |y|), in [0, pi/2]
  if (ay == 0) {
    angle = 0;
  } else if (ax == 0) {
    angle = kHalfPi;
  } else if (std::isinf(ax) && std::isinf(ay)) {
    angle = kQuarterPi;
  } else if (ay <= ax) {
    angle = atanUnit(ay / ax);
  } else {
    angle = kHalfPi - atanUnit(ax / ay);
  }
  if (std::signbit(x)) angle = kPi - angle;
  return std::copysign(angle, y);
}

double portableAngleDegrees(double y, double x) {
  const double degrees = portableAtan2(y, x) * kDegreesPerRadian;
  return degrees <= -180 ? degrees + 360 : degrees;
}

}  // namespace dualreflex
