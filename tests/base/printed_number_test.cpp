#include "base/printed_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace dualreflex {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kLeastNormal = std::numeric_limits<double>::min();
constexpr double kLeastSubnormal = std::numeric_limits<double>::denorm_min();

struct Case {
  double value;
  int digits;  // significant digits (printedG) or decimals (printedF)
  const char* text;
};

const Case kGeneralCases[] = {
    {0.0, 4, "0"},
    {-0.0, 4, "-0"},
    {1, 4, "1"},
    {100, 4, "100"},
    {-0.5, 4, "-0.5"},
    {9.9995, 4, "9.999"},  // 9.99949999...: below the half
    {9.9996, 4, "10"},     // the carry makes it a power of ten ...
    {999.96, 4, "1000"},
    {9999.6, 4, "1e+04"},  // ... and then the exponent form
    {99996, 4, "1e+05"},
    {9999, 4, "9999"},
    {10000, 4, "1e+04"},
    {9999.5, 4, "1e+04"},  // an exact half, up to the even 10000
    {9998.5, 4, "9998"},   // and down to the even 9998
    {1.5625, 4, "1.562"},  // exact halves after the 4th digit
    {1.1875, 4, "1.188"},
    {-1234.5, 4, "-1234"},
    {12345, 4, "1.234e+04"},
    {12355, 4, "1.236e+04"},
    {1.234375, 6, "1.23438"},  // and after the 6th
    {1.015625, 6, "1.01562"},
    {1234565, 6, "1.23456e+06"},
    {1234575, 6, "1.23458e+06"},
    {999999, 6, "999999"},
    {1e6, 6, "1e+06"},
    {999999.5, 6, "1e+06"},
    {123456.7, 6, "123457"},
    {0.0001, 4, "0.0001"},       // the least exponent of the fixed form
    {0.000099996, 4, "0.0001"},  // rounded up into it
    {0.000099994, 4, "9.999e-05"},
    {0.00001, 4, "1e-05"},
    {1.5e-5, 4, "1.5e-05"},
    {1e100, 4, "1e+100"},
    {1e-100, 6, "1e-100"},
    {kLeastSubnormal, 4, "4.941e-324"},
    {kLeastSubnormal, 6, "4.94066e-324"},
    {kLeastNormal, 4, "2.225e-308"},
    {std::nextafter(kLeastNormal, 0.0), 6, "2.22507e-308"},  // the largest subnormal
    {kMax, 4, "1.798e+308"},
    {kMax, 6, "1.79769e+308"},
    {-kMax, 6, "-1.79769e+308"},
    {0.15, 1, "0.1"},  // 0.1499999...
    {25, 1, "2e+01"},
    {25, 0, "2e+01"},  // no digits counts as one
    {0.1, 17, "0.10000000000000001"},
    {kInf, 4, "inf"},
    {-kInf, 6, "-inf"},
    {kNaN, 4, "nan"},
    {-kNaN, 6, "-nan"},
};

TEST(PrintedNumber, GeneralFormOfTheTable) {
  for (const Case& c : kGeneralCases) {
    EXPECT_EQ(printedG(c.value, c.digits), c.text) << c.text;
  }
}

const Case kFixedCases[] = {
    {0.0, 0, "0"},
    {0.0, 3, "0.000"},
    {-0.0, 1, "-0.0"},
    {-0.001, 2, "-0.00"},  // rounded to zero, and the sign kept
    {0.125, 2, "0.12"},    // exact halves, to even
    {0.375, 2, "0.38"},
    {0.25, 1, "0.2"},
    {0.5, 0, "0"},
    {1.5, 0, "2"},
    {2.5, 0, "2"},
    {3.5, 0, "4"},
    {0.0625, 3, "0.062"},
    {0.7, 0, "1"},     // rounded up from below the first digit
    {0.05, 1, "0.1"},  // 0.05000000000000000277...
    {0.15, 1, "0.1"},  // 0.14999999999999999445...
    {1.5e-6, 6, "0.000002"},
    {5e-7, 6, "0.000000"},
    {1e-300, 6, "0.000000"},
    {kLeastSubnormal, 6, "0.000000"},
    {1234.5678, 2, "1234.57"},
    {-9999999.25, 1, "-9999999.2"},
    {9999999.5, 0, "10000000"},
    {1e22, 0, "10000000000000000000000"},
    {1267650600228229401496703205376.0, 0, "1267650600228229401496703205376"},  // 2^100
    {kInf, 2, "inf"},
    {-kInf, 0, "-inf"},
    {kNaN, 1, "nan"},
    {-kNaN, 3, "-nan"},
};

