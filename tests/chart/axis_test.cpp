#include "chart/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dualreflex {
namespace {

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += (out.empty() ? "" : " ") + t;
  return out;
}

struct LinearCase {
  double lo, hi;
  int intervals;
  const char* ticks;  // the axis's ticks as their numbers, from its low end
};

// clang-format off
const LinearCase kLinearCases[] = {
    {0, 21.17, 6, "0 5 10 15 20 25"},            // 3.5 a step: 5
    {-0.544, 21.17, 6, "-5 0 5 10 15 20 25"},    // widened to whole steps below too
    {-2.5, 0, 6, "-2.5 -2.0 -1.5 -1.0 -0.5 0.0"},
    {0, 0, 6, "-1.0 -0.5 0.0 0.5 1.0"},          // nothing to span: 1 either side
    {3, 3, 4, "2.6 2.8 3.0 3.2 3.4"},            // a tenth either side, then whole steps
    {44, 92, 4, "40 60 80 100"},
    {0, 0.007, 7, "0.000 0.001 0.002 0.003 0.004 0.005 0.006 0.007"},
    {0, 1000, 5, "0 200 400 600 800 1000"},
    {-3e30, 1e30, 6, "-3e+30 -2e+30 -1e+30 0 1e+30"},
};
// clang-format on

TEST(LinearAxis, NiceTicksForATableOfRanges) {
  for (const auto& c : kLinearCases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    const LinearAxis axis = niceAxis(c.lo, c.hi, c.intervals);
    std::vector<std::string> texts;
    for (const double t : ticksOf(axis.lo, axis.hi, axis.step)) {
      texts.push_back(tickText(t, axis.decimals));
    }
    EXPECT_EQ(joined(texts), c.ticks);
    EXPECT_LE(axis.lo, std::min(c.lo, c.hi));
    EXPECT_GE(axis.hi, std::max(c.lo, c.hi));
    EXPECT_LE(intervalsOf(axis), c.intervals);
  }
}

TEST(LinearAxis, FittingTicksTakesFewerStepsUntilTheyFit) {
  std::vector<std::size_t> tried;
  const Ticks ticks = fittingTicks(0, 10, 10, [&](const Ticks& t) {
    tried.push_back(t.values.size());
    return t.values.size() <= 3;
  });
  // 10 steps of 1, 5 of 2 (for 9 to 5 intervals), then 2 of 5.
  EXPECT_EQ(tried, (std::vector<std::size_t>{11, 6, 6, 6, 6, 6, 3}));
  EXPECT_EQ(ticks.values, (std::vector<double>{0, 5, 10}));
  // Nothing fits: the one step at the least is taken.
  EXPECT_EQ(fittingTicks(0, 10, 4, [](const Ticks&) { return false; }).values,
            (std::vector<double>{0, 10}));
}

struct LogCase {
  double lo, hi;
  const char* ticks;   // every tick
  const char* majors;  // the decades
  const char* labels;  // the labelled ones
};

// clang-format off
const LogCase kLogCases[] = {
    {10, 1000, "10 20 30 40 50 60 70 80 90 100 200 300 400 500 600 700 800 900 1k",
     "10 100 1k", "10 100 1k"},
    // Two decades only: 2 and 5 times them are named too.
    {10, 500, "10 20 30 40 50 60 70 80 90 100 200 300 400 500", "10 100", "10 20 50 100 200 500"},
    {20, 20000,
     "20 30 40 50 60 70 80 90 100 200 300 400 500 600 700 800 900 1k 2k 3k 4k 5k 6k 7k 8k 9k 10k "
     "20k", "100 1k 10k", "100 1k 10k"},
    {15, 95, "20 30 40 50 60 70 80 90", "", "20 50"},
    {0.5, 2, "0.5 0.6 0.7 0.8 0.9 1 2", "1", "0.5 1 2"},
    // The ends of a grid of 24 steps an octave hold their ticks though their
    // last bits may fall either way.
    {10 * (1 - 1e-15), 500 * (1 + 1e-15), "10 20 30 40 50 60 70 80 90 100 200 300 400 500", "10 100",
     "10 20 50 100 200 500"},
};
// clang-format on

TEST(LogAxis, DecadesMinorTicksAndLabelsForATableOfRanges) {
  for (const auto& c : kLogCases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    std::vector<std::string> all, majors, labels;
    double before = 0;
    for (const LogTick& t : logTicks({c.lo, c.hi})) {
      EXPECT_GT(t.value, before);
      before = t.value;
      all.push_back(frequencyText(t.value));
      if (t.major) majors.push_back(frequencyText(t.value));
      if (!t.label.empty()) {
        EXPECT_EQ(t.label, frequencyText(t.value));
        labels.push_back(t.label);
      }
    }
    EXPECT_EQ(joined(all), c.ticks);
    EXPECT_EQ(joined(majors), c.majors);
    EXPECT_EQ(joined(labels), c.labels);
  }
}

TEST(LogAxis, FrequencyTexts) {
  const std::pair<double, const char*> cases[] = {
      {1, "1"},
      {10, "10"},
      {200, "200"},
      {1000, "1k"},
      {2000, "2k"},
      {10000, "10k"},
      {50000, "50k"},
      {0.5, "0.5"},
      {0.02, "0.02"},
      {3, "3"},
      // Prefixes up to G, three decimals down; beyond, a power of ten.
      {1e6, "1M"},
      {5e7, "50M"},
      {2e9, "2G"},
      {1e11, "100G"},
      {1e12, "1e12"},
      {3e17, "3e17"},
      {1e30, "1e30"},
      {0.001, "0.001"},
      {0.0002, "2e-4"},
      {1e-30, "1e-30"}};
  for (const auto& [hertz, text] : cases) EXPECT_EQ(frequencyText(hertz), text) << hertz;
}

TEST(LogAxis, DecadesFallInProportionOnTheCells) {
  const LogAxis axis{10, 1000};
  EXPECT_EQ(placeLog(axis, 10, 681), 0);
  EXPECT_EQ(placeLog(axis, 100, 681), 340);
  EXPECT_EQ(placeLog(axis, 1000, 681), 680);
  EXPECT_NEAR(placeLog(axis, std::sqrt(10.0) * 100, 681), 510, 1e-9);
  // A single frequency gets half a decade on either side.
  const LogAxis one = frequencyAxis(100, 100);
  EXPECT_NEAR(placeLog(one, 100, 101), 50, 1e-9);
}

}  // namespace
}  // namespace dualreflex
