// The acoustics room against physics: resonances, limits and conservation
// laws worked out by hand from the circuit, never the code's own numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "acoustics/model.h"
#include "acoustics/response.h"
#include "acoustics/si_units.h"

namespace dualreflex::acoustics {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInfinite = kLossless;

// --- Air -----------------------------------------------------------------------

TEST(Air, FromTheTemperatureAndBackFromTheSpeed) {
  const Air freezing = airAtTemperature(0);
  EXPECT_DOUBLE_EQ(freezing.c, 331.3);
  EXPECT_NEAR(freezing.rho, 1.2922, 1e-4);  // dry air at 0 degrees, 1 atm
  EXPECT_NEAR(airAtTemperature(20).c, 343.2, 0.05);
  EXPECT_NEAR(airAtTemperature(20).rho, 1.2041, 1e-4);
  // The speeds that the two vent constants imply, near 20.7 degrees.
  for (const double c : {340.047, 340.09, 331.3, 350.0}) {
    const Air air = airAtSpeed(c);
    EXPECT_EQ(air.c, c);
    EXPECT_NEAR(airAtTemperature(air.T).c, c, 1e-12 * c);
    EXPECT_EQ(airAtTemperature(air.T).rho, air.rho);
  }
}

// --- The datasheet ---------------------------------------------------------------

Datasheet woofer() {
  Datasheet d;
  d.Fs = 30, d.Qes = 0.4, d.Qms = 4, d.Vas = 0.06, d.Re = 6, d.Le = 0.5e-3, d.Sd = 0.022,
  d.Xmax = 6e-3;
  return d;
}

struct SheetCase {
  const char* name;
  void (*change)(Datasheet&);
  const char* parameter;  // empty: a driver comes out
  double Qes, Qms;        // then these
};

const SheetCase kSheetCases[] = {
    {"as given", [](Datasheet&) {}, "", 0.4, 4},
    {"Qts with Qes", [](Datasheet& d) { d.Qts = 4.0 / 11, d.Qms.reset(); }, "", 0.4, 4},
    {"Qts with Qms", [](Datasheet& d) { d.Qts = 4.0 / 11, d.Qes.reset(); }, "", 0.4, 4},
    {"all three within 1 %", [](Datasheet& d) { d.Qts = 4.0 / 11 * 1.009; }, "", 0.4, 4},
    {"all three 2 % apart", [](Datasheet& d) { d.Qts = 4.0 / 11 * 1.02; }, "Qts", 0, 0},
    {"all three 2 % apart below", [](Datasheet& d) { d.Qts = 4.0 / 11 * 0.98; }, "Qts", 0, 0},
    {"Qts alone", [](Datasheet& d) { d.Qts = 0.36, d.Qes.reset(), d.Qms.reset(); }, "Qes", 0, 0},
    {"Qes alone", [](Datasheet& d) { d.Qms.reset(); }, "Qms", 0, 0},
    {"no Q at all", [](Datasheet& d) { d.Qes.reset(), d.Qms.reset(); }, "Qes", 0, 0},
    {"Qes below Qts", [](Datasheet& d) { d.Qts = 0.5, d.Qms.reset(); }, "Qes", 0, 0},
    {"Qms equal to Qts", [](Datasheet& d) { d.Qts = 4, d.Qes.reset(); }, "Qms", 0, 0},
    {"no Fs", [](Datasheet& d) { d.Fs.reset(); }, "Fs", 0, 0},
    {"Fs zero", [](Datasheet& d) { d.Fs = 0; }, "Fs", 0, 0},
    {"Vas negative", [](Datasheet& d) { d.Vas = -0.06; }, "Vas", 0, 0},
    {"no Vas", [](Datasheet& d) { d.Vas.reset(); }, "Vas", 0, 0},
    {"no Re", [](Datasheet& d) { d.Re.reset(); }, "Re", 0, 0},
    {"Re not a number", [](Datasheet& d) { d.Re = NAN; }, "Re", 0, 0},
    {"no Sd", [](Datasheet& d) { d.Sd.reset(); }, "Sd", 0, 0},
    {"Sd infinite", [](Datasheet& d) { d.Sd = INFINITY; }, "Sd", 0, 0},
    {"Qms zero", [](Datasheet& d) { d.Qms = 0; }, "Qms", 0, 0},
    {"Qts negative", [](Datasheet& d) { d.Qts = -1; }, "Qts", 0, 0},
    {"Le negative", [](Datasheet& d) { d.Le = -1e-3; }, "Le", 0, 0},
    {"Le zero", [](Datasheet& d) { d.Le = 0; }, "", 0.4, 4},
    {"no Le", [](Datasheet& d) { d.Le.reset(); }, "", 0.4, 4},
    {"Xmax zero", [](Datasheet& d) { d.Xmax = 0; }, "Xmax", 0, 0},
    {"no Xmax", [](Datasheet& d) { d.Xmax.reset(); }, "", 0.4, 4},
};

TEST(Datasheet, CompletesTheQsAndNamesWhatIsWrong) {
  for (const SheetCase& c : kSheetCases) {
    SCOPED_TRACE(c.name);
    Datasheet sheet = woofer();
    c.change(sheet);
    const auto made = completeDatasheet(sheet);
    if (*c.parameter) {
      ASSERT_TRUE(std::holds_alternative<DatasheetError>(made));
      EXPECT_EQ(std::get<DatasheetError>(made).parameter, c.parameter);
      EXPECT_FALSE(std::get<DatasheetError>(made).problem.empty());
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<Driver>(made)) << std::get<DatasheetError>(made).problem;
    const Driver& d = std::get<Driver>(made);
    EXPECT_NEAR(d.Qes, c.Qes, 1e-12);
    EXPECT_NEAR(d.Qms, c.Qms, 1e-12);
    EXPECT_EQ(d.Fs, 30);
    EXPECT_EQ(d.Le, sheet.Le.value_or(0));
    EXPECT_EQ(d.Xmax, sheet.Xmax);
  }
}

// --- The grid ------------------------------------------------------------------

TEST(Grid, OctavesAreExactAndTheTopIsIncludedWhenOnTheGrid) {
  const struct {
    Grid grid;
    std::size_t count;  // 1 + floor(N log2(high / low))
    double last;
  } cases[] = {
      {{10, 500, 24}, 136, 10 * std::exp2(135.0 / 24)},
      {{10, 320, 24}, 121, 320},
      {{10, 80, 1}, 4, 80},
      {{10, 79.99, 1}, 3, 40},
      {{20, 20, 3}, 1, 20},
      {{25, 100, 12}, 25, 100},
      {{100, 10, 24}, 0, 0},
      {{10, 500, 0}, 0, 0},
      {{0, 500, 24}, 0, 0},
      // The top of double's range: the grid ends where the next point overflows.
      {{1e308, std::numeric_limits<double>::max(), 24}, 21, 1e308 * std::exp2(20.0 / 24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.grid.low) + ":" + std::to_string(c.grid.high) + "/" +
                 std::to_string(c.grid.perOctave));
    const std::vector<double> f = gridFrequencies(c.grid);
    ASSERT_EQ(f.size(), c.count);
    if (f.empty()) continue;
    EXPECT_NEAR(f.back(), c.last, 1e-12 * c.last);
    for (std::size_t k = 0; k < f.size(); ++k) {
      const double expected = c.grid.low * std::exp2(static_cast<double>(k) / c.grid.perOctave);
      EXPECT_NEAR(f[k], expected, 1e-14 * expected);
      if (k % c.grid.perOctave == 0) {
        EXPECT_EQ(f[k], std::ldexp(c.grid.low, static_cast<int>(k) / c.grid.perOctave));
      }
    }
  }
}

// --- The box --------------------------------------------------------------------

Driver driverOf(Datasheet sheet) { return std::get<Driver>(completeDatasheet(sheet)); }

// The design's box: V1 = VB / 1.5, V2 = VB / 3, FV = F1 / 1.126 and the
// vent length LVD = A c^2 / (4 pi^2 FV^2 V1) - K D, in SI.
Box designedBox(double VB, double F1, double D, double c, double V2share = 0.5) {
  const double V1 = VB / 1.5;
  const double A = 3.1416 * D * D / 4;
  const double FV = F1 / 1.126;
  const double LVD = A * c * c / (4 * kPi * kPi * FV * FV * V1) - D;
  return Box{V1, V1 * V2share, A, LVD, D, 1, F1, 10, 100};
}

Box lossless(Box box) {
  box.Ql = kInfinite;
  box.Qp = kInfinite;
  return box;
}

TEST(Box, NamesWhatCannotBeSimulated) {
  const Box good = designedBox(0.06, 40, 0.05, 340.047);
  EXPECT_FALSE(boxProblem(good));
  EXPECT_FALSE(boxProblem(lossless(good)));
  const struct {
    void (*change)(Box&);
    const char* starts;
  } cases[] = {
      {[](Box& b) { b.LVD = 0; }, "LVD"}, {[](Box& b) { b.LVD = -0.01; }, "LVD"},
      {[](Box& b) { b.V1 = 0; }, "V1"},   {[](Box& b) { b.V2 = -1; }, "V2"},
      {[](Box& b) { b.A = NAN; }, "A"},   {[](Box& b) { b.D = 0; }, "D"},
      {[](Box& b) { b.F1 = 0; }, "F1"},   {[](Box& b) { b.K = -1; }, "K"},
      {[](Box& b) { b.Ql = 0; }, "Ql"},   {[](Box& b) { b.Qp = -5; }, "Qp"},
  };
  for (const auto& c : cases) {
    Box box = good;
    c.change(box);
    const auto problem = boxProblem(box);
    ASSERT_TRUE(problem) << c.starts;
    EXPECT_EQ(problem->rfind(c.starts, 0), 0u) << *problem;
  }
}

TEST(Circuit, TheDriversElementsGiveBackItsDatasheet) {
  const Driver d = driverOf(woofer());
  const Air air = airAtTemperature(20);
  const Box box = designedBox(0.06, 40, 0.05, air.c);
  const Circuit e = circuitOf(d, box, air);
  const double ws = 2 * kPi * d.Fs;
  EXPECT_NEAR(1 / (2 * kPi * std::sqrt(e.Mms * e.Cms)), d.Fs, 1e-12 * d.Fs);
  EXPECT_NEAR(ws * e.Mms / e.Rms, d.Qms, 1e-12 * d.Qms);
  EXPECT_NEAR(ws * e.Mms * e.Re / (e.Bl * e.Bl), d.Qes, 1e-12 * d.Qes);
  EXPECT_NEAR(air.rho * air.c * air.c * e.Sd * e.Sd * e.Cms, d.Vas, 1e-12 * d.Vas);
  // One port on V1 alone tunes to FV = F1 / 1.126: w^2 = 1 / (M C1).
  EXPECT_NEAR(1 / (2 * kPi * std::sqrt(e.M * e.C1)), 40 / 1.126, 1e-9);
  EXPECT_NEAR(e.C1, 2 * e.C2, 1e-12 * e.C1);
  EXPECT_NEAR(e.G1, 2 * kPi * 40 * e.C1 / 10, 1e-12 * e.G1);
  EXPECT_NEAR(e.Rp, 2 * kPi * 40 * e.M / 100, 1e-12 * e.Rp);
}

// The chambers' compliances and the ports' mass, from the box itself.
struct Acoustic {
  double C1, C2, M;
};
Acoustic acousticOf(const Box& box, const Air& air) {
  const double rc2 = air.rho * air.c * air.c;
  return {box.V1 / rc2, box.V2 / rc2, air.rho * (box.LVD + box.K * box.D) / box.A};
}

// With the cone held still, the chambers and three ports ring where the
// nodal equations (Y1 + 2/Zp)(Y2 + 2/Zp) = 1/Zp^2 hold: with Y = jw C,
// Zp = jw M and x = w^2 M, C1 C2 x^2 - 2 (C1 + C2) x + 3 = 0. There the box
// is an open circuit behind the cone, the motional impedance vanishes and
// the lossless box with Le = 0 shows Re exactly: the impedance's minima.
struct BoxCase {
  const char* name;
  Box box;
};

std::vector<BoxCase> boxCases() {
  return {{"the design, 60 L at 40 Hz", designedBox(0.06, 40, 0.05, 340.047)},
          {"the design, 20 L at 55 Hz, 3 cm", designedBox(0.02, 55, 0.03, 343.2)},
          {"V2 = V1", designedBox(0.09, 35, 0.07, 340.09, 1.0)},
          {"V2 = V1 / 4", designedBox(0.09, 35, 0.07, 340.09, 0.25)}};
}

double frequencyOf(double x, double M) { return std::sqrt(x / M) / (2 * kPi); }

TEST(Physics, TheLosslessBoxShowsReAtTheTwoPortResonances) {
  Datasheet sheet = woofer();
  sheet.Le = 0;
  const Driver driver = driverOf(sheet);
  for (const BoxCase& c : boxCases()) {
    SCOPED_TRACE(c.name);
    const Air air = airAtSpeed(340.047);
    const Box box = lossless(c.box);
    const Acoustic a = acousticOf(box, air);
    const double b = 2 * (a.C1 + a.C2), root = std::sqrt(b * b - 12 * a.C1 * a.C2);
    const Circuit circuit = circuitOf(driver, box, air);
    for (const double x : {(b - root) / (2 * a.C1 * a.C2), (b + root) / (2 * a.C1 * a.C2)}) {
      const double f = frequencyOf(x, a.M);
      const Row at = rowAt(circuit, f, 2.83);
      EXPECT_NEAR(at.Z, driver.Re, 1e-7 * driver.Re) << f;
      EXPECT_NEAR(at.ZPHASE, 0, 1e-5) << f;
      EXPECT_GT(rowAt(circuit, f * 0.99, 2.83).Z, at.Z + 1e-4);
      EXPECT_GT(rowAt(circuit, f * 1.01, 2.83).Z, at.Z + 1e-4);
    }
  }
}

TEST(Physics, TheDesignsLowerResonanceIsF1AndTheUpperF2) {
  // With V1 = 2 V2 the roots are x M... w^2 M C1 = 3 -+ sqrt 3, and one port
  // on V1 tunes to FV = F1 / 1.126: the box rings at F1 sqrt(3 -+ sqrt 3) /
  // 1.126, within 0.003 % of F1 and of F2 = 1.93 F1.
  Datasheet sheet = woofer();
  sheet.Le = 0;
  const Air air = airAtSpeed(340.047);
  const Box box = lossless(designedBox(0.06, 40, 0.05, air.c));
  const Circuit circuit = circuitOf(driverOf(sheet), box, air);
  const double lower = 40 * std::sqrt(3 - std::sqrt(3.0)) / 1.126;
  const double upper = 40 * std::sqrt(3 + std::sqrt(3.0)) / 1.126;
  EXPECT_NEAR(lower, 40, 0.003e-2 * 40);
  EXPECT_NEAR(upper, 40 * 1.93, 0.001 * 40 * 1.93);
  for (const double f : {lower, upper}) EXPECT_NEAR(rowAt(circuit, f, 2.83).Z, 6, 1e-6) << f;
}

// The radiated air is -(Y1 p1 + Y2 p2): with no losses it vanishes where
// C1 p1 = -C2 p2, that is p2 / p1 = 1 / (2 - w^2 M C2) = -C1 / C2, at
// w^2 M = (2 C1 + C2) / (C1 C2): the ports cancel the cone there.
TEST(Physics, TheLosslessBoxIsSilentWhereThePortsCancelTheCone) {
  const Driver driver = driverOf(woofer());
  for (const BoxCase& c : boxCases()) {
    SCOPED_TRACE(c.name);
    const Air air = airAtTemperature(20);
    const Box box = lossless(c.box);
    const Acoustic a = acousticOf(box, air);
    const double f = frequencyOf((2 * a.C1 + a.C2) / (a.C1 * a.C2), a.M);
    const Circuit circuit = circuitOf(driver, box, air);
    const double L0 = referenceLevel(circuit, 2.83);
    EXPECT_LT(rowAt(circuit, f, 2.83).SPL, L0 - 150) << f;
    EXPECT_GT(rowAt(circuit, f * 0.97, 2.83).SPL, L0 - 40) << f;
    EXPECT_GT(rowAt(circuit, f * 1.03, 2.83).SPL, L0 - 40) << f;
  }
}

// Ports so long that they carry nothing leave the cone on V1 alone: the
// closed box, fc = Fs sqrt(1 + Vas / V1), Qtc = Qts sqrt(1 + Vas / V1). With
// Le = 0 the pressure is L0 times the second-order high-pass
// s^2 / (s^2 + s wc / Qtc + wc^2), so the level at fc is L0 + 20 log10 Qtc,
// and the impedance peaks at fc with Re (1 + Qms / Qes) and zero angle.
struct ClosedCase {
  double Fs, Qes, Qms, Vas, V1;
};
const ClosedCase kClosedCases[] = {
    {30, 0.4, 4, 0.06, 0.04},
    {45, 0.35, 6, 0.02, 0.01},
    {22, 0.5, 3, 0.15, 0.2},
    {30, 0.4, 4, 0.06, 1e6},  // free air: fc = Fs
};

Box closedBox(double V1) {
  Box box{V1, V1 / 2, 0.002, 1e9, 0.05, 1, 40, kInfinite, kInfinite};
  return box;
}

Driver closedDriver(const ClosedCase& c) {
  Datasheet sheet = woofer();
  sheet.Fs = c.Fs, sheet.Qes = c.Qes, sheet.Qms = c.Qms, sheet.Vas = c.Vas, sheet.Le = 0;
  return driverOf(sheet);
}

TEST(Physics, LongPortsLeaveTheClosedBox) {
  for (const ClosedCase& c : kClosedCases) {
    SCOPED_TRACE(c.V1);
    const Driver driver = closedDriver(c);
    const Circuit circuit = circuitOf(driver, closedBox(c.V1), airAtTemperature(20));
    const double fc = c.Fs * std::sqrt(1 + c.Vas / c.V1);
    const double Qtc = driver.Qts() * std::sqrt(1 + c.Vas / c.V1);
    const Row at = rowAt(circuit, fc, 2.83);
    EXPECT_NEAR(at.Z, driver.Re * (1 + c.Qms / c.Qes), 1e-6 * at.Z);
    EXPECT_NEAR(at.ZPHASE, 0, 1e-4);
    EXPECT_GT(rowAt(circuit, fc * 0.999, 2.83).ZPHASE, 0);  // inductive below
    EXPECT_LT(rowAt(circuit, fc * 1.001, 2.83).ZPHASE, 0);  // capacitive above
    EXPECT_NEAR(at.SPL - referenceLevel(circuit, 2.83), 20 * std::log10(Qtc), 1e-4);
    for (const double x : {0.25, 0.5, 2.0, 4.0}) {
      const double expected =
          10 * std::log10(std::pow(x, 4) / (std::pow(1 - x * x, 2) + x * x / (Qtc * Qtc)));
      EXPECT_NEAR(rowAt(circuit, x * fc, 2.83).SPL - referenceLevel(circuit, 2.83), expected, 1e-4)
          << x;
    }
  }
}

// Far above every resonance the cone is mass-controlled: u = Bl V / (jw Re
// Mms), p = rho Sd Bl V / (2 pi Re Mms), real and flat.
TEST(Physics, HighFrequenciesApproachTheMassControlledLevel) {
  Datasheet sheet = woofer();
  sheet.Le = 0;
  const Driver driver = driverOf(sheet);
  for (const BoxCase& c : boxCases()) {
    for (const Box& box : {c.box, lossless(c.box)}) {
      SCOPED_TRACE(c.name);
      const Air air = airAtTemperature(20);
      const Circuit circuit = circuitOf(driver, box, air);
      const double p =
          air.rho * driver.Sd * circuit.Bl * 2.83 / (2 * kPi * driver.Re * circuit.Mms);
      const double L0 = 20 * std::log10(p / 20e-6);
      EXPECT_NEAR(referenceLevel(circuit, 2.83), L0, 1e-9);
      const Row far = rowAt(circuit, 1e5, 2.83);
      EXPECT_NEAR(far.SPL, L0, 1e-3);
      EXPECT_NEAR(far.PHASE, 0, 0.1);
    }
  }
}

// Well below every resonance, with no losses: the ports pass the cone's air
// (p1 = -Sd u Zb, Zb = jw M / 1.5 with both chambers' air and the ports
// short), so Ut = -jw (C1 p1 + C2 p2) goes as w^2 u, u as w (the suspension
// holds the cone) and p as w^4: 24 dB an octave. The leaks' lost air leaves
// Ut = -(G1 p1 + G2 p2) below F1 / Ql, as w u: p as w^3, 18 dB; and far
// below F1 / Qp the ports' resistance holds p1 as Sd u Rp / 1.5: p as w^2,
// 12 dB. Always the cone stands at its static excursion sqrt 2 Bl V Cms / Re,
// and p2 = p1 / 2 sends two thirds of the cone's air out through port 1 and
// one third through ports 2 and 3 in series.
TEST(Physics, WellBelowTheTuning) {
  const struct {
    double Ql, Qp;
    double belowF1;  // the frequency as a part of F1
    double octave;   // dB
    double split;    // how near 2:1:1 the ports share the air: G2 Rp is about 1e-3
  } cases[] = {{kInfinite, kInfinite, 1e-3, 20 * std::log10(16.0), 1e-4},
               {10, kInfinite, 1e-3, 20 * std::log10(8.0), 1e-4},
               {10, 100, 1e-4, 20 * std::log10(4.0), 2e-3}};
  const Driver driver = driverOf(woofer());
  for (const BoxCase& c : boxCases()) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(c.name) + ", Ql " + std::to_string(k.Ql) + ", Qp " +
                   std::to_string(k.Qp));
      if (c.box.V2 != c.box.V1 / 2) continue;  // the port shares need V1 = 2 V2
      Box box = c.box;
      box.Ql = k.Ql;
      box.Qp = k.Qp;
      const Air air = airAtTemperature(20);
      const Circuit circuit = circuitOf(driver, box, air);
      const double f = k.belowF1 * box.F1;
      const Row low = rowAt(circuit, f, 2.83), lower = rowAt(circuit, f / 2, 2.83);
      EXPECT_NEAR(low.SPL - lower.SPL, k.octave, 0.01);
      const double rc2 = air.rho * air.c * air.c;
      const double Cms = driver.Vas / (rc2 * driver.Sd * driver.Sd);
      const double Mms = 1 / (std::pow(2 * kPi * driver.Fs, 2) * Cms);
      const double Bl = std::sqrt(2 * kPi * driver.Fs * Mms * driver.Re / driver.Qes);
      EXPECT_NEAR(low.X, std::sqrt(2.0) * Bl * 2.83 * Cms / driver.Re * 1000, 1e-4 * low.X);
      const double coneAir = driver.Sd * low.X / 1000 * 2 * kPi * f / box.A;  // peak, m/s
      EXPECT_NEAR(low.VP1, coneAir * 2 / 3, k.split * coneAir);
      EXPECT_NEAR(low.VP2, coneAir / 3, k.split * coneAir);
      EXPECT_NEAR(low.VP3, coneAir / 3, k.split * coneAir);
    }
  }
}

