// The general box and its figures against physics worked out by hand: the
// design's box as the program's own circuit, the box's resonances as the
// impedance's minima, the closed box as a second-order high-pass, the
// Butterworth filter's corner and slopes, and every figure against a scan
// far finer than the figures' own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "acoustics/box.h"
#include "acoustics/figures.h"
#include "acoustics/model.h"
#include "acoustics/response.h"

namespace dualreflex::acoustics {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;

// The README's 10-inch woofer.
Driver tenInch() {
  Driver d{38, 0.45, 0, 0.095, 5.6, 0.9e-3, 214e-4, 0.006};
  d.Qms = 1 / (1 / 0.38 - 1 / 0.45);
  return d;
}

const Air kAir = airAtSpeed(340.047);

double relative(double a, double b) {
  return std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b));
}
double relative(Complex a, Complex b) {
  return magnitude(a - b) / std::max(magnitude(a), magnitude(b));
}

// The README's design: 60 L, F1 = 40 Hz, ports of 5 cm.
BoxDesign readmeBox(const EndCorrections& ends) {
  const double D = 0.05;
  return designBox(0.06, 40, kPi * D * D / 4, D, 1, ends);
}

// Levels re L0 on a fine grid, for the figures to be held against.
struct FineScan {
  std::vector<double> f, level, x, speed;
};
FineScan fineScan(const BoxCircuit& circuit, double low, double high, double V, int perOctave) {
  FineScan s;
  const double L0 = referenceLevel(circuit, V);
  const int steps = static_cast<int>(std::floor(std::log2(high / low) * perOctave));
  for (int k = 0; k <= steps; ++k) {
    const double f = low * std::exp2(static_cast<double>(k) / perOctave);
    const Row row = boxRowAt(circuit, f, V);
    s.f.push_back(f);
    s.level.push_back(row.SPL - L0);
    s.x.push_back(row.X);
    s.speed.push_back(std::max({row.VP1, row.VP2, row.VP3}));
  }
  return s;
}

// --- The box -----------------------------------------------------------------

TEST(Box, TheDesignsBoxIsTheProgramsCircuit) {
  // With one K for the cut and the air, the general box is the design's
  // circuit of acoustics/model.h, state for state.
  for (const double K : {0.0, 0.732, 1.0}) {
    const BoxDesign design = readmeBox(sameEnds(K));
    const auto lengths = portLengths(design, kAir);
    EXPECT_LT(relative(lengths[1], lengths[0]), 1e-12);
    EXPECT_LT(relative(lengths[2], lengths[0]), 1e-12);
    const auto [V1, V2] = chamberVolumes(design);
    const Box box{V1, V2, design.A, lengths[0], design.D, K, 40, 10, 100};
    const Circuit old = circuitOf(tenInch(), box, kAir);
    const BoxCircuit general = boxCircuitOf(tenInch(), design, kAir);
    for (const double f : {10.0, 31.6, 40.0, 79.6, 120.0, 500.0}) {
      SCOPED_TRACE(std::to_string(K) + " at " + std::to_string(f));
      const State a = solve(old, f, 2.83), b = solveBox(general, f, 2.83);
      for (const auto member : {&State::i, &State::u, &State::p1, &State::p2, &State::U1,
                                &State::U2, &State::U3, &State::p, &State::Z})
        EXPECT_LT(relative(a.*member, b.*member), 1e-9);
    }
  }
}

