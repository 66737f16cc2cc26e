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
}

}  // namespace
}  // namespace dualreflex
