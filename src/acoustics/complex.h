#pragma once
// The complex numbers of the acoustics room, with every operation written out
// in +, -, x, / and sqrt, so that a quotient or a magnitude is the same on
// every machine: std::complex divides through the runtime's __divdc3 (libgcc
// and compiler-rt differ) and takes magnitudes through hypot (libms differ).
//
// Quotients and magnitudes are scaled: they stay finite and accurate for
// operands anywhere in the double range (1e300, 1e-300, the two mixed), where
// a |b|^2 or a re^2 + im^2 of their own would overflow past 1e154 or vanish
// below 1e-162.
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
// into 2^-500 to 2^500 (or near it) when divided by it, as a count of 2^600.
constexpr int scaleSteps(double x) { return x > 0x1p500 ? 1 : x < 0x1p-500 ? -1 : 0; }

constexpr double scaled(double x, int steps) {
  return steps > 0 ? x * 0x1p-600 : steps < 0 ? x * 0x1p600 : x;
}

// Smith's quotient, for a and b whose larger parts lie near 1 as scaleSteps
// leaves them: the smaller part of b over the larger one, so that nothing is
// squared; where that ratio underflows, Stewart's order of the products.
constexpr Complex smithQuotient(Complex a, Complex b) {
  if (!(absolute(b.re) < absolute(b.im))) {
    const double r = b.im / b.re;
    const double d = b.re + b.im * r;
    if (r != 0) return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
    return {(a.re + b.im * (a.im / b.re)) / d, (a.im - b.im * (a.re / b.re)) / d};
  }
  const double r = b.re / b.im;
  const double d = b.re * r + b.im;
  if (r != 0) return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
  return {(b.re * (a.re / b.im) + a.im) / d, (b.re * (a.im / b.im) - a.re) / d};
}

}  // namespace detail

/// |a| as the correctly rounded square root of re^2 + im^2, computed with
/// both parts scaled by a power of two when the larger lies outside 2^-500 to
/// 2^500: exactly, so that the bits are those of the plain formula wherever
/// it neither overflows nor underflows, and finite for every finite a. +inf
/// when a part is infinite and the other a number; NaN for a NaN part.
inline double magnitude(Complex a) {
  const double x = detail::absolute(a.re), y = detail::absolute(a.im);
  const int steps = detail::scaleSteps(x < y ? y : x);
  const double sx = detail::scaled(x, steps), sy = detail::scaled(y, steps);
  const double root = std::sqrt(sx * sx + sy * sy);
  return steps > 0 ? root * 0x1p600 : steps < 0 ? root * 0x1p-600 : root;
}

/// a / b by Smith's method, with a and b first scaled by powers of two into
/// the middle of the range and the quotient scaled back: exact steps, so
/// that the bits are Smith's own wherever its products neither overflow nor
/// underflow, and close to the exact quotient (a few units in the last place
/// of its larger part) for parts anywhere from the smallest subnormal to the
/// largest double. NaN for b = 0; 0 for a finite a over a b with one infinite part.
constexpr Complex operator/(Complex a, Complex b) {
  using namespace detail;
  const int stepsA = scaleSteps(absolute(a.re) < absolute(a.im) ? absolute(a.im) : absolute(a.re));
  const int stepsB = scaleSteps(absolute(b.re) < absolute(b.im) ? absolute(b.im) : absolute(b.re));
  if (stepsA == 0 && stepsB == 0) return smithQuotient(a, b);
  Complex q = smithQuotient({scaled(a.re, stepsA), scaled(a.im, stepsA)},
                            {scaled(b.re, stepsB), scaled(b.im, stepsB)});
  // q (2^600)^(stepsA - stepsB), one step at a time: the steps all go one
  // way, so that no partial product overflows or underflows before the last.
  for (int k = stepsA - stepsB; k > 0; --k) q = {q.re * 0x1p600, q.im * 0x1p600};
  for (int k = stepsA - stepsB; k < 0; ++k) q = {q.re * 0x1p-600, q.im * 0x1p-600};
  return q;
}
constexpr Complex operator/(double k, Complex b) { return Complex{k, 0} / b; }

}  // namespace dualreflex::acoustics
