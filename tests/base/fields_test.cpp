#include <gtest/gtest.h>

#include <cmath>

#include "base/fields.h"

namespace dualreflex {
namespace {

struct NumberCase {
  std::string line;
  Extended want;
};

const NumberCase kNumbers[] = {
    {"12abc", 12},
    {"abc", 0},
    {"1,5", 1},
    {"-", 0},
    {".", 0},
    {"- 5", 0},
    {".5", 0.5L},
    {"+.5", 0.5L},
    {"5.", 5},
    {"1E3", 1000},
    {"1e3", 1000},
    {"1D3", 1000},
    {"1d3", 1000},
    {"1E", 0},
    {"1E+", 0},
    {"1.5 E3", 1.5L},
    {"  \t\n7", 7},
    {"2.5E-1", 0.25L},
    {"1E+2", 100},
    {"12!", 12},
    {"1.2.3", 1.2L},
    {"&H1F", 31},
    {"&h1f", 31},
    {"&17", 15},
    {"&O17", 15},
    {"&Q17", 15},
    {"&B101", 5},
    {"&HFFFF", -1},
    {"&H8000", -32768},
    {"&H7FFF", 32767},
    {"&H10000", 0},
    {"&9", 0},
    {"&H", 0},
    {"&", 0},
    {"&B102", 2},
    {"123456789012345678", 123456789012345678.0L},
    {"1234567890123456789", 0},
    {"000000000000000001", 1},
    {"0000000000000000001", 0},
    {"100000000000000000.0", 0},
    {".000000000000000001", 1e-18L},
    {".0000000000000000001", 0},
    {"1E306", 1e306L},
    {"1E307", 0},
    {"1E324", 0},
    {"1E325", 0},
    {"1E-307", 0},
    {"10E-307", 0},
    {"1.0E-306", 0},
    {"", 0},
};

TEST(ParseNumericField, ReadsTheFirstFieldOrGivesZero) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.line);
    const Extended got = parseNumericField(c.line);
    EXPECT_EQ(got, c.want);
    EXPECT_FALSE(std::signbit(got) && c.want == 0) << "an invalid field is +0";
  }
}

TEST(ParseNumericField, TheSmallestExponentIsReadAndRoundsToZeroInSingle) {
  for (const char* line : {"1E-306", "-1E-306", "0.1E-305"}) {
    SCOPED_TRACE(line);
    const Extended got = parseNumericField(line);
    EXPECT_NEAR(static_cast<double>(std::fabs(got)), 1e-306, 1e-320);
    EXPECT_EQ(storeSingle(got), 0.0f);
  }
}

TEST(ParseNumericField, MinusZeroIsNegativeZero) {
  const Extended got = parseNumericField("-0");
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(std::signbit(got));
}

TEST(ParseNumericField, StopsAtTheEndOfALineHoldingCodeZero) {
  EXPECT_EQ(parseNumericField(std::string("4\0"
                                          "5",
                                          3)),
            4);
}

struct TextCase {
  std::string line;
  std::string want;
};

const TextCase kTexts[] = {
    {"  Y", "Y"},       {"Y ", "Y "},   {"y", "y"},           {"Y,N", "Y"},       {"\"Y\"", "Y"},
    {"\"A,B\"", "A,B"}, {"\"AB", "AB"}, {"\"", ""},           {",X", ""},         {"A\"B", "A\"B"},
    {"", ""},           {"   ", ""},    {"  A B ,C", "A B "}, {"\"Q\"tail", "Q"}, {"\t\nZ", "Z"},
};

TEST(TakeTextField, TakesQuotedTextOrTextUpToTheFirstComma) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(takeTextField(c.line), c.want);
  }
}

}  // namespace
}  // namespace dualreflex
