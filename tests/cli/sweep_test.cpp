/*
 * Checks how a START:STOP:STEP text becomes a list of values, and how several axes multiply into a
 * number of designs. The larger tests are tables that pair a sweep with its expected texts or with
 * a piece of the refusal, so a new case is one more row. The accepting path runs through valuesOf,
 * which calls parse, then count, then valueText by index; the refusing path reads the failure's
 * kind and message. Values are compared as text, so 1.50 in place of 1.5 would fail.
 */
#include "cli/sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dualreflex {
namespace {

// Expands a sweep by asking for the text at each index from 0 to count() - 1. A refused sweep
// records a failure and returns an empty list, which matches no expected row, and the rows after
// it still run.
std::vector<std::string> valuesOf(const std::string& text) {
  const auto axis = SweepAxis::parse(text);
  // EXPECT and not ASSERT: the bare return inside ASSERT does not compile in a function that
  // returns a value.
  EXPECT_TRUE(axis) << text << ": " << (axis ? "" : axis.failure().message);
  std::vector<std::string> values;
  if (axis)
    for (std::uint64_t i = 0; i < axis->count(); ++i) values.push_back(axis->valueText(i));
  return values;
}

using Texts = std::vector<std::string>;

// The number of values is the whole steps from START to STOP, plus one. For 1:2:0.3 that is 1 /
// 0.3 = 3.33, so 3 steps and 4 values, the last 1 + 3 x 0.3 = 1.9. A negative STEP counts the same
// way: 10:-10:-10 takes -20 / -10 = 2 steps and gives 3 values.
TEST(SweepAxis, MakesEachValueAsDecimalText) {
  struct Case {
    const char* sweep;
    Texts values;
  } cases[] = {
      {"4:8:1", {"4", "5", "6", "7", "8"}},
      {"1:2:0.25", {"1", "1.25", "1.5", "1.75", "2"}},
      {"0.1:0.5:0.1", {"0.1", "0.2", "0.3", "0.4", "0.5"}},  // exact, no drift
      {"1:2:0.3", {"1", "1.3", "1.6", "1.9"}},               // STOP not landed on
      {"10:-10:-10", {"10", "0", "-10"}},
      {"-0.5:0.5:0.5", {"-0.5", "0", "0.5"}},
      {"5:5:1", {"5"}},
      {"1E3:3E3:1E3", {"1000", "2000", "3000"}},
      {"2.5D1:30:2.5", {"25", "27.5", "30"}},
      {"0.000001:0.000003:0.000001", {"0.000001", "0.000002", "0.000003"}},
      {"1E-30:3E-30:1E-30", {"1E-30", "2E-30", "3E-30"}},
      {"1E25:2E25:1E25", {"1E25", "2E25"}},
      {"+.5:1.:.25", {"0.5", "0.75", "1"}},
      // STOP and STEP only bound the values: a STEP beyond STOP gives START
      {"1:1:1e300", {"1"}},
      {"10:10:1E-17", {"10"}},
      {"1:7:1e30", {"1"}},
      {"1:1.0000000000000000001:1", {"1"}},
      {"0.5:1e400:1e400", {"0.5"}},  // 1e400 - 0.5 is short of it
      {"-2:-1.5:0.50000000000000000000000000001", {"-2"}},
      {"3:2:-1.000000000000000000000000000001", {"3"}},
      {"1.5:-1e4000:-2D4000", {"1.5"}},
      // STOP of any digits, truncated onto the values' grid
      {"1:6.000000000000000000001:1", {"1", "2", "3", "4", "5", "6"}},
      {"1:5.999999999999999999999:1", {"1", "2", "3", "4", "5"}},
      {"0.1:0.3000000000000000000000000000:0.1", {"0.1", "0.2", "0.3"}},  // 30 digits, landed on
      {"0.1:0.2999999999999999999999999999:0.1", {"0.1", "0.2"}},
      {"0:300000000000000000000000000000E-30:1E-1", {"0", "0.1", "0.2", "0.3"}},
      {"5:2.000000000000000000000000000001:-1", {"5", "4", "3"}},  // truncated toward START
      {"5:1.999999999999999999999999999999:-1", {"5", "4", "3", "2"}},
      {"-1:-3.000000000000000000000000000000:-1", {"-1", "-2", "-3"}},
      {"-1:-2.999999999999999999999999999999:-1", {"-1", "-2"}},
      {"0.5:-0.500000000000000000000000000000:-0.25", {"0.5", "0.25", "0", "-0.25", "-0.5"}},
      {"123456789012345678:123456789012345680.5:1",
       {"123456789012345678", "123456789012345679", "123456789012345680"}},
      {"1:30:1E0000000000000000000000000000000000000001", {"1", "11", "21"}},
  };
  for (const Case& c : cases) EXPECT_EQ(valuesOf(c.sweep), c.values) << c.sweep;
}

// The text is not checked as a number here: &H3C passes unchanged, while the table below has &H1
// refused as a STEP.
TEST(SweepAxis, AValueWithoutAColonIsKeptAsTyped) {
  const auto axis = SweepAxis::parse("&H3C");
  ASSERT_TRUE(axis);
  EXPECT_FALSE(axis->swept());
  EXPECT_EQ(axis->count(), 1u);
  EXPECT_EQ(axis->valueText(0), "&H3C");
}

// Rows come in pairs around a limit. 0:999999:1 has 999999 + 1 = 1000000 values and passes, and
// 0:1000000:1 has one more and is refused. 1.00000000000000001 has 18 digits and passes, but a
// first step from 10 by 1E-17 needs 19.
TEST(SweepAxis, RefusesWhatIsNoSweep) {
  struct Case {
    const char* sweep;
    // A piece of the expected message, or nullptr when the sweep must be accepted.
    const char* words;
  } cases[] = {
      {"1:2", "START:STOP:STEP"},
      {"1:2:3:4", "START:STOP:STEP"},
      {"a:2:1", "START 'a'"},
      {"1:2:&H1", "STEP '&H1'"},
      {"1: 2:1", "STOP ' 2'"},
      {"1:2:", "STEP ''"},
      {"1:6\x1b]0;PWNED\a:1", "STOP '6\\e]0;PWNED\\x07'"},
      {"1:2:0", "cannot be 0"},
      {"1:2:-1", "leads away"},
      {"0:1000000:1", "more than 1000000 values"},
      {"0:999999:1", nullptr},
      {"1.0000000000000000001:2:1",
       "START '1.0000000000000000001' of the sweep is not a decimal number of at most 18 digits"},
      {"1:2:1E-", "STEP '1E-' of the sweep is not a decimal number"},
      {"1:1e4001:1", "STOP '1e4001' of the sweep is not a decimal number of at most 4000 digits"},
      {"1:1:1e-4001", "STEP '1e-4001'"},
      {"1:1e4000:1", "more than 1000000 values"},
      {"1:1e300:1", "more than 1000000 values"},
      {"0.5:1e400:1", "more than 1000000 values"},
      {"1:-1e300:-1e-300", "more than 18 digits"},
      {"0.5:1e400:1e399", "more than 18 digits"},
      {"1:1e30:1e29", "more than 18 digits"},
      {"1:1.0000000000000000001:1E-19", "more than 18 digits"},
      {"1:-1e300:1", "leads away"},
      {"1:1.000000000000000000000000000001:-1", "leads away"},
      {"1:2:0.000000000000000000000000000000", "cannot be 0"},
      {"0:0.000001000000000000000000000000:0.000000000001", "more than 1000000 values"},
      {"0:0.000000999999000000000000000000:0.000000000001", nullptr},
      {"1E20:2E20:1E-20", "more than 18 digits"},
      {"10:11:1E-17", "more than 18 digits"},
      {"1:3:1.0000000000000000000",
       "more than 18 digits"},  // the values on the grid of STEP as written
      {"1:1.00000000000000001:0.00000000000000001", nullptr},
  };
  for (const Case& c : cases) {
    const auto axis = SweepAxis::parse(c.sweep);
    const std::string problem = axis ? "" : axis.failure().message;
    if (c.words == nullptr) {
      EXPECT_TRUE(axis) << c.sweep << ": " << problem;
    } else {
      // ASSERT ends the test here, because the next lines read a failure that an accepted axis
      // does not have.
      ASSERT_FALSE(axis) << c.sweep;
      EXPECT_EQ(axis.failure().kind, FailureKind::usage) << c.sweep;
      EXPECT_NE(problem.find(c.words), std::string::npos) << c.sweep << ": " << problem;
    }
  }
}

TEST(SweepAxis, TakesBoundsOfUpTo4000Digits) {
  // STOP 2.00...01 and STEP 1.00...01 (more than 1) of 4000 digits, then 4001
  const std::string stop = "2." + std::string(3998, '0') + "1";
  const std::string step = "1." + std::string(3998, '0') + "1";
  // STOP lies just above 2, so 2 is still reached; below, a STEP just above 1 overshoots a STOP of
  // 1 and leaves only START.
  EXPECT_EQ(valuesOf("0:" + stop + ":1"), (Texts{"0", "1", "2"}));
  EXPECT_EQ(valuesOf("0:1:" + step), (Texts{"0"}));
  EXPECT_EQ(valuesOf("-1:-" + stop + ":-1"), (Texts{"-1", "-2"}));
  // Dropping the first two characters and putting back 2.0 or 1.0 adds one zero after the point,
  // which makes 4001 digits.
  const std::string longer[] = {"0:2.0" + stop.substr(2) + ":1", "0:1:1.0" + step.substr(2)};
  for (const std::string& sweep : longer) {
    const auto axis = SweepAxis::parse(sweep);
    ASSERT_FALSE(axis);
    const std::string& problem = axis.failure().message;
    EXPECT_NE(problem.find("of at most 4000 digits"), std::string::npos) << problem;
    EXPECT_LT(problem.size(), 200u) << problem;  // the number shown cut short
  }
}

// The limit itself is allowed: 1000 x 1000 x 1 = 1000000 passes, and 1000 x 1000 x 2 = 2000000 is
// refused.
TEST(SweepSize, IsTheProductUpToAMillion) {
  // The axes are named variables because sweepSize takes their addresses. The results are
  // dereferenced unchecked, so these texts have to be ones that parse accepts.
  const auto a = *SweepAxis::parse("1:1000:1");
  const auto b = *SweepAxis::parse("1:1000:1");
  const auto c = *SweepAxis::parse("1:2:1");
  // A plain value counts as a factor of 1.
  const auto one = *SweepAxis::parse("7");
  const auto million = sweepSize({&a, &b, &one});
  ASSERT_TRUE(million);
  EXPECT_EQ(*million, 1000000u);
  const auto more = sweepSize({&a, &b, &c});
  ASSERT_FALSE(more);
  EXPECT_NE(more.failure().message.find("more than 1000000 designs"), std::string::npos);
}

}  // namespace
}  // namespace dualreflex