TEST(Box, TheBuiltTuningsAreTheImpedanceMinimaOfTheLosslessBox) {
  // The design's box with one K rings at FV sqrt(3 -+ sqrt 3).
  BoxDesign design = readmeBox(sameEnds(1));
  const BuiltTunings same = builtTunings(boxCircuitOf(tenInch(), design, kAir));
  EXPECT_NEAR(*same.F1, design.FP1 * std::sqrt(3 - std::sqrt(3.0)), 1e-9);
  EXPECT_NEAR(*same.F2, design.FP1 * std::sqrt(3 + std::sqrt(3.0)), 1e-9);
  // Cut with 1 D, the real ports (0.732 D, 0.85 D) are shorter in air: they tune high.
  design.ends = kRealEnds;
  const BuiltTunings real = builtTunings(boxCircuitOf(tenInch(), design, kAir));
  EXPECT_GT(*real.F1, *same.F1 * 1.03);
  EXPECT_GT(*real.F2, *same.F2 * 1.03);

  // Any free box, lossless and without Le: |Z| = Re at both, more on either side.
  Driver driver = tenInch();
  driver.Le = 0;
  const struct {
    double share, FP1, FP2, FP3;
  } boxes[] = {
      {2.0 / 3, 30, 42, 42}, {0.85, 39.9, 19.0, 68.4}, {0.3, 25, 60, 35}, {0.5, 50, 50, 20}};
  for (const auto& b : boxes) {
    BoxDesign box;
    box.VB = 0.066, box.share = b.share, box.FP1 = b.FP1, box.FP2 = b.FP2, box.FP3 = b.FP3;
    box.D = 0.06, box.A = kPi * 0.036 / 4;
    box.Ql = box.Qp = kLossless;
    const BoxCircuit circuit = boxCircuitOf(driver, box, kAir);
    const BuiltTunings t = builtTunings(circuit);
    ASSERT_TRUE(t.F1 && t.F2);
    for (const double f : {*t.F1, *t.F2}) {
      SCOPED_TRACE(std::to_string(b.share) + " at " + std::to_string(f));
      EXPECT_NEAR(magnitude(solveBox(circuit, f, 1).Z), driver.Re, 1e-6 * driver.Re);
      EXPECT_GT(magnitude(solveBox(circuit, f * 1.01, 1).Z), driver.Re * (1 + 1e-5));
      EXPECT_GT(magnitude(solveBox(circuit, f * 0.99, 1).Z), driver.Re * (1 + 1e-5));
    }
  }
  // The vented box rings at its tuning when cut as it is simulated; the sealed box not at all.
  BoxDesign vented;
  vented.kind = BoxKind::vented, vented.VB = 0.06, vented.FP1 = 33, vented.D = 0.05,
  vented.A = kPi * 0.0025 / 4;
  vented.cutEnds = vented.ends = kRealEnds;
  EXPECT_NEAR(*builtTunings(boxCircuitOf(driver, vented, kAir)).F1, 33, 1e-9);
  BoxDesign sealed = vented;
  sealed.kind = BoxKind::sealed;
  EXPECT_FALSE(builtTunings(boxCircuitOf(driver, sealed, kAir)).F1);
}

TEST(Box, PortsThatCannotBeCutAreNamed) {
  BoxDesign box = readmeBox(kRealEnds);
  EXPECT_FALSE(boxDesignProblem(box, kAir));
  const struct {
    const char* name;
    void (*change)(BoxDesign&);
    const char* words;
  } cases[] = {
      {"share 1", [](BoxDesign& b) { b.share = 1; }, "share"},
      {"no VB", [](BoxDesign& b) { b.VB = 0; }, "VB"},
      {"port 3 tuned too high", [](BoxDesign& b) { b.FP3 = 400; },
       "port 3's length is not positive"},
      {"port 1 too long", [](BoxDesign& b) { b.FP1 = 5; },
       "port 1's air takes more than a quarter"},
      {"no tuning", [](BoxDesign& b) { b.FP2 = 0; }, "port 2's tuning"},
  };
  for (const auto& c : cases) {
    BoxDesign changed = box;
    c.change(changed);
    const auto problem = boxDesignProblem(changed, kAir);
    ASSERT_TRUE(problem) << c.name;
    EXPECT_NE(problem->find(c.words), std::string::npos) << c.name << ": " << *problem;
  }
}

// --- The high-pass -----------------------------------------------------------