// Every equation of the circuit holds in the solution: both nodes (the
// chambers' own air and leaks included), the three ports, the cone and the
// coil, and the radiated air is what the chambers give up.
TEST(Physics, EveryNodeAndBranchOfTheCircuitBalances) {
  const Driver driver = driverOf(woofer());
  for (const BoxCase& c : boxCases()) {
    SCOPED_TRACE(c.name);
    const Circuit e = circuitOf(driver, c.box, airAtTemperature(25));
    for (const double f : gridFrequencies({5, 2000, 3})) {
      SCOPED_TRACE(f);
      const State s = solve(e, f, 2.83);
      const Complex jw{0, s.w};
      const Complex Y1 = e.G1 + jw * e.C1, Y2 = e.G2 + jw * e.C2, Zp = e.Rp + jw * e.M;
      const Complex Zm = e.Rms + jw * e.Mms + 1 / (jw * e.Cms), Ze = e.Re + jw * e.Le;
      auto balances = [](Complex left, Complex right, const char* what) {
        const double scale = std::max(magnitude(left), magnitude(right));
        EXPECT_LE(magnitude(left - right), 1e-12 * scale) << what;
      };
      balances(-e.Sd * s.u, s.U1 + s.U2 + Y1 * s.p1, "V1: the cone's rear air");
      balances(s.U2, s.U3 + Y2 * s.p2, "V2: port 2 in, port 3 out");
      balances(s.p1, Zp * s.U1, "port 1");
      balances(s.p1 - s.p2, Zp * s.U2, "port 2");
      balances(s.p2, Zp * s.U3, "port 3");
      balances(Zm * s.u, e.Bl * s.i + e.Sd * s.p1, "the cone");
      balances(Complex{2.83, 0}, Ze * s.i + e.Bl * s.u, "the coil");
      balances(s.Z * s.i, Complex{2.83, 0}, "the input impedance");
      balances(s.Ut, -(Y1 * s.p1 + Y2 * s.p2), "the radiated air");
      balances(s.p, jw * e.rho * s.Ut / (2 * kPi), "the pressure at 1 m");
    }
  }
}

