#include "base/portable_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/bit_cast.h"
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
constexpr double kSqrtTwo = 1.41421356237309504880168872420969808;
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

// ln(x 2^-scale) for a positive normal x: x 2^-scale = m 2^e, m in [sqrt
// 1/2, sqrt 2), from the bits (frexp's exact steps, without a call), then
// the series.
double lnOfNormal(double x, int scale = 0) {
  const auto bits = bitCast<std::uint64_t>(x);
  const int e = static_cast<int>(bits >> 52) - 1022 - scale;  // m in [1/2, 1)
  const double m = bitCast<double>((bits & 0x000FFFFFFFFFFFFF) | 0x3FE0000000000000);
  // Into [sqrt 1/2, sqrt 2), exactly, without a branch to guess.
  const bool low = m < kSqrtHalf;
  return (e - low) * kLn2 + lnNearOne(m * (1 + low));
}

// ln(x / p) for positive normal x and p whose quotient lies within 10^-0.66 to 10^0.66,
// without rounding the quotient: x 2^-e / p in [sqrt 1/2, sqrt 2), and t =
// (x 2^-e - p) / (x 2^-e + p) = (x - q) / (x + q) with q = p 2^e and x
// scaled by 1/2 or 2 (exact steps), whose x - q is exact too.
double lnOfQuotient(double x, double p) {
  const auto exponentOf = [](double v) {
    return static_cast<int>(bitCast<std::uint64_t>(v) >> 52);
  };
  int e = exponentOf(x) - exponentOf(p);  // x / (p 2^e) in (1/2, 2)
  // q has x's binary exponent, so is finite.
  const double q = p * bitCast<double>(static_cast<std::uint64_t>(1023 + e) << 52);
  // x halved or doubled (exactly, and finite: doubled only below q / sqrt 2),
  // without a branch to guess.
  const bool up = x >= kSqrtTwo * q, down = x < kSqrtHalf * q;
  e += up - down;
  x *= 1.0 - 0.5 * up + down;
  // x + q halved, exactly, so that it stays finite near the largest double.
  const double t = 0.5 * ((x - q) / (0.5 * x + 0.5 * q));
  const double t2 = t * t;
  double sum = 0;
  for (int k = 11; k >= 0; --k) sum = kOddReciprocals[k] + t2 * sum;
  return e * kLn2 + 2 * t * sum;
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
  // A subnormal x made normal, exactly, and its exponent taken back.
  if (x < std::numeric_limits<double>::min()) return lnOfNormal(x * 0x1p54, 54);
  return lnOfNormal(x);
}

double portableLog10(double x) {
  if (!(x > 0) || std::isinf(x)) return portableLn(x);
  // Near the subnormals (and among them), where the decade's power is no
  // normal double: 10^300 times as much, one rounding.
  double shift = 0;
  if (x < 1e-300) {
    x *= 1e300;
    shift = -300;
  }
  // The decade k exactly, and what is left within 10^-0.66 to 10^0.66, where
  // no cancellation between the two parts loses more than a bit: x = 10^k is
  // k. k from the binary exponent alone: the nearest integer to its decade
  // in the middle of its octave (78913 / 2^18 is log10 2 within 8e-7).
  const int exponent = static_cast<int>(bitCast<std::uint64_t>(x) >> 52) - 1023;  // x is normal
  const int k = (exponent * 78913 + 170530) >> 18;
  const double power = k >= 0 && k <= kLargestExactDoublePower
                           ? kDoublePowersOfTen[static_cast<std::size_t>(k)]
                           : decimalPower(k);
  return (shift + k) + lnOfQuotient(x, power) * kLog10OfE;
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