// The writer's own cases: ties on exact binary values, the edges of the
// integer path (units of 2^64 and beyond, 27 decimals and more), tiny and
// huge exponents, the sign of zero.
struct AppendedCase {
  double value;
  int decimals;
  ZeroSign zero;
  const char* text;
};
const AppendedCase kAppendedCases[] = {
    {-0.0, 2, ZeroSign::dropped, "0.00"},
    {-0.0, 2, ZeroSign::kept, "-0.00"},
    {-0.004, 2, ZeroSign::dropped, "0.00"},
    {-0.005, 2, ZeroSign::dropped, "-0.01"},  // -0.005000000000000000104...
    {-0.004, 2, ZeroSign::kept, "-0.00"},
    {-1e-300, 0, ZeroSign::dropped, "0"},
    {-kLeastSubnormal, 27, ZeroSign::dropped, "0.000000000000000000000000000"},
    {-kLeastSubnormal, 28, ZeroSign::dropped, "0.0000000000000000000000000000"},
    {-kLeastSubnormal, 28, ZeroSign::kept, "-0.0000000000000000000000000000"},
    {0.25, 1, ZeroSign::dropped, "0.2"},  // ties to even, on exact values
    {0.75, 1, ZeroSign::dropped, "0.8"},
    {-0.25, 1, ZeroSign::dropped, "-0.2"},
    {2.5, 0, ZeroSign::dropped, "2"},
    {-3.5, 0, ZeroSign::dropped, "-4"},
    {1.0 / 1024, 9, ZeroSign::dropped, "0.000976562"},  // 0.0009765625
    {1965.215, 2, ZeroSign::dropped, "1965.21"},        // 1965.2149999999999181...
    {1.005, 2, ZeroSign::dropped, "1.00"},              // 1.00499999999999989...
    {9.995, 2, ZeroSign::dropped, "9.99"},              // 9.9949999999999992...
    {9.9951, 2, ZeroSign::dropped, "10.00"},            // the carry into a new digit
    {0.5, 0, ZeroSign::dropped, "0"},
    {0.5000000000000001, 0, ZeroSign::dropped, "1"},
    // The largest double below 2^64, and 2^64 itself, whose units no
    // longer fit 64 bits; and the same with decimals.
    {18446744073709549568.0, 0, ZeroSign::dropped, "18446744073709549568"},
    {18446744073709551616.0, 0, ZeroSign::dropped, "18446744073709551616"},
    {184467440737095516.0, 2, ZeroSign::dropped, "184467440737095520.00"},
    {-1e19, 0, ZeroSign::dropped, "-10000000000000000000"},
    {1e19, 1, ZeroSign::dropped, "10000000000000000000.0"},
    {9223372036854775807.0, 3, ZeroSign::dropped, "9223372036854775808.000"},  // 2^63
    {0x1p70, 6, ZeroSign::dropped, "1180591620717411303424.000000"},
    {1e22, 2, ZeroSign::dropped, "10000000000000000000000.00"},
    {1e23, 0, ZeroSign::dropped, "99999999999999991611392"},
    {0.1, 20, ZeroSign::dropped, "0.10000000000000000555"},
    {0.1, 27, ZeroSign::dropped, "0.100000000000000005551115123"},
    {0.1, 28, ZeroSign::dropped, "0.1000000000000000055511151231"},
    {1e-20, 27, ZeroSign::dropped, "0.000000000000000000010000000"},
    {5e-28, 27, ZeroSign::dropped, "0.000000000000000000000000001"},  // 5.0000...02e-28
    {4e-28, 27, ZeroSign::dropped, "0.000000000000000000000000000"},
    {123.456, -1, ZeroSign::dropped, "123.456000"},  // printf's default count
    {kInf, 2, ZeroSign::dropped, "inf"},
    {-kInf, 2, ZeroSign::dropped, "-inf"},
    {-kNaN, 2, ZeroSign::dropped, "-nan"},
};

TEST(PrintedNumber, AppendsFixedDecimalsToTheText) {
  for (const AppendedCase& c : kAppendedCases) {
    std::string text = "x=";
    appendFixed(text, c.value, c.decimals, c.zero);
    EXPECT_EQ(text, std::string("x=") + c.text) << c.text;
    std::string slow = "x=";
    appendFixedByExpansion(slow, c.value, c.decimals, c.zero);
    EXPECT_EQ(slow, text) << c.text;
  }
}