TEST(Response, RowsAreTheSolutionInTheBuildersUnits) {
  const Driver driver = driverOf(woofer());
  const Box box = designedBox(0.06, 40, 0.05, 340.047);
  const Circuit e = circuitOf(driver, box, airAtSpeed(340.047));
  const double V = voltageForPower(1, driver.Re);
  EXPECT_NEAR(V * V / driver.Re, 1, 1e-15);
  for (const double f : {12.0, 40.0, 77.0, 300.0}) {
    SCOPED_TRACE(f);
    const State s = solve(e, f, V);
    const Row row = rowAt(e, f, V);
    EXPECT_NEAR(row.SPL, 20 * std::log10(std::abs(std::complex<double>(s.p.re, s.p.im)) / 20e-6),
                1e-9);
    EXPECT_NEAR(row.PHASE, std::atan2(s.p.im, s.p.re) * 180 / kPi, 1e-9);
    EXPECT_NEAR(row.X, std::sqrt(2.0) * std::hypot(s.u.re, s.u.im) / (2 * kPi * f) * 1e3,
                1e-9 * row.X);
    EXPECT_NEAR(row.VP2, std::sqrt(2.0) * std::hypot(s.U2.re, s.U2.im) / box.A, 1e-9 * row.VP2);
    EXPECT_NEAR(row.Z, std::hypot(s.Z.re, s.Z.im), 1e-12 * row.Z);
    // The group delay: the slope of the phase, here from a wider difference.
    const auto phase = [&](double g) {
      const Complex p = solve(e, g, V).p;
      return std::atan2(p.im, p.re);
    };
    const double h = f * 1e-5;
    double turn = phase(f + h) - phase(f - h);
    if (turn > kPi) turn -= 2 * kPi;
    if (turn < -kPi) turn += 2 * kPi;
    EXPECT_NEAR(row.GD, -turn / (2 * kPi * 2 * h) * 1e3, 1e-4 * std::max(1.0, std::fabs(row.GD)));
  }
}