TEST(Highpass, ButterworthCornerSlopeAndPhase) {
  for (int order = 1; order <= kMostHighpassOrder; ++order) {
    SCOPED_TRACE(order);
    const Highpass filter{30, order};
    EXPECT_NEAR(norm(highpassGain(filter, 30)), 0.5, 1e-12);
    // maximally flat: nothing above 1 anywhere
    for (double f = 3; f < 3000; f *= 1.05) EXPECT_LE(norm(highpassGain(filter, f)), 1 + 1e-12);
    // n x 6 dB an octave far below, 1 far above
    EXPECT_NEAR(magnitude(highpassGain(filter, 0.03)), std::pow(1e-3, order),
                1e-6 * std::pow(1e-3, order));
    EXPECT_NEAR(magnitude(highpassGain(filter, 30000)), 1, 1e-5);
    // the phase at the corner: n x 45 degrees
    const Complex h = highpassGain(filter, 30);
    const double degrees = std::atan2(h.im, h.re) * 180 / kPi;
    EXPECT_NEAR(std::remainder(degrees - 45.0 * order, 360), 0, 1e-9);
    // so far below the corner that the prototype overflows, and at 0 Hz: a
    // gain that vanishes, never NaN
    for (const double F : {1e160, 1e200, 1e308}) {
      const Complex far = highpassGain({F, order}, 10);
      EXPECT_TRUE(std::isfinite(far.re) && std::isfinite(far.im)) << F;
      EXPECT_LE(magnitude(far), 1e-150) << F;
    }
    EXPECT_EQ(norm(highpassGain(filter, 0)), 0);
  }
  EXPECT_EQ(norm(highpassGain({}, 10)), 1);
}

TEST(Highpass, TheDriveIsFilteredInEveryRow) {
  BoxCircuit plain = boxCircuitOf(tenInch(), readmeBox(kRealEnds), kAir);
  BoxCircuit filtered = boxCircuitOf(tenInch(), readmeBox(kRealEnds), kAir, {20, 4});
  for (const double f : {10.0, 20.0, 45.0, 300.0}) {
    const Row a = boxRowAt(plain, f, 2.83), b = boxRowAt(filtered, f, 2.83);
    const double gain = magnitude(highpassGain({20, 4}, f));
    EXPECT_NEAR(b.SPL - a.SPL, 20 * std::log10(gain), 1e-9);
    EXPECT_NEAR(b.X / a.X, gain, 1e-9);
    EXPECT_NEAR(b.VP2 / a.VP2, gain, 1e-9);
    EXPECT_NEAR(b.Z, a.Z, 1e-9 * a.Z);  // the load is the driver's, not the filter's
  }
  // the filter's delay adds to the box's
  EXPECT_GT(boxRowAt(filtered, 25, 2.83).GD, boxRowAt(plain, 25, 2.83).GD + 5);
}

// --- The figures --------------------------------------------------------------

// The sealed box without losses or Le is L0 times a second-order high-pass
// at fc = Fs sqrt(1 + Vas / VB) with Q = Qts sqrt(1 + Vas / VB): its corners
// come from (1 - g) y^2 + (2 g - g / Q^2) y - g = 0, y = (f / fc)^2, g the
// drop as a power ratio, and its peak is Q / sqrt(1 - 1 / (4 Q^2)) at
// y = 1 / (1 - 1 / (2 Q^2)).
TEST(Figures, TheSealedBoxIsASecondOrderHighpass) {
  for (const double Q : {0.5, 0.7071, 1.0, 1.4}) {
    SCOPED_TRACE(Q);
    Driver driver = tenInch();
    driver.Le = 0;
    const double alpha = (Q / driver.Qts()) * (Q / driver.Qts()) - 1;
    BoxDesign box;
    box.kind = BoxKind::sealed;
    box.VB = driver.Vas / alpha;
    box.Ql = kLossless;
    const BoxCircuit circuit = boxCircuitOf(driver, box, kAir);
    const double fc = driver.Fs * std::sqrt(1 + alpha);
    const auto corner = [&](double drop) {
      const double g = std::pow(10, -drop / 10);
      const double a = 1 - g, b = 2 * g - g / (Q * Q), c = -g;
      return fc * std::sqrt((-b + std::sqrt(b * b - 4 * a * c)) / (2 * a));
    };
    const Figures g = figuresOf(circuit, {5, 2000}, 2.83);
    ASSERT_EQ(g.F3.side, CornerSide::inRange);
    EXPECT_NEAR(*g.F3.f, corner(3), 1e-5 * fc);
    EXPECT_NEAR(*g.F6.f, corner(6), 1e-5 * fc);
    EXPECT_NEAR(*g.F6_LOW, corner(6), 1e-5 * fc);
    EXPECT_FALSE(g.DIP);
    EXPECT_FALSE(g.F1_BUILT);
    if (Q > 0.7072) {
      EXPECT_NEAR(g.PEAK, 20 * std::log10(Q / std::sqrt(1 - 1 / (4 * Q * Q))), 1e-6);
      EXPECT_NEAR(g.PEAK_F, fc / std::sqrt(1 - 1 / (2 * Q * Q)), 1e-3 * fc);
      // one peak and no dip: the ripple is the peak against the range's top
      const double top = 20 * std::log10(magnitude(solveBox(circuit, 2000, 2.83).p) / 20e-6) - g.L0;
      EXPECT_NEAR(*g.RIPPLE, g.PEAK - top, 1e-6);
    } else {
      // the level approaches L0 from below: the highest is the range's top
      const double y = (2000 / fc) * (2000 / fc);
      EXPECT_NEAR(g.PEAK, 10 * std::log10(y * y / ((1 - y) * (1 - y) + y / (Q * Q))), 1e-9);
      EXPECT_EQ(g.PEAK_F, 2000);
    }
  }
}

