/*
 * Turns the circuit model's phasors into rows in a builder's units and condenses those rows into a
 * summary. The frequencies from gridFrequencies go to response, which has rowAt solve the circuit
 * at each, and summarize then scans the rows in the order given. Pass summarize the circuit and
 * voltage that made the rows, because the reference level and the drive limits are scaled from
 * them.
 */
#include "acoustics/response.h"

#include <cmath>

#include "base/physical.h"
#include "base/portable_math.h"

namespace dualreflex::acoustics {

namespace {

using physical::kLn2;
using physical::kTwoPi;
constexpr double kSqrt2 = 1.41421356237309504880168872420969808;  // peak / RMS
constexpr double kReferencePressure = 20e-6;                      // Pa
constexpr double kOneMetre = 1;
// Multiplies SI values into milli-units: s to ms, m to mm.
constexpr double kMilli = 1000;
// The relative step of the group delay's difference quotient: its error
// goes as d^2, its rounding as 1e-16 / d.
constexpr double kDelayStep = 1e-4;
// The grid's last point counts as high when within this of it.
constexpr double kGridTolerance = 1e-9;

// 20 log10(|p| / 20 uPa), from |p|^2 so that no root is taken.
double soundPressureLevel(double pSquared) {
  // Zero pressure gives -inf, which corner passes over as below its target.
  return 10 * portableLog10(pSquared / (kReferencePressure * kReferencePressure));
}

double angleDegrees(Complex z) { return portableAngleDegrees(z.im, z.re); }

// The frequency at which the level crosses target between two rows, in log f.
double crossing(const Row& below, const Row& above, double target) {
  // Since corner stops at the first row to reach the target, t lies above 0 and at most 1. Levels
  // of 84 and 88 dB with target 85 give t = 0.25; between 20 and 40 Hz that is 20 x 2^0.25, about
  // 23.8 Hz.
  const double t = (target - below.SPL) / (above.SPL - below.SPL);
  const double octaves = portableLn(above.F / below.F) / kLn2;
  return below.F * portableExp2(t * octaves);
}

std::optional<double> corner(const std::vector<Row>& rows, double target) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (!(rows[k].SPL >= target)) continue;
    if (k == 0) return std::nullopt;
    return crossing(rows[k - 1], rows[k], target);
  }
  return std::nullopt;
}

}  // namespace

std::vector<double> gridFrequencies(const Grid& grid) {
  std::vector<double> frequencies;
  // The negated comparisons also refuse NaN limits.
  if (!(grid.low > 0) || grid.perOctave <= 0 || !(grid.high >= grid.low) ||
      !std::isfinite(grid.high))
    return frequencies;
  const double last = grid.high * (1 + kGridTolerance);
  for (int k = 0;; ++k) {
    // Computed from k rather than from the previous point, so rounding does not build up along the
    // grid.
    const double f = grid.low * portableExp2(static_cast<double>(k) / grid.perOctave);
    if (!(f <= last) || !std::isfinite(f))
      break;  // a HIGH near double's top: no endless infinities
    frequencies.push_back(f);
  }
  return frequencies;
}

double voltageForPower(double W, double Re) { return std::sqrt(W * Re); }

Row rowAt(const Circuit& circuit, double f, double V) {
  const State s = solve(circuit, f, V);
  const double above = f * (1 + kDelayStep);
  const double below = f * (1 - kDelayStep);
  const Complex turn = timesConjugate(pressureAt(circuit, above, V), pressureAt(circuit, below, V));
  Row row;
  row.F = f;
  row.SPL = soundPressureLevel(norm(s.p));
  row.PHASE = angleDegrees(s.p);
  // At 50 Hz the two points lie 0.01 Hz apart, so a turn of -0.001 rad gives about 15.9 ms.
  row.GD = -portableAtan2(turn.im, turn.re) / (kTwoPi * (above - below)) * kMilli;
  // Dividing the velocity by w gives the displacement.
  row.X = kSqrt2 * magnitude(s.u) / s.w * kMilli;
  row.VP1 = kSqrt2 * magnitude(s.U1) / circuit.A;
  row.VP2 = kSqrt2 * magnitude(s.U2) / circuit.A;
  row.VP3 = kSqrt2 * magnitude(s.U3) / circuit.A;
  row.Z = magnitude(s.Z);
  row.ZPHASE = angleDegrees(s.Z);
  return row;
}

std::vector<Row> response(const Circuit& circuit, const std::vector<double>& frequencies,
                          double V) {
  std::vector<Row> rows;
  rows.reserve(frequencies.size());
  for (const double f : frequencies) rows.push_back(rowAt(circuit, f, V));
  return rows;
}

double levelOfSquaredPressure(double pSquared) { return soundPressureLevel(pSquared); }

double referenceLevel(const Circuit& e, double V) {
  // The cone velocity Bl V / (Re w Mms) falls as the radiation rises with w, so frequency cancels.
  const double p = e.rho * e.Bl * e.Sd * V / (kTwoPi * e.Re * e.Mms * kOneMetre);
  return soundPressureLevel(p * p);
}

Summary summarize(const Circuit& circuit, const std::vector<Row>& rows, double V) {
  Summary s;
  s.L0 = referenceLevel(circuit, V);
  s.F3 = corner(rows, s.L0 - 3);
  s.F6 = corner(rows, s.L0 - 6);
  for (const Row& row : rows) {
    // Strict comparison keeps the first row of a tie.
    if (row.X > s.XPEAK) s.XPEAK = row.X, s.XPEAK_F = row.F;
    const double speeds[] = {row.VP1, row.VP2, row.VP3};
    for (int port = 1; port <= 3; ++port) {
      if (speeds[port - 1] > s.VPPEAK) {
        s.VPPEAK = speeds[port - 1];
        s.VPPEAK_PORT = port;
        s.VPPEAK_F = row.F;
      }
    }
  }
  const double speedLimit = kPortSpeedLimit * circuit.c;
  // XPEAK is in mm, hence the conversion of Xmax. At 2.83 V, a 4 mm peak against a 6 mm Xmax
  // allows 4.245 V.
  if (circuit.Xmax && s.XPEAK > 0) s.VMAX_X = V * (*circuit.Xmax * kMilli) / s.XPEAK;
  if (s.VPPEAK > 0) s.VMAX_VP = V * speedLimit / s.VPPEAK;
  // Air at four times the limit doubles the diameter.
  s.DMIN_VP = circuit.D * std::sqrt(s.VPPEAK / speedLimit);
  return s;
}

}  // namespace dualreflex::acoustics
