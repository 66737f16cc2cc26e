#pragma once
// Exact rational arithmetic for the tests' own model of the program's
// numbers: the exact value of a float or a double, powers, and the roundings
// to a 64-bit significand and to single precision, all done in GMP.
#include <gmpxx.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace dualreflex::exact {

inline mpq_class pow2(long e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 2, std::labs(e));
  return e >= 0 ? mpq_class(p) : mpq_class(1) / mpq_class(p);
}

inline mpq_class pow10(long k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, std::labs(k));
  return k >= 0 ? mpq_class(p) : mpq_class(1) / mpq_class(p);
}

/// The exact value of a double (of a float too, widened).
inline mpq_class value(double v) {
  if (v == 0) return 0;
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(v), &exponent);
  mpz_class m;
  mpz_set_d(m.get_mpz_t(), std::ldexp(mantissa, 53));
  mpq_class q = mpq_class(m) * pow2(exponent - 53);
  q.canonicalize();
  return v < 0 ? mpq_class(-q) : q;
}

/// A positive rational rounded to the nearest integer, ties to even.
inline mpz_class roundHalfEven(const mpq_class& q) {
  mpz_class whole = q.get_num() / q.get_den();  // floor for positive q
  const mpq_class fraction = q - mpq_class(whole);
  const int half = cmp(fraction, mpq_class(1, 2));
  if (half > 0 || (half == 0 && mpz_odd_p(whole.get_mpz_t()))) ++whole;
  return whole;
}

/// floor(log2 |q|) for q other than zero.
inline long binaryExponent(const mpq_class& q) {
  const mpq_class a = abs(q);
  long e = static_cast<long>(mpz_sizeinbase(a.get_num_mpz_t(), 2)) -
           static_cast<long>(mpz_sizeinbase(a.get_den_mpz_t(), 2));
  while (a < pow2(e)) --e;
  while (a >= pow2(e + 1)) ++e;
  return e;
}

/// q rounded to a 64-bit significand, ties to even (the extended format
/// without its range limits).
inline mpq_class roundTo64Bits(const mpq_class& q) {
  if (q == 0) return 0;
  const mpq_class unit = pow2(binaryExponent(q) - 63);
  const mpq_class rounded = mpq_class(roundHalfEven(abs(q) / unit)) * unit;
  return q < 0 ? mpq_class(-rounded) : rounded;
}

/// q rounded to single precision, ties to even, subnormals below the normal
/// range; empty beyond the largest single. Zero comes out positive.
inline std::optional<float> nearestSingle(const mpq_class& q) {
  if (q == 0) return 0.0f;
  const long e = std::max(binaryExponent(q), -126L);
  const mpz_class n = roundHalfEven(abs(q) / pow2(e - 23));
  if (e - 23 + static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) > 128) return std::nullopt;
  const float magnitude = std::ldexp(static_cast<float>(n.get_ui()), static_cast<int>(e - 23));
  return q < 0 ? -magnitude : magnitude;
}

}  // namespace dualreflex::exact
