#include "cli/sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dualreflex {
namespace {

std::vector<std::string> valuesOf(const std::string& text) {
  std::string problem;
  const auto axis = SweepAxis::parse(text, problem);
  EXPECT_TRUE(axis) << text << ": " << problem;
  std::vector<std::string> values;
  if (axis)
    for (std::uint64_t i = 0; i < axis->count(); ++i) values.push_back(axis->valueText(i));
  return values;
}

using Texts = std::vector<std::string>;

TEST(SweepAxis, MakesEachValueAsDecimalText) {
  struct Case {
    const char* sweep;
    Texts values;
  } cases[] = {
      {"4:8:1", {"4", "5", "6", "7", "8"}},
      {"1:2:0.25", {"1", "1.25", "1.5", "1.75", "2"}},
      {"0.1:0.5:0.1", {"0.1", "0.2", "0.3", "0.4", "0.5"}},        // exact, no drift
      {"1:2:0.3", {"1", "1.3", "1.6", "1.9"}},                       // STOP not landed on
      {"10:-10:-10", {"10", "0", "-10"}},
      {"-0.5:0.5:0.5", {"-0.5", "0", "0.5"}},
      {"5:5:1", {"5"}},
      {"1E3:3E3:1E3", {"1000", "2000", "3000"}},
      {"2.5D1:30:2.5", {"25", "27.5", "30"}},
      {"0.000001:0.000003:0.000001", {"0.000001", "0.000002", "0.000003"}},
      {"1E-30:3E-30:1E-30", {"1E-30", "2E-30", "3E-30"}},
      {"1E25:2E25:1E25", {"1E25", "2E25"}},
      {"+.5:1.:.25", {"0.5", "0.75", "1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(valuesOf(c.sweep), c.values) << c.sweep;
}

TEST(SweepAxis, AValueWithoutAColonIsKeptAsTyped) {
  std::string problem;
  const auto axis = SweepAxis::parse("&H3C", problem);
  ASSERT_TRUE(axis);
  EXPECT_FALSE(axis->swept());
  EXPECT_EQ(axis->count(), 1u);
  EXPECT_EQ(axis->valueText(0), "&H3C");
}

TEST(SweepAxis, RefusesWhatIsNoSweep) {
  struct Case {
    const char* sweep;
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
      {"1:1.0000000000000000001:1", "STOP"},
      {"1E20:2E20:1E-20", "more than 18 digits"},
      {"10:10:1E-17", "more than 18 digits"},
      {"1:1.00000000000000001:0.00000000000000001", nullptr},
  };
  for (const Case& c : cases) {
    std::string problem;
    const auto axis = SweepAxis::parse(c.sweep, problem);
    if (c.words == nullptr) {
      EXPECT_TRUE(axis) << c.sweep << ": " << problem;
    } else {
      EXPECT_FALSE(axis) << c.sweep;
      EXPECT_NE(problem.find(c.words), std::string::npos) << c.sweep << ": " << problem;
    }
  }
}

TEST(SweepSize, IsTheProductUpToAMillion) {
  std::string problem;
  const auto a = *SweepAxis::parse("1:1000:1", problem);
  const auto b = *SweepAxis::parse("1:1000:1", problem);
  const auto c = *SweepAxis::parse("1:2:1", problem);
  const auto one = *SweepAxis::parse("7", problem);
  EXPECT_EQ(sweepSize({&a, &b, &one}, problem), 1000000u);
  EXPECT_FALSE(sweepSize({&a, &b, &c}, problem));
  EXPECT_NE(problem.find("more than 1000000 designs"), std::string::npos);
}

}  // namespace
}  // namespace dualreflex