TEST(Figures, TheReadmeBoxSaysItsNotchAndAnHonestCorner) {
  const BoxCircuit circuit = boxCircuitOf(tenInch(), readmeBox(sameEnds(1)), kAir);
  const Figures g = figuresOf(circuit, {10, 500}, 2.83);
  ASSERT_TRUE(g.DIP && g.F3.f && g.F6_LOW);
  // the notch where the chambers' outputs cancel, just above sqrt 5 FV
  EXPECT_LT(*g.DIP, -6);
  EXPECT_NEAR(*g.DIP_F, std::sqrt(5.0) * 40 / 1.126, 0.02 * 40);
  // F3 from above lies above the notch; the lowest -6 dB point far below it
  EXPECT_GT(*g.F3.f, *g.DIP_F);
  EXPECT_GT(*g.F6.f, *g.DIP_F);
  EXPECT_LT(*g.F6_LOW, 45);
  // the cone's peak is the range's lowest point, where a high-pass helps
  EXPECT_EQ(g.XPEAK_F, 10);
  const Figures filtered =
      figuresOf(boxCircuitOf(tenInch(), readmeBox(sameEnds(1)), kAir, {20, 2}), {10, 500}, 2.83);
  EXPECT_GT(*filtered.VMAX_X, *g.VMAX_X * 1.5);
  EXPECT_GT(filtered.XPEAK_F, 10);
}