// --- The summary ----------------------------------------------------------------

// The closed box's corner, for a Qtc the test sets through V1: the level
// |H|^2 = x^4 / ((1 - x^2)^2 + x^2 / Q^2) reaches g where x^2 solves
// (1 - g) x^4 + (2 - 1/Q^2) g x^2 - g = 0.
double cornerOf(double Q, double dB) {
  const double g = std::pow(10, -dB / 10);
  const double b = (2 - 1 / (Q * Q)) * g;
  return std::sqrt((-b + std::sqrt(b * b + 4 * (1 - g) * g)) / (2 * (1 - g)));
}

TEST(Summary, TheCornersOfTheClosedBox) {
  for (const double Qtc : {std::sqrt(0.5), 0.5, 1.1}) {
    SCOPED_TRACE(Qtc);
    const ClosedCase c{30, 0.4, 4, 0.06, 0};
    const Driver driver = closedDriver(c);
    const double alpha = std::pow(Qtc / driver.Qts(), 2) - 1;
    const double V1 = c.Vas / alpha;
    const double fc = c.Fs * std::sqrt(1 + alpha);
    const Circuit circuit = circuitOf(driver, closedBox(V1), airAtTemperature(20));
    const Summary s =
        summarize(circuit, response(circuit, gridFrequencies({10, 500, 96}), 2.83), 2.83);
    ASSERT_TRUE(s.F3 && s.F6);
    EXPECT_NEAR(*s.F3, fc * cornerOf(Qtc, 3), 2e-3 * fc);
    EXPECT_NEAR(*s.F6, fc * cornerOf(Qtc, 6), 2e-3 * fc);
    EXPECT_LT(*s.F6, *s.F3);
    // A grid that starts above the corner has none.
    const Summary high =
        summarize(circuit, response(circuit, gridFrequencies({200, 500, 24}), 2.83), 2.83);
    EXPECT_FALSE(high.F3);
    // One that stops below it has none either.
    const Summary low =
        summarize(circuit, response(circuit, gridFrequencies({10, fc / 3, 24}), 2.83), 2.83);
    EXPECT_FALSE(low.F3);
  }
  EXPECT_NEAR(cornerOf(std::sqrt(0.5), 10 * std::log10(2.0)), 1,
              1e-12);  // Butterworth: -3.01 dB at fc
}

