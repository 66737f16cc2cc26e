// The search against a brute-force grid of the same boxes on four drivers,
// and the boxes it finds simulated again on a fine scan: the ripple, the
// ports, the cone and the bounds hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acoustics/box.h"
#include "acoustics/figures.h"
#include "acoustics/response.h"
#include "search/align.h"

namespace dualreflex::search {
namespace {

using acoustics::BoxKind;
using acoustics::Driver;

struct DriverCase {
  const char* name;
  Driver driver;
  acoustics::Highpass highpass;
};

Driver withQ(Driver d, double Qts, double Qes) {
  d.Qes = Qes;
  d.Qms = 1 / (1 / Qts - 1 / Qes);
  return d;
}

// Fs, Qes, Qms, Vas, Re, Le, Sd, Xmax (SI).
const DriverCase kDrivers[] = {
    {"the README's 10-inch", withQ({38, 0, 0, 0.095, 5.6, 0.9e-3, 214e-4, 0.006}, 0.38, 0.45), {}},
    {"a 6.5-inch", withQ({45, 0, 0, 0.018, 5.8, 0.5e-3, 133e-4, 0.005}, 0.36, 0.40), {18, 2}},
    {"a 12-inch of Qts 0.6", withQ({25, 0, 0, 0.150, 6.2, 1.5e-3, 500e-4, 0.008}, 0.6, 0.67), {}},
    {"a 15-inch of Qts 0.2",
     withQ({40, 0, 0, 0.180, 5.4, 1.2e-3, 855e-4, 0.005}, 0.2, 0.21),
     {20, 2}},
};

Problem problemOf(const DriverCase& c, AlignMode mode) {
  Problem p;
  p.driver = c.driver;
  p.air = acoustics::airAtSpeed(340.047);
  p.drive.highpass = c.highpass;
  p.mode = mode;
  return p;
}

double rankOf(const Candidate& c) { return c.meets ? *c.F3 : 1e300; }

// The best of a brute-force grid: the design's box over VB and F1, the free
// box over VB, V1's share and the three tunings (on other points than the
// search's starts).
Candidate gridBest(const Problem& p) {
  const double Fs = p.driver.Fs, Vas = p.driver.Vas;
  Candidate best;
  const auto consider = [&](const Candidate& c) {
    if (rankOf(c) < rankOf(best)) best = c;
  };
  const double volumes[] = {3 * Vas, 1.5 * Vas, 0.6 * Vas, 0.3 * Vas};
  for (const double VB : volumes) {
    if (p.mode == AlignMode::designBox) {
      for (int k = -20; k <= 20; ++k)
        consider(evaluate(p, designTrial(p, VB, Fs * std::exp2(k / 10.0))));
      continue;
    }
    for (const double share : {0.3, 0.55, 0.75, 0.9})
      for (int k1 = -4; k1 <= 3; ++k1)
        for (int k2 = -6; k2 <= 4; ++k2)
          for (int k3 = -6; k3 <= 4; ++k3)
            consider(
                evaluate(p, trialBox(p, BoxKind::doubleChamber, VB, share, Fs * std::exp2(k1 / 3.0),
                                     Fs * std::exp2(k2 / 2.5), Fs * std::exp2(k3 / 2.5))));
  }
  return best;
}

// The box simulated again, on a scan of 200 points an octave and its own
// rows: the level within +-R of L0 from F3 to upTo but for its rise, the
// cone within Xmax and the ports under 5 % of c over the range, the ports
// cut at least 1 cm long, no longer than the cube's depth, their air at
// most a quarter of their chambers, none wider than the cone.
void expectBuildable(const Problem& p, const Candidate& c) {
  ASSERT_TRUE(c.meets);
  ASSERT_TRUE(c.F3);
  const acoustics::BoxCircuit circuit =
      acoustics::boxCircuitOf(p.driver, c.box, p.air, p.drive.highpass);
  const double L0 = acoustics::referenceLevel(circuit, p.drive.V);
  const double R = p.constraints.ripple;
  bool entered = false;
  double previous = -1e9;
  for (double f = p.constraints.range.low; f <= p.constraints.range.high;
       f *= std::exp2(1.0 / 200)) {
    const acoustics::Row row = acoustics::boxRowAt(circuit, f, p.drive.V);
    EXPECT_LE(row.X, *p.driver.Xmax * 1000 * (1 + 1e-6)) << f;
    EXPECT_LE(std::max({row.VP1, row.VP2, row.VP3}), 0.05 * p.air.c * (1 + 1e-6)) << f;
    if (f > p.constraints.upTo) continue;
    const double level = row.SPL - L0;
    if (f > *c.F3 * (1 + 1e-6)) {
      EXPECT_GT(level, -3) << f;
      EXPECT_LE(level, R + 1e-3) << f;
      entered = entered || level >= -R;
      // no dip under -R above F3: before the band, the level only rises
      if (!entered) {
        EXPECT_GE(level, previous - 1e-3) << f;
      } else {
        EXPECT_GE(level, -R - 1e-3) << f;
      }
    }
    previous = level;
  }
  EXPECT_TRUE(entered);
  const auto lengths = acoustics::portLengths(c.box, p.air);
  if (acoustics::portCount(c.box.kind) > 0) {
    EXPECT_LE(c.box.A, p.driver.Sd);
  }
  for (int port = 1; port <= acoustics::portCount(c.box.kind); ++port) {
    SCOPED_TRACE(port);
    EXPECT_GE(lengths[port - 1], 0.01 * (1 - 1e-6));
    EXPECT_LE(lengths[port - 1], cubeDepth(c.box.VB) * (1 + 1e-9));
    EXPECT_LE(c.box.A * lengths[port - 1], acoustics::tuningVolume(c.box, port) / 4 * (1 + 1e-9));
  }
}

// One driver a case, so that the four run side by side.
class SearchOnADriver : public testing::TestWithParam<int> {};

TEST_P(SearchOnADriver, FindsNoWorseThanABruteForceGridAndItsBoxesMeetTheRipple) {
  {
    const DriverCase& d = kDrivers[GetParam()];
    for (const AlignMode mode : {AlignMode::designBox, AlignMode::free}) {
      SCOPED_TRACE(std::string(d.name) +
                   (mode == AlignMode::free ? ", free" : ", the design's box"));
      const Problem p = problemOf(d, mode);
      const Result r = align(p);
      const Candidate grid = gridBest(p);
      ASSERT_TRUE(grid.meets);
      ASSERT_TRUE(r.best.meets);
      EXPECT_LE(*r.best.F3, *grid.F3 * (1 + 1e-9))
          << "the grid's best is " << *grid.F3 << " Hz at " << grid.box.VB * 1000 << " L, S "
          << grid.box.share << ", " << grid.box.FP1 << ", " << grid.box.FP2 << ", " << grid.box.FP3
          << " Hz; the search's at S " << r.best.box.share << ", " << r.best.box.FP1 << ", "
          << r.best.box.FP2 << ", " << r.best.box.FP3 << " Hz";
      expectBuildable(p, r.best);
      if (mode == AlignMode::designBox) {
        EXPECT_EQ(r.best.box.share, acoustics::kDesignShare);
        EXPECT_NEAR(r.best.box.FP2, r.best.box.FP1 * std::sqrt(2.0), 1e-12 * r.best.box.FP2);
        EXPECT_EQ(r.best.box.FP3, r.best.box.FP2);
      }
      // the references: of the best's volume, the vented box no worse than its own grid
      EXPECT_EQ(r.vented.box.kind, BoxKind::vented);
      EXPECT_EQ(r.vented.box.VB, r.best.box.VB);
      EXPECT_EQ(r.sealed.box.kind, BoxKind::sealed);
      EXPECT_EQ(r.sealed.box.VB, r.best.box.VB);
      Candidate ventedGrid;
      for (int k = -30; k <= 20; ++k) {
        const Candidate c = evaluate(p, trialBox(p, BoxKind::vented, r.best.box.VB, 1,
                                                 p.driver.Fs * std::exp2(k / 15.0), 0, 0));
        if (rankOf(c) < rankOf(ventedGrid)) ventedGrid = c;
      }
      if (ventedGrid.meets) {
        ASSERT_TRUE(r.vented.meets);
        EXPECT_LE(*r.vented.F3, *ventedGrid.F3 * (1 + 1e-9));
        expectBuildable(p, r.vented);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FourDrivers, SearchOnADriver, testing::Range(0, 4));

TEST(Search, TheTradeOffSpansTheBoundsAndEachVolumeIsSearched) {
  const Problem p = problemOf(kDrivers[1], AlignMode::free);
  const Result r = align(p);
  ASSERT_EQ(r.tradeoff.size(), 10u);
  EXPECT_NEAR(r.tradeoff.front().box.VB, 0.1 * p.driver.Vas, 1e-12);
  EXPECT_EQ(r.tradeoff.back().box.VB, 3 * p.driver.Vas);
  for (std::size_t k = 1; k < r.tradeoff.size(); ++k) {
    EXPECT_GT(r.tradeoff[k].box.VB, r.tradeoff[k - 1].box.VB * 1.3);
    EXPECT_LT(r.tradeoff[k].box.VB, r.tradeoff[k - 1].box.VB * 1.6);
  }
  // the best is at least as good as any of the volumes, and each volume's meets the ripple
  for (const Candidate& c : r.tradeoff) {
    if (!c.meets) continue;
    EXPECT_LE(*r.best.F3, *c.F3);
    expectBuildable(p, c);
  }
  // the bounds and the diameter as given
  Problem bounded = p;
  bounded.constraints.VBmin = 0.010;
  bounded.constraints.VBmax = 0.020;
  bounded.constraints.D = 0.04;
  const Result inside = align(bounded);
  EXPECT_GE(inside.best.box.VB, 0.010);
  EXPECT_LE(inside.best.box.VB, 0.020);
  EXPECT_EQ(inside.best.box.D, 0.04);
  if (inside.best.meets) expectBuildable(bounded, inside.best);
}

TEST(Search, ARunGivesTheSameBoxEveryTime) {
  const Problem p = problemOf(kDrivers[0], AlignMode::designBox);
  const Result a = align(p), b = align(p);
  EXPECT_EQ(a.trials, b.trials);
  EXPECT_EQ(*a.best.F3, *b.best.F3);
  EXPECT_EQ(a.best.box.VB, b.best.box.VB);
  EXPECT_EQ(a.best.box.FP2, b.best.box.FP2);
  EXPECT_EQ(a.best.box.D, b.best.box.D);
}

TEST(Search, TheCubesDepth) {
  for (const double VB : {0.001, 0.027, 0.06, 1.0, 8.0})
    EXPECT_NEAR(cubeDepth(VB), std::cbrt(VB), 1e-15 * 2);
}

}  // namespace
}  // namespace dualreflex::search