TEST(PrintedNumber, WritesInPlaceOnlyWhatTheIntegerPathHolds) {
  const struct {
    double value;
    int decimals;
    const char* text;  // nullptr: left to the exact expansion
  } cases[] = {
      {18446744073709549568.0, 0, "18446744073709549568"},  // below 2^64
      {18446744073709551616.0, 0, nullptr},                 // 2^64
      {1.8e17, 2, "180000000000000000.00"},
      {1.9e17, 2, nullptr},
      {-kLeastSubnormal, 27, "0.000000000000000000000000000"},
      {0.5, 28, nullptr},  // past 27 decimals
      {-1.5, 0, "-2"},
      {kInf, 1, nullptr},
      {kNaN, 1, nullptr},
  };
  for (const auto& c : cases) {
    char buffer[kMostFixedChars + 8];
    std::memset(buffer, '#', sizeof buffer);
    const char* end = writeFixed(buffer, c.value, c.decimals);
    if (c.text == nullptr) {
      EXPECT_EQ(end, nullptr) << c.value;
      EXPECT_EQ(buffer[0], '#') << "wrote nothing";
      continue;
    }
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), c.text);
    EXPECT_LE(end - buffer, kMostFixedChars);
    EXPECT_EQ(std::string(buffer + kMostFixedChars, buffer + sizeof buffer), "########")
        << "nothing past the room";
  }
}

TEST(PrintedNumber, AppendsTheGeneralFormWithZeroUnsigned) {
  std::string text = "[";
  appendGeneral(text, -0.0, 4);
  text += ' ';
  appendGeneral(text, -1e-300, 4);
  text += ' ';
  appendGeneral(text, 1965.215, 6);
  text += ' ';
  appendGeneral(text, -0.0, 4, ZeroSign::kept);
  EXPECT_EQ(text, "[0 -1e-300 1965.21 -0");
}

TEST(PrintedNumber, FixedTextIsNullWhereTheUnitsAreNotFinite) {
  EXPECT_EQ(fixedText(-0.001, 2), "0.00");
  // 1e307 x 10 is finite: all 307 digits of it, and the tenth.
  EXPECT_EQ(fixedText(1e307, 1), printedF(1e307, 1));
  EXPECT_EQ(fixedText(1e307, 1).size(), 309u);
  EXPECT_EQ(fixedText(1e307, 2), "null");  // 1e309 units
  EXPECT_FALSE(fitsFixed(1e307, 2));
  EXPECT_TRUE(fitsFixed(1e307, 1));
  EXPECT_EQ(fixedText(kNaN, 0), "null");
  EXPECT_EQ(fixedText(-kInf, 3), "null");
}

