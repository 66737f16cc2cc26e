#pragma once
// The complex numbers of the acoustics room, with every operation written out
// in +, -, x and /, so that a quotient or a magnitude is the same on every
// machine: std::complex divides through the runtime's __divdc3 (libgcc and
// compiler-rt differ) and takes magnitudes through hypot (libms differ).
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

/// |a|^2.
constexpr double norm(Complex a) { return a.re * a.re + a.im * a.im; }

/// |a|, through the correctly rounded square root.
inline double magnitude(Complex a) { return std::sqrt(norm(a)); }

/// a / b = a conj(b) / |b|^2. Plain, not scaled: the model's quantities stay
/// far inside the double range (|b|^2 below 1e300).
constexpr Complex operator/(Complex a, Complex b) { return timesConjugate(a, b) / norm(b); }
constexpr Complex operator/(double k, Complex b) { return Complex{k, 0} / b; }

}  // namespace dualreflex::acoustics