TEST(Figures, EveryExtremeAndCornerHoldsAgainstAFineScan) {
  const struct {
    const char* name;
    BoxDesign box;
    Highpass filter;
  } cases[] = {
      {"the README's box, cut with 1 D", readmeBox(sameEnds(1)), {}},
      {"the README's box as built", readmeBox(kRealEnds), {15, 2}},
      {"a free box",
       [] {
         BoxDesign b = readmeBox(kRealEnds);
         b.VB = 0.066, b.share = 0.85, b.FP1 = 39.9, b.FP2 = 19.0, b.FP3 = 68.4, b.Fr = 0;
         b.D = 0.07, b.A = kPi * 0.0049 / 4;
         return b;
       }(),
       {12, 3}},
      {"with fibre fill",
       [] {
         BoxDesign b = readmeBox(kRealEnds);
         b.Qa = 3;
         return b;
       }(),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BoxCircuit circuit = boxCircuitOf(tenInch(), c.box, kAir, c.filter);
    const Figures g = figuresOf(circuit, {10, 500}, 2.83);
    const FineScan s = fineScan(circuit, 10, 500, 2.83, 1000);
    double lowest = 1e9, highest = -1e9, x = 0, speed = 0;
    for (std::size_t k = 0; k < s.f.size(); ++k) {
      if (g.DIP && s.f[k] > *g.F6_LOW) lowest = std::min(lowest, s.level[k]);
      highest = std::max(highest, s.level[k]);
      x = std::max(x, s.x[k]);
      speed = std::max(speed, s.speed[k]);
    }
    // the refined extremes lie beyond every point of the fine scan, by little
    EXPECT_GE(g.PEAK, highest - 1e-9);
    EXPECT_LT(g.PEAK, highest + 1e-4);
    EXPECT_GE(g.XPEAK, x - 1e-9);
    EXPECT_LT(g.XPEAK, x * (1 + 1e-5));
    EXPECT_GE(g.VPPEAK, speed - 1e-9);
    EXPECT_LT(g.VPPEAK, speed * (1 + 1e-5));
    if (g.DIP && *g.DIP < lowest + 0.5) {  // the deepest dip is the deepest point above F6_LOW
      EXPECT_LE(*g.DIP, lowest + 1e-9);
      EXPECT_GT(*g.DIP, lowest - 1e-3);
    }
    // the corners are where the level is 3 and 6 dB down, and above F3 it never is
    ASSERT_TRUE(g.F3.f);
    const double L0 = referenceLevel(circuit, 2.83);
    const auto level = [&](double f) { return boxRowAt(circuit, f, 2.83).SPL - L0; };
    EXPECT_NEAR(level(*g.F3.f), -3, 1e-4);
    EXPECT_NEAR(level(*g.F6.f), -6, 1e-4);
    for (std::size_t k = 0; k < s.f.size(); ++k)
      if (s.f[k] > *g.F3.f * (1 + 1e-6)) {
        ASSERT_GT(s.level[k], -3) << s.f[k];
      }
    // at the drive limits, the cone reaches Xmax and the port 5 % of c, no more
    const double vx = *g.VMAX_X, vp = *g.VMAX_VP;
    EXPECT_NEAR(boxRowAt(circuit, *g.VMAX_X_F, vx).X, 6, 1e-9);
    const Row fastest = boxRowAt(circuit, g.VPPEAK_F, vp);
    EXPECT_NEAR(std::max({fastest.VP1, fastest.VP2, fastest.VP3}), 0.05 * kAir.c, 1e-9);
    EXPECT_NEAR(*g.DMIN_VP, c.box.D * std::sqrt(g.VPPEAK / (0.05 * kAir.c)), 1e-12);
  }
}

TEST(Figures, FibreFillFillsTheNotch) {
  BoxDesign box = readmeBox(sameEnds(1));
  double previous = -1e9;
  for (const double Qa : {kLossless, 20.0, 5.0, 2.0}) {
    box.Qa = Qa;
    const Figures g = figuresOf(boxCircuitOf(tenInch(), box, kAir), {10, 500}, 2.83);
    ASSERT_TRUE(g.DIP) << Qa;
    EXPECT_GT(*g.DIP, previous) << Qa;
    previous = *g.DIP;
  }
}

TEST(Figures, ACornerOutsideTheRangeSaysOnWhichSide) {
  const BoxCircuit circuit = boxCircuitOf(tenInch(), readmeBox(sameEnds(1)), kAir);
  const Figures within = figuresOf(circuit, {10, 500}, 2.83);
  const Figures below = figuresOf(circuit, {10, 30}, 2.83);  // the range ends under every corner
  EXPECT_EQ(below.F3.side, CornerSide::aboveRange);
  EXPECT_FALSE(below.F3.f);
  EXPECT_FALSE(below.RIPPLE);
  const Figures above = figuresOf(circuit, {*within.F3.f * 1.1, 500}, 2.83);
  EXPECT_EQ(above.F3.side, CornerSide::belowRange);
  EXPECT_TRUE(above.RIPPLE);
}

TEST(Figures, TheHighestDriveAtEachFrequencyNamesItsLimit) {
  const BoxCircuit circuit = boxCircuitOf(tenInch(), readmeBox(kRealEnds), kAir, {15, 2});
  bool seen[6] = {};
  for (double f = 10; f <= 500; f *= 1.1) {
    SCOPED_TRACE(f);
    const LimitRow limit = limitAt(circuit, f, 2.83, 100.0);
    ASSERT_TRUE(limit.VMAX && limit.MAXSPL);
    seen[static_cast<int>(limit.LIMIT)] = true;
    const State s = solveBox(circuit, f, *limit.VMAX);
    const double x = kSqrt2 * magnitude(s.u) / s.w, heat = norm(s.i) * 5.6;
    const double speeds[] = {kSqrt2 * magnitude(s.U1) / circuit.A,
                             kSqrt2 * magnitude(s.U2) / circuit.A,
                             kSqrt2 * magnitude(s.U3) / circuit.A};
    const double limitSpeed = 0.05 * kAir.c;
    // every limit kept, the one named reached
    EXPECT_LE(x, 0.006 * (1 + 1e-12));
    EXPECT_LE(heat, 100 * (1 + 1e-12));
    for (const double v : speeds) EXPECT_LE(v, limitSpeed * (1 + 1e-12));
    switch (limit.LIMIT) {
      case Limit::x: EXPECT_NEAR(x, 0.006, 1e-12); break;
      case Limit::power: EXPECT_NEAR(heat, 100, 1e-9); break;
      case Limit::port1: EXPECT_NEAR(speeds[0], limitSpeed, 1e-9); break;
      case Limit::port2: EXPECT_NEAR(speeds[1], limitSpeed, 1e-9); break;
      case Limit::port3: EXPECT_NEAR(speeds[2], limitSpeed, 1e-9); break;
      case Limit::none: ADD_FAILURE(); break;
    }
    EXPECT_NEAR(*limit.MAXSPL, 20 * std::log10(magnitude(s.p) / 20e-6), 1e-9);
  }
  EXPECT_TRUE(seen[static_cast<int>(Limit::x)]);
  EXPECT_TRUE(seen[static_cast<int>(Limit::power)]);
  // a sealed box without Xmax or pe has no limit at all
  Driver driver = tenInch();
  driver.Xmax.reset();
  BoxDesign sealed;
  sealed.kind = BoxKind::sealed, sealed.VB = 0.05;
  EXPECT_FALSE(limitAt(boxCircuitOf(driver, sealed, kAir), 50, 2.83).MAXSPL);
  EXPECT_STREQ(limitName(Limit::port2), "port2");
}

}  // namespace
}  // namespace dualreflex::acoustics

