#include <gtest/gtest.h>

#include <cmath>
#include <optional>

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

TEST(ReadWholeNumber, ReadsAFieldThatRunsToTheEndAsTheDialogueWould) {
  struct Case {
    const char* text;
    std::optional<Extended> want;  // empty: not a number as a whole
    bool beyondLimits;
  };
  // clang-format off
  const Case cases[] = {
      {"60", 60, false},
      {"6E1", 60, false},
      {"&H3C", 60, false},
      {"123456789012345678", 123456789012345678.0L, false},
      // Past the reader's limits: 0, as the dialogue reads it.
      {"0000000000000000060", 0, true},
      {"60.000000000000000000", 0, true},
      {"1234567890123456789E2", 0, true},
      {"1E307", 0, true},
      {"1E3250", 0, true},
      {".0000000000000000001", 0, true},
      {"&H10000", 0, true},
      {"&B11111111111111111", 0, true},
      // Not the form of one number.
      {"60x", std::nullopt, false},
      {"0000000000000000060x", std::nullopt, false},
      {"0000000000000000060E", std::nullopt, false},
      {"&H10000G", std::nullopt, false},
      {"1E", std::nullopt, false},
      {"", std::nullopt, false},
      {"abc", std::nullopt, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    bool beyond = !c.beyondLimits;
    EXPECT_EQ(readWholeNumber(c.text, &beyond), c.want) << c.text;
    EXPECT_EQ(beyond, c.beyondLimits) << c.text;
    // The dialogue's reading of the line agrees.
    if (c.want) {
      EXPECT_EQ(parseNumericField(c.text), *c.want) << c.text;
    }
  }
}

TEST(TakeTextField, TakesQuotedTextOrTextUpToTheFirstComma) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(takeTextField(c.line), c.want);
  }
}

}  // namespace
}  // namespace dualreflex