// The integer path against the exact expansion, on many doubles of every
// size and on values near the halves of their last decimal.
TEST(PrintedNumber, IntegerPathAgreesWithTheExactExpansion) {
  std::mt19937_64 random(20270102);
  std::uniform_int_distribution<int> exponent(-80, 70);
  std::uniform_int_distribution<int> decimals(0, 30);
  std::uniform_int_distribution<std::int64_t> units(-4000000000000, 4000000000000);
  int differences = 0;
  for (int i = 0; i < 300000 && differences < 5; ++i) {
    double value = 0;
    const int d = decimals(random);
    if (i % 3 == 0) {
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
      int binaryExponent = 0;
      value = std::ldexp(std::frexp(value, &binaryExponent), exponent(random));
    } else {
      // A half of the last decimal, or its neighbours.
      value = (static_cast<double>(units(random)) + 0.5) / std::pow(10.0, d % 12);
      if (i % 3 == 2) value = std::nextafter(value, (i & 4) ? kInf : -kInf);
    }
    std::string fast, slow;
    appendFixed(fast, value, d);
    appendFixedByExpansion(slow, value, d);
    if (fast != slow) {
      ++differences;
      ADD_FAILURE() << std::hexfloat << value << " to " << d << ": " << fast << " and " << slow;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(PrintedNumber, FixedFormOfTheTable) {
  for (const Case& c : kFixedCases) {
    EXPECT_EQ(printedF(c.value, c.digits), c.text) << c.text;
  }
}

TEST(PrintedNumber, HexDigits) {
  EXPECT_EQ(printedHex(0, 4, true), "0000");
  EXPECT_EQ(printedHex(0x1F, 4, true), "001F");
  EXPECT_EQ(printedHex(0x9F, 4, false), "009f");
  EXPECT_EQ(printedHex(0xABCD, 4, false), "abcd");
  EXPECT_EQ(printedHex(0x10FFFF, 4, true), "10FFFF");
  EXPECT_EQ(printedHex(0xFFFFFFFF, 4, true), "FFFFFFFF");
  for (unsigned value = 0; value <= 0x110000; value += 7) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    ASSERT_EQ(printedHex(value, 4, true), text);
    std::snprintf(text, sizeof text, "%04x", value);
    ASSERT_EQ(printedHex(value, 4, false), text);
  }
}

TEST(PrintedNumber, ExactDecimalsOfDoubles) {
  struct Exact {
    double value;
    const char* digits;
    int exponent;
  };
  const Exact cases[] = {
      {0.0, "0", 0},
      {-0.0, "0", 0},
      {3, "3", 0},
      {-3, "3", 0},
      {0.5, "5", -1},
      {1e22, "10000000000000000000000", 0},  // a whole number: its own digits
      {0.1, "1000000000000000055511151231257827021181583404541015625", -55},
  };
  for (const Exact& c : cases) {
    const ExactDecimal d = exactDecimal(c.value);
    EXPECT_EQ(d.digits, c.digits) << c.value;
    EXPECT_EQ(d.exponent, c.exponent) << c.value;
  }
  // 2^-1074 = 5^1074 / 10^1074: 751 digits, ...5625 at the end.
  const ExactDecimal least = exactDecimal(kLeastSubnormal);
  EXPECT_EQ(least.exponent, -1074);
  EXPECT_EQ(least.digits.size(), 751u);
  EXPECT_EQ(least.digits.substr(0, 12), "494065645841");
  EXPECT_EQ(least.digits.substr(least.digits.size() - 4), "5625");
  // The most digits a double has: (2^53 - 1) x 2^-1074, 767 of them.
  const double widest = std::nextafter(2 * kLeastNormal, 0.0);
  const ExactDecimal all = exactDecimal(widest);
  EXPECT_EQ(all.exponent, -1074);
  char text[1200];
  std::snprintf(text, sizeof text, "%.1074f", widest);
  EXPECT_EQ(all.digits, std::string(text).substr(std::string(text).find_first_not_of("0.")));
}

// --- The C library's printf as the oracle (glibc's is exact) ---------------

std::string cPrinted(const char* format, int digits, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, digits, value);
  return text;
}

// Values from all over the double's range (every exponent, subnormals,
// infinities and NaNs among them), and the powers of ten with their
// neighbours.
std::vector<double> spreadValues(int count) {
  std::mt19937_64 random(20261224);
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t bits = random();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (int k = -310; k <= 310; ++k) {
    const double p = std::pow(10.0, k);
    values.insert(values.end(), {std::nextafter(p, 0.0), p, std::nextafter(p, kInf), -p});
  }
  return values;
}

// Decimal-looking values, as a reader types them and as ticks are, and
// exact halves of many a digit.
std::vector<double> decimalValues(int count) {
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<std::int64_t> whole(-20000000, 20000000);
  std::uniform_int_distribution<int> scale(0, 12);
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    const double k = static_cast<double>(whole(random));
    values.push_back(k / 1000);
    values.push_back(k / std::pow(10.0, scale(random)));
    values.push_back((k + 0.5) / 64);
    values.push_back(k * std::pow(10.0, scale(random)));
  }
  return values;
}

// The mismatches of one form against snprintf, the first few reported.
int mismatches(const std::vector<double>& values, const char* format, int digits,
               std::string (*printed)(double, int)) {
  int count = 0;
  for (const double v : values) {
    const std::string expected = cPrinted(format, digits, v);
    const std::string got = printed(v, digits);
    if (got != expected && ++count <= 5) {
      ADD_FAILURE() << format << " with " << digits << " of " << std::hexfloat << v << ": " << got
                    << " instead of " << expected;
    }
  }
  return count;
}

TEST(PrintedNumber, GeneralFormAsTheCLibraryWritesIt) {
  std::vector<double> values = spreadValues(60000);
  const std::vector<double> decimal = decimalValues(40000);
  values.insert(values.end(), decimal.begin(), decimal.end());
  for (const int digits : {4, 6})
    EXPECT_EQ(mismatches(values, "%.*g", digits, printedG), 0) << digits;
  // Every other count of digits, on fewer values.
  std::vector<double> some = spreadValues(5000);
  some.insert(some.end(), decimal.begin(), decimal.begin() + 10000);
  for (int digits = 0; digits <= 17; ++digits)
    EXPECT_EQ(mismatches(some, "%.*g", digits, printedG), 0) << digits;
}

TEST(PrintedNumber, FixedFormAsTheCLibraryWritesIt) {
  // Huge values have hundreds of digits here: fewer of them.
  std::vector<double> values = spreadValues(10000);
  const std::vector<double> decimal = decimalValues(40000);
  values.insert(values.end(), decimal.begin(), decimal.end());
  for (int decimals = 0; decimals <= 6; ++decimals)
    EXPECT_EQ(mismatches(values, "%.*f", decimals, printedF), 0) << decimals;
  // The integer path's last counts and beyond them, on fewer values.
  values.resize(20000);
  for (const int decimals : {9, 17, 26, 27, 28, 40})
    EXPECT_EQ(mismatches(values, "%.*f", decimals, printedF), 0) << decimals;
}

}  // namespace
}  // namespace dualreflex