namespace dualreflex::acoustics {
namespace {

// Datasheets are rounded: Qts 0.38 with Qes 0.42 and Qms 4.5 (they give
// 0.3841) is a warning, not an error; past 5 % it stays an error.
TEST(Datasheet, ARoundedQtsIsAWarningUpToFivePercent) {
  const struct {
    double Qts;
    bool error;
    bool warning;
  } cases[] = {
      {0.3841, false, false},        {0.38, false, true},          {0.3841 * 1.049, false, true},
      {0.3841 * 0.951, false, true}, {0.3841 * 1.06, true, false}, {0.3841 * 0.94, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Qts);
    Datasheet sheet;
    sheet.Fs = 38, sheet.Qes = 0.42, sheet.Qms = 4.5, sheet.Qts = c.Qts, sheet.Vas = 0.095,
    sheet.Re = 5.6;
    sheet.Sd = 214e-4;
    const auto made = completeDatasheetLeniently(sheet);
    if (c.error) {
      ASSERT_TRUE(std::holds_alternative<DatasheetError>(made));
      EXPECT_EQ(std::get<DatasheetError>(made).parameter, "Qts");
      EXPECT_NE(std::get<DatasheetError>(made).problem.find("0.3841"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<CompletedDatasheet>(made));
    const CompletedDatasheet& done = std::get<CompletedDatasheet>(made);
    EXPECT_EQ(done.driver.Qes, 0.42);
    EXPECT_EQ(done.driver.Qms, 4.5);
    EXPECT_EQ(done.impliedQts.has_value(), c.warning);
    if (done.impliedQts) {
      EXPECT_NEAR(*done.impliedQts, 1 / (1 / 0.42 + 1 / 4.5), 1e-15);
    }
  }
  // the other problems stay what they were
  Datasheet missing;
  missing.Fs = 38, missing.Qes = 0.42, missing.Qms = 4.5, missing.Qts = 0.38, missing.Re = 5.6,
  missing.Sd = 0.02;
  const auto made = completeDatasheetLeniently(missing);
  ASSERT_TRUE(std::holds_alternative<DatasheetError>(made));
  EXPECT_EQ(std::get<DatasheetError>(made).parameter, "Vas");
  missing.Vas = 0.05;
  missing.Qts.reset();
  EXPECT_TRUE(std::holds_alternative<CompletedDatasheet>(completeDatasheetLeniently(missing)));
}

}  // namespace
}  // namespace dualreflex::acoustics
