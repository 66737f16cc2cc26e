/*
 * Checks how one field of an input line becomes a number or a text. parseNumericField and
 * takeTextField run over tables of lines and expected results. readWholeNumber must accept a text
 * only if a number fills it, and its results are then compared with those of parseNumericField,
 * which holds both readers to the same limits. Since -0 equals +0 in a comparison, the sign of
 * zero is tested apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "base/fields.h"

namespace dualreflex {
namespace {

// The extended values nearest to 1.2, 1E-18 and 1E306.
constexpr Extended kNearest1Point2 = extendedFromParts({0x3FFF, 0x999999999999999A});
constexpr Extended kNearest1EMinus18 = extendedFromParts({0x3FC3, 0x9392EE8E921D5D07});
constexpr Extended kNearest1E306 = extendedFromParts({0x43F7, 0xB6472E511C81471E});

struct NumberCase {
  std::string line;
  Extended want;
};

// The rows fix the reader's limits. Written digits count, leading zeros too: 18 are accepted and
// 19 give 0. Decimals lower the exponent before it is judged, so 1.0E-306 counts as -307 and gives
// 0. An & number has 16 bits with sign: &HFFFF is -1, and &H10000 gives 0.
const NumberCase kNumbers[] = {
    {"12abc", 12},
    {"abc", 0},
    {"1,5", 1},
    {"-", 0},
    {".", 0},
    {"- 5", 0},
    {".5", 0.5},
    {"+.5", 0.5},
    {"5.", 5},
    {"1E3", 1000},
    {"1e3", 1000},
    {"1D3", 1000},
    {"1d3", 1000},
    {"1E", 0},
    {"1E+", 0},
    {"1.5 E3", 1.5},
    {"  \t\n7", 7},
    {"2.5E-1", 0.25},
    {"1E+2", 100},
    {"12!", 12},
    {"1.2.3", kNearest1Point2},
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
    {"123456789012345678", std::uint64_t{123456789012345678}},
    {"1234567890123456789", 0},
    {"000000000000000001", 1},
    {"0000000000000000001", 0},
    {"100000000000000000.0", 0},
    {".000000000000000001", kNearest1EMinus18},
    {".0000000000000000001", 0},
    {"1E306", kNearest1E306},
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
    // Without this a minus kept from "-" or "- 5" would go unnoticed, as -0 passes the comparison
    // above.
    EXPECT_FALSE(signBit(got) && c.want == 0) << "an invalid field is +0";
  }
}

TEST(ParseNumericField, TheSmallestExponentIsReadAndRoundsToZeroInSingle) {
  for (const char* line : {"1E-306", "-1E-306", "0.1E-305"}) {
    SCOPED_TRACE(line);
    const Extended got = parseNumericField(line);
    EXPECT_GT(magnitude(got), Extended(0.99999999999999e-306));
    EXPECT_LT(magnitude(got), Extended(1.00000000000001e-306));
    // The least single above zero is about 1.4E-45, so either sign must round to zero here.
    EXPECT_EQ(storeSingle(got), 0.0f);
  }
}

TEST(ParseNumericField, MinusZeroIsNegativeZero) {
  const Extended got = parseNumericField("-0");
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(signBit(got));
}

TEST(ParseNumericField, StopsAtTheEndOfALineHoldingCodeZero) {
  // The length of 3 keeps the characters from the zero byte on, and the split literal stops \05
  // from being read as one octal escape.
  EXPECT_EQ(parseNumericField(std::string("4\0"
                                          "5",
                                          3)),
            4);
}

struct TextCase {
  std::string line;
  std::string want;
};

// Blanks are dropped in front but kept at the end. A quote counts only as the field's first
// character; it protects commas, and text after the closing quote is lost.
const TextCase kTexts[] = {
    {"  Y", "Y"},       {"Y ", "Y "},   {"y", "y"},           {"Y,N", "Y"},       {"\"Y\"", "Y"},
    {"\"A,B\"", "A,B"}, {"\"AB", "AB"}, {"\"", ""},           {",X", ""},         {"A\"B", "A\"B"},
    {"", ""},           {"   ", ""},    {"  A B ,C", "A B "}, {"\"Q\"tail", "Q"}, {"\t\nZ", "Z"},
};

TEST(ReadWholeNumber, ReadsAFieldThatRunsToTheEndAsTheDialogueWould) {
  struct Case {
    const char* text;
    std::optional<Extended> want;  // empty: not a number as a whole
    // True for a number in form that lies past the limits: 19 digits give true and 0, but the same
    // digits followed by x give false and no value.
    bool beyondLimits;
  };
  // clang-format off
  const Case cases[] = {
      {"60", 60, false},
      {"6E1", 60, false},
      {"&H3C", 60, false},
      {"123456789012345678", Extended(std::uint64_t{123456789012345678}), false},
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
    // Starts as the wrong answer, so a call that leaves the flag unset fails.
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
