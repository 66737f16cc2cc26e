#pragma once
// The complex numbers of the acoustics room, with every operation written out
// in +, -, x, / and sqrt, so that a quotient or a magnitude is the same on
// every machine: std::complex divides through the runtime's __divdc3 (libgcc
// and compiler-rt differ) and takes magnitudes through hypot (libms differ).
//
// Quotients and magnitudes are scaled: they stay finite and accurate for
// operands anywhere in the double range (1e300, 1e-300, the two mixed), where
// a |b|^2 or a re^2 + im^2 of their own would overflow past 1e154 or vanish
// below 1e-162. The scaling is by powers of two, which is exact, so that the
// bits are those of the plain formulas wherever these stay in range.
#include <cmath>

namespace dualreflex::acoustics {

struct Complex {
  double re = 0;
  double im = 0;
};

constexpr Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
constexpr Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
constexpr Complex operator-(Complex a) { return {-a.re, -a.im}; }
constexpr Complex operator*(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
constexpr Complex operator*(double k, Complex a) { return {k * a.re, k * a.im}; }
constexpr Complex operator*(Complex a, double k) { return {a.re * k, a.im * k}; }
constexpr Complex operator+(double k, Complex a) { return {k + a.re, a.im}; }
constexpr Complex operator+(Complex a, double k) { return {a.re + k, a.im}; }
constexpr Complex operator-(double k, Complex a) { return {k - a.re, -a.im}; }
constexpr Complex operator/(Complex a, double k) { return {a.re / k, a.im / k}; }

/// a conj(b): the angle of a against b without a division.
constexpr Complex timesConjugate(Complex a, Complex b) {
  return {a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
}

/// |a|^2, unscaled: it overflows for |a| past about 1e154.
constexpr double norm(Complex a) { return a.re * a.re + a.im * a.im; }

namespace detail {

constexpr double absolute(double x) { return x < 0 ? -x : x; }

// The power of two, 2^-600, 1 or 2^600, that brings a part as large as x
// into 2^-500 to 2^500 (or near it) when divided by it, as a count of 2^600;
// 0 for zero and for NaN.
constexpr int scaleSteps(double x) { return x > 0x1p500 ? 1 : x < 0x1p-500 && x > 0 ? -1 : 0; }

constexpr int scaleSteps(Complex a) {
  const double re = absolute(a.re), im = absolute(a.im);
  return scaleSteps(re < im ? im : re);
}

constexpr double scaled(double x, int steps) {
  return steps > 0 ? x * 0x1p-600 : steps < 0 ? x * 0x1p600 : x;
}

constexpr Complex scaled(Complex a, int steps) {
  return {scaled(a.re, steps), scaled(a.im, steps)};
}

/// a / b for a or b beyond 2^-500 to 2^500: both brought into that range
/// (2^-600 to 2^600 a step), divided, and the quotient scaled back one step
/// at a time, all the steps one way so that no partial product overflows or
/// underflows before the last.
[[gnu::cold, gnu::noinline]] inline Complex scaledQuotient(Complex a, Complex b, int stepsA,
                                                           int stepsB) {
  const Complex sa = scaled(a, stepsA), sb = scaled(b, stepsB);
  const double n = norm(sb);
  Complex q = {(sa.re * sb.re + sa.im * sb.im) / n, (sa.im * sb.re - sa.re * sb.im) / n};
  for (int k = stepsA - stepsB; k > 0; --k) q = {q.re * 0x1p600, q.im * 0x1p600};
  for (int k = stepsA - stepsB; k < 0; ++k) q = {q.re * 0x1p-600, q.im * 0x1p-600};
  return q;
}

}  // namespace detail

/// |a| as the correctly rounded square root of re^2 + im^2, computed with
/// both parts scaled by a power of two when the larger lies outside 2^-500 to
/// 2^500: exactly, so that the bits are those of the plain formula wherever
/// it neither overflows nor underflows, and finite for every finite a. +inf
/// when a part is infinite and the other a number; NaN for a NaN part.
inline double magnitude(Complex a) {
  const int steps = detail::scaleSteps(a);
  const double root = std::sqrt(norm(detail::scaled(a, steps)));
  return steps > 0 ? root * 0x1p600 : steps < 0 ? root * 0x1p-600 : root;
}

/// a / b = a conj(b) / |b|^2, with a and b first scaled by powers of two
/// into 2^-500 to 2^500 where a part lies beyond: exact steps, so that the
/// bits are the plain formula's wherever its products neither overflow nor
/// underflow, and close to the exact quotient (a few units in the last place
/// of its larger part) for parts anywhere from the smallest subnormal to the
/// largest double. NaN for b = 0.
inline Complex operator/(Complex a, Complex b) {
  const int stepsA = detail::scaleSteps(a), stepsB = detail::scaleSteps(b);
  if (stepsA == 0 && stepsB == 0) [[likely]]
    return timesConjugate(a, b) / norm(b);
  return detail::scaledQuotient(a, b, stepsA, stepsB);
}
inline Complex operator/(double k, Complex b) { return Complex{k, 0} / b; }

}  // namespace dualreflex::acoustics
