#include "acoustics/box.h"

#include <cmath>

#include "base/portable_math.h"
#include "base/text.h"

namespace dualreflex::acoustics {

namespace {

constexpr double kTwoPi = 6.28318530717958647692528676655900577;
constexpr double kSqrt2 = 1.41421356237309504880168872420969808;
constexpr double kOneMetre = 1;
constexpr double kMilli = 1000;
constexpr double kDelayStep = 1e-4;           // as the design's rows
constexpr double kVentTuningDivisor = 1.126;  // F1 = 1.126 FV, the design's

bool positive(double x) { return x > 0 && std::isfinite(x); }

// 2 sin((2k - 1) pi / (2n)), k = 1 .. n / 2: the damping of each pole pair of
// the Butterworth polynomial of order n (one real pole besides when n is odd).
constexpr double kPoleDamping[kMostHighpassOrder + 1][4] = {
    {},
    {},
    {1.4142135623730951},
    {1.0},
    {0.76536686473017956, 1.8477590650225735},
    {0.61803398874989485, 1.6180339887498949},
    {0.51763809020504148, 1.4142135623730951, 1.9318516525781366},
    {0.44504186791262880, 1.2469796037174670, 1.8019377358048383},
    {0.39018064403225649, 1.1111404660392044, 1.6629392246050905, 1.9615705608064609},
};

}  // namespace

BoxDesign designBox(double VB, double F1, double A, double D, double K,
                    const EndCorrections& ends) {
  BoxDesign box;
  box.kind = BoxKind::doubleChamber;
  box.VB = VB;
  box.share = kDesignShare;
  box.FP1 = F1 / kVentTuningDivisor;
  box.FP2 = box.FP1 * kSqrt2;
  box.FP3 = box.FP2;
  box.A = A;
  box.D = D;
  box.cutEnds = sameEnds(K);
  box.ends = ends;
  box.Fr = F1;
  return box;
}

int portCount(BoxKind kind) {
  switch (kind) {
    case BoxKind::doubleChamber: return 3;
    case BoxKind::vented: return 1;
    case BoxKind::sealed: return 0;
  }
  return 0;
}

std::array<double, 2> chamberVolumes(const BoxDesign& box) {
  if (box.kind != BoxKind::doubleChamber) return {box.VB, 0};
  return {box.share * box.VB, box.VB - box.share * box.VB};
}

double tuningVolume(const BoxDesign& box, int port) {
  const auto [V1, V2] = chamberVolumes(box);
  return port == 1 ? V1 : V2;
}

std::array<double, 3> portLengths(const BoxDesign& box, const Air& air) {
  std::array<double, 3> lengths{};
  const double tunings[] = {box.FP1, box.FP2, box.FP3};
  for (int port = 1; port <= portCount(box.kind); ++port) {
    const double w = kTwoPi * tunings[port - 1];
    lengths[port - 1] =
        box.A * air.c * air.c / (w * w * tuningVolume(box, port)) - box.cutEnds.of(port) * box.D;
  }
  return lengths;
}

std::optional<std::string> boxDesignProblem(const BoxDesign& box, const Air& air,
                                            bool portAirAllowed) {
  if (!positive(box.VB)) return std::string("VB must be positive");
  if (box.kind == BoxKind::doubleChamber && !(box.share > 0 && box.share < 1))
    return std::string("V1's share of VB must lie between 0 and 1");
  if (!(box.Ql > 0) || !(box.Qp > 0) || !(box.Qa > 0))
    return std::string("Ql, Qp and Qa must be positive");
  const int ports = portCount(box.kind);
  if (ports == 0) return std::nullopt;
  if (!positive(box.A) || !positive(box.D))
    return std::string("the ports' area and diameter must be positive");
  const double tunings[] = {box.FP1, box.FP2, box.FP3};
  for (int port = 1; port <= ports; ++port) {
    if (!positive(tunings[port - 1]))
      return filled("port {}'s tuning must be positive", {std::to_string(port)});
    if (!(box.cutEnds.of(port) >= 0) || !(box.ends.of(port) >= 0))
      return filled("port {}'s end correction must not be negative", {std::to_string(port)});
  }
  const auto lengths = portLengths(box, air);
  for (int port = 1; port <= ports; ++port) {
    const double L = lengths[port - 1];
    if (!positive(L))
      return filled("port {}'s length is not positive: it cannot be cut", {std::to_string(port)});
    if (!portAirAllowed && box.A * L > kPortAirShare * tuningVolume(box, port))
      return filled("port {}'s air takes more than a quarter of its chamber",
                    {std::to_string(port)});
  }
  return std::nullopt;
}

Complex highpassGain(const Highpass& filter, double f) {
  if (filter.order <= 0 || !(filter.F > 0)) return {1, 0};
  // The low-pass prototype at s = wc / (jw) = -j x, x = F / f.
  const double x = filter.F / f;
  Complex product{1, 0};
  if (filter.order % 2 == 1) product = Complex{1, -x};
  for (int k = 0; k < filter.order / 2; ++k)
    product = product * Complex{1 - x * x, -kPoleDamping[filter.order][k] * x};
  // Far below the corner (F / f past about 1e154, or at 0 Hz) the product
  // overflows: the gain, of the order of (f / F)^order, is 0 in a double.
  if (!std::isfinite(product.re) || !std::isfinite(product.im)) return {0, 0};
  return 1 / product;
}

BoxCircuit boxCircuitOf(const Driver& driver, const BoxDesign& box, const Air& air,
                        const Highpass& highpass) {
  BoxCircuit e;
  static_cast<DriverElements&>(e) = driverElementsOf(driver, air);
  e.kind = box.kind;
  const double rc2 = air.rho * air.c * air.c;
  const auto [V1, V2] = chamberVolumes(box);
  e.C1 = V1 / rc2;
  e.C2 = V2 / rc2;
  const auto lengths = portLengths(box, air);
  for (int port = 1; port <= portCount(box.kind); ++port)
    e.M[port - 1] = air.rho * (lengths[port - 1] + box.ends.of(port) * box.D) / box.A;
  e.A = box.A;
  e.D = box.D;
  e.rho = air.rho;
  e.c = air.c;
  e.Xmax = driver.Xmax;
  e.highpass = highpass;
  e.Fr = box.Fr;
  if (!(e.Fr > 0)) {
    if (box.kind == BoxKind::sealed) {
      // fc = Fs sqrt(1 + Cas / Cab), the cone's compliance Cms Sd^2 against the box's
      e.Fr = driver.Fs * std::sqrt(1 + e.Cms * e.Sd * e.Sd / e.C1);
    } else {
      e.Fr = builtTunings(e).F1.value_or(driver.Fs);
    }
  }
  const double wr = kTwoPi * e.Fr;
  const double lossShare = 1 / box.Ql + 1 / box.Qa;  // the leak and the absorption, in parallel
  e.G1 = wr * e.C1 * lossShare;
  e.G2 = wr * e.C2 * lossShare;
  for (int port = 0; port < 3; ++port) e.Rp[port] = wr * e.M[port] / box.Qp;
  return e;
}

State solveBox(const BoxCircuit& e, double f, double V) {
  State s;
  s.f = f;
  s.w = kTwoPi * f;
  const Complex jw{0, s.w};
  const Complex drive = V * highpassGain(e.highpass, f);
  const Complex Ze = e.Re + jw * e.Le;
  const Complex Zm = e.Rms + jw * e.Mms + 1 / (jw * e.Cms);
  Complex Yp[3];
  for (int port = 0; port < 3; ++port)
    if (e.M[port] > 0) Yp[port] = 1 / (e.Rp[port] + jw * e.M[port]);
  const Complex Y1 = e.G1 + jw * e.C1;
  // The chambers, fed by q = -Sd u into V1:
  //   (Y1 + Yp1 + Yp2) p1 - Yp2 p2 = q,   -Yp2 p1 + (Y2 + Yp2 + Yp3) p2 = 0;
  // a box of one chamber is D2 = 1 and Yp2 = 0.
  Complex D2{1, 0};
  if (e.kind == BoxKind::doubleChamber) D2 = e.G2 + jw * e.C2 + Yp[1] + Yp[2];
  const Complex det = (Y1 + Yp[0] + Yp[1]) * D2 - Yp[1] * Yp[1];
  const Complex N = Zm * det + e.Sd * e.Sd * D2;
  s.Z = Ze + e.Bl * e.Bl * det / N;
  s.i = drive / s.Z;
  const Complex force = e.Bl * s.i / N;
  s.u = det * force;
  s.p1 = -e.Sd * D2 * force;
  s.p2 = -e.Sd * Yp[1] * force;
  s.U1 = Yp[0] * s.p1;
  s.U2 = Yp[1] * (s.p1 - s.p2);
  s.U3 = Yp[2] * s.p2;
  s.Ut = e.Sd * s.u + s.U1 + s.U3;
  s.p = jw * e.rho * s.Ut / (kTwoPi * kOneMetre);
  return s;
}

Row boxRowAt(const BoxCircuit& circuit, double f, double V) {
  return boxRowOf(circuit, solveBox(circuit, f, V), V);
}

Row boxRowOf(const BoxCircuit& circuit, const State& s, double V) {
  const double f = s.f;
  const double above = f * (1 + kDelayStep);
  const double below = f * (1 - kDelayStep);
  const Complex turn = timesConjugate(solveBox(circuit, above, V).p, solveBox(circuit, below, V).p);
  Row row;
  row.F = f;
  row.SPL = levelOfSquaredPressure(norm(s.p));
  row.PHASE = portableAngleDegrees(s.p.im, s.p.re);
  row.GD = -portableAtan2(turn.im, turn.re) / (kTwoPi * (above - below)) * kMilli;
  row.X = kSqrt2 * magnitude(s.u) / s.w * kMilli;
  row.VP1 = kSqrt2 * magnitude(s.U1) / circuit.A;
  row.VP2 = kSqrt2 * magnitude(s.U2) / circuit.A;
  row.VP3 = kSqrt2 * magnitude(s.U3) / circuit.A;
  row.Z = magnitude(s.Z);
  row.ZPHASE = portableAngleDegrees(s.Z.im, s.Z.re);
  return row;
}

BuiltTunings builtTunings(const BoxCircuit& e) {
  constexpr double kTwoPiSquared = kTwoPi * kTwoPi;
  BuiltTunings t;
  if (e.kind == BoxKind::sealed || !(e.M[0] > 0)) return t;
  if (e.kind == BoxKind::vented) {
    t.F1 = std::sqrt(1 / (e.M[0] * e.C1 * kTwoPiSquared));
    return t;
  }
  // det = 0 without losses, x = w^2:
  //   C1 C2 x^2 - (C1 (b + d) + C2 (a + b)) x + (a b + a d + b d) = 0, a, b, d = 1 / M1, M2, M3
  const double a = 1 / e.M[0], b = 1 / e.M[1], d = 1 / e.M[2];
  const double qa = e.C1 * e.C2;
  const double qb = e.C1 * (b + d) + e.C2 * (a + b);
  const double qc = a * b + a * d + b * d;
  const double root = std::sqrt(qb * qb - 4 * qa * qc);
  const double high = (qb + root) / (2 * qa);
  const double low = qc / (qa * high);  // the product of the roots is qc / qa
  t.F1 = std::sqrt(low / kTwoPiSquared);
  t.F2 = std::sqrt(high / kTwoPiSquared);
  return t;
}

}  // namespace dualreflex::acoustics