TEST(Summary, PeaksAndTheDriveAtEachLimit) {
  const Driver driver = driverOf(woofer());
  for (const BoxCase& c : boxCases()) {
    SCOPED_TRACE(c.name);
    const Air air = airAtTemperature(20);
    const Circuit circuit = circuitOf(driver, c.box, air);
    const std::vector<double> grid = gridFrequencies({});
    const std::vector<Row> rows = response(circuit, grid, 2.83);
    const Summary s = summarize(circuit, rows, 2.83);
    for (const Row& row : rows) {
      EXPECT_LE(row.X, s.XPEAK);
      EXPECT_LE(std::max({row.VP1, row.VP2, row.VP3}), s.VPPEAK);
    }
    ASSERT_GE(s.VPPEAK_PORT, 1);
    ASSERT_LE(s.VPPEAK_PORT, 3);
    const Row at = rowAt(circuit, s.VPPEAK_F, 2.83);
    const std::array<double, 3> speeds{at.VP1, at.VP2, at.VP3};
    EXPECT_EQ(speeds[s.VPPEAK_PORT - 1], s.VPPEAK);
    EXPECT_EQ(rowAt(circuit, s.XPEAK_F, 2.83).X, s.XPEAK);

    // At VMAX_X the cone just reaches Xmax, at VMAX_VP the fastest port 5 % of c.
    ASSERT_TRUE(s.VMAX_X && s.VMAX_VP);
    const Summary atX = summarize(circuit, response(circuit, grid, *s.VMAX_X), *s.VMAX_X);
    EXPECT_NEAR(atX.XPEAK, *driver.Xmax * 1000, 1e-9);
    const Summary atVP = summarize(circuit, response(circuit, grid, *s.VMAX_VP), *s.VMAX_VP);
    EXPECT_NEAR(atVP.VPPEAK, 0.05 * air.c, 1e-9);

    // The same tuning with a port of DMIN_VP: the same air mass rho Leff / A,
    // so Leff goes with the area; its air then peaks at 5 % of c.
    Box narrow = c.box;
    narrow.D = s.DMIN_VP;
    narrow.A = c.box.A * std::pow(s.DMIN_VP / c.box.D, 2);
    narrow.LVD = (c.box.LVD + c.box.K * c.box.D) * narrow.A / c.box.A - narrow.K * narrow.D;
    const Circuit narrowed = circuitOf(driver, narrow, air);
    EXPECT_NEAR(summarize(narrowed, response(narrowed, grid, 2.83), 2.83).VPPEAK, 0.05 * air.c,
                1e-9);
  }
  Datasheet sheet = woofer();
  sheet.Xmax.reset();
  const Circuit unknown = circuitOf(driverOf(sheet), boxCases()[0].box, airAtTemperature(20));
  EXPECT_FALSE(summarize(unknown, response(unknown, gridFrequencies({}), 2.83), 2.83).VMAX_X);
}

TEST(Units, DatasheetAndDesignUnitsToSI) {
  EXPECT_DOUBLE_EQ(litres(60), 0.06);
  EXPECT_NEAR(cubicFeet(1), 0.0283168, 1e-7);
  EXPECT_DOUBLE_EQ(centimetres(5), 0.05);
  EXPECT_DOUBLE_EQ(inches(1), 0.0254);
  EXPECT_DOUBLE_EQ(squareCentimetres(220), 0.022);
  EXPECT_NEAR(squareInches(1), 6.4516e-4, 1e-18);
  EXPECT_DOUBLE_EQ(millihenries(0.9), 0.9e-3);
  EXPECT_DOUBLE_EQ(millimetres(6), 0.006);
}

}  // namespace
}  // namespace dualreflex::acoustics
