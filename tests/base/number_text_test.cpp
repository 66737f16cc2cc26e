/*
 * Tests formatNumber, which turns a single into a text of at most 16 significant digits. A table
 * fixes the exact spelling, and values that are not finite must give no text. The last test draws
 * many values and compares the text, turned back into a rational by readBack, with expectedDigits,
 * which models the rounding in exact arithmetic. That comparison is by value, so the spelling
 * rests on the table.
 */
#include "base/number_text.h"

#include "exact_model.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace dualreflex {
namespace {

struct Case {
  float value;
  const char* text;
};

// A space or a minus leads, a space ends the text, and no zero stands before the point. The single
// nearest .1 is the smallest positive row without an exponent; .099999994 goes to E-002. At the
// top 9999999198822400 still fits 16 digits, while 1E16 takes E+016.
const Case kCases[] = {
    {1, " 1 "},
    {0.5f, " .5 "},
    {2.0f / 3.0f, " .6666666865348816 "},
    {123456.7f, " 123456.703125 "},
    {1E7f, " 10000000 "},
    {1.5E-5f, " 1.499999962106813E-005 "},
    {-2.25f, "-2.25 "},
    {-0.75f, "-.75 "},
    {0.0f, " 0 "},
    {-0.0f, " 0 "},
    {0.1f, " .1000000014901161 "},
    {0.099999994f, " 9.999999403953552E-002 "},
    {0.05f, " 5.000000074505806E-002 "},
    {0.0625f, " 6.25E-002 "},
    {10.0f / 1.5f, " 6.666666507720947 "},
    {100.0f / 1.5f, " 66.66666412353516 "},
    {77.1999969482421875f, " 77.19999694824219 "},
    {8.5f, " 8.5 "},
    {32.000030517578125f, " 32.00003051757812 "},   // tie, down to even
    {32.000091552734375f, " 32.00009155273438 "},   // tie, up to even
    {0.50000762939453125f, " .5000076293945312 "},  // tie, down to even
    {16777217.0f, " 16777216 "},
    {9999999198822400.0f, " 9999999198822400 "},
    {1E16f, " 1.000000027256422E+016 "},
    {1E20f, " 1.000000020040877E+020 "},
    {1152921504606846976.0f, " 1.152921504606847E+018 "},
    {std::numeric_limits<float>::max(), " 3.402823466385289E+038 "},
    {-1E-10f, "-1.000000013351432E-010 "},
    {1E-40f, " 9.99994610111476E-041 "},
    {std::numeric_limits<float>::denorm_min(), " 1.401298464324817E-045 "},
    {6.393235683441162109375f, " 6.393235683441162 "},
    {-6.02224063873291015625f, "-6.02224063873291 "},
};

TEST(FormatNumber, GivesTheNumberTextOfTheTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto text = formatNumber(c.value);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
  }
  EXPECT_EQ(*formatNumber(std::nextafterf(0.1f, 1.0f)), " .1000000089406967 ");
}

TEST(FormatNumber, ValuesThatAreNotFiniteHaveNoText) {
  EXPECT_FALSE(formatNumber(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(formatNumber(-std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(formatNumber(std::numeric_limits<float>::quiet_NaN()));
}

// --- An independent model in exact rational arithmetic ---------------------

using exact::pow10;
using exact::roundHalfEven;
using exact::roundTo64Bits;
mpq_class exactValue(float v) { return exact::value(v); }

// The value that the 16-digit rounding gives, as an exact rational.
mpq_class expectedDigits(float v) {
  const mpq_class a = exactValue(v);
  if (v == std::floor(v)) return a;  // below 2^52, so below 10^16
  int e2 = 0;
  std::frexp(v, &e2);
  --e2;
  // An estimate of the decimal exponent, which can be one too high. For 9.5, e2 is 3 and e10
  // becomes 1, so y is 9.5E14, short of 16 digits; the correction below makes it 9.5E15 and the
  // exponent -15.
  const long e10 = std::lround(e2 * 0.30102999566398119521);
  // The product is rounded to 64 bits before the rounding to 16 digits, so the result can differ
  // from rounding the exact value once.
  mpq_class y = roundTo64Bits(a * pow10(15 - e10));
  long exponent = e10 - 15;
  if (y > pow10(16)) {
    y = roundTo64Bits(y / 10);
    ++exponent;
  } else if (y < pow10(15)) {
    y = roundTo64Bits(y * 10);
    --exponent;
  }
  return mpq_class(roundHalfEven(y)) * pow10(exponent);
}

// Reads a number text back as an exact rational.
mpq_class readBack(const std::string& text) {
  // Drops the leading sign or space, so only positive values read back rightly; the test uses no
  // others.
  std::string body = text.substr(1, text.size() - 2);
  long exponent = 0;
  if (const auto e = body.find('E'); e != std::string::npos) {
    exponent = std::stol(body.substr(e + 1));
    body.resize(e);
  }
  if (const auto point = body.find('.'); point != std::string::npos) {
    exponent -= static_cast<long>(body.size() - point - 1);
    body.erase(point, 1);
  }
  // For 6.25E-002 this is 625 times 10^-4. With its default base mpz_class takes a leading 0 as
  // octal, so the digits must not begin with one.
  return mpq_class(mpz_class(body)) * pow10(exponent);
}

TEST(FormatNumber, DigitsMatchExactArithmeticFrom2ToTheMinus11To2ToThe52) {
  std::vector<float> values;
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> exponent(-11, 51);
  std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(
        std::ldexp(1.0f + std::ldexp(static_cast<float>(mantissa(random)), -23), exponent(random)));
  }
  // The decimal exponent changes at a power of ten, so an error of one in it would show at these
  // neighbours.
  for (int k = -3; k <= 15; ++k) {
    const float p = static_cast<float>(std::pow(10.0, k));
    values.insert(values.end(), {std::nextafterf(p, 0), p, std::nextafterf(p, INFINITY)});
  }
  for (float half = 0.5f; half < 1e6f; half = half * 3 + 0.5f) {
    values.insert(values.end(), {std::nextafterf(half, 0), half, std::nextafterf(half, INFINITY)});
  }
  int mismatches = 0;
  for (const float v : values) {
    // Keeps to the range where expectedDigits may return whole numbers as they are.
    if (v < std::ldexp(1.0f, -11) || v >= std::ldexp(1.0f, 52)) continue;
    const std::string text = *formatNumber(v);
    if (readBack(text) != expectedDigits(v) && ++mismatches <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << v << " gave" << text;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace dualreflex
