#include "acoustics/figures.h"

#include <cmath>
#include <limits>
#include <vector>

#include "acoustics/response.h"
#include "base/portable_math.h"

namespace dualreflex::acoustics {

namespace {

constexpr double kTwoPi = 6.28318530717958647692528676655900577;
constexpr double kSqrt2 = 1.41421356237309504880168872420969808;
constexpr double kLn2 = 0.693147180559945309417232121458176568;
constexpr double kOneMetre = 1;
constexpr double kMilli = 1000;
// 1 / golden ratio, (sqrt 5 - 1) / 2.
constexpr double kGoldenShare = 0.618033988749894848204586834365638118;
// Every extreme and crossing is refined to this in log2 f: a relative 7e-7,
// 0.00035 Hz at 500 Hz.
constexpr double kRefineOctaves = 1e-6;

double octavesOf(double f) { return portableLn(f) / kLn2; }
double frequencyOf(double octaves) { return portableExp2(octaves); }

// The scan's frequencies from low to high, both included.
std::vector<double> scanOf(double low, double high) {
  std::vector<double> f;
  if (!(low > 0) || !(high >= low)) return f;
  const double top = octavesOf(high / low);
  const int steps = static_cast<int>(std::floor(top * kScanPerOctave));
  for (int k = 0; k <= steps; ++k)
    f.push_back(low * portableExp2(static_cast<double>(k) / kScanPerOctave));
  if (f.back() < high * (1 - 1e-9)) f.push_back(high);
  return f;
}

// The largest value of fn between fa and fb (a bracket around a sampled
// local maximum), by golden section in log f: {f, value}.
struct Point {
  double f = 0;
  double value = 0;
};

template <class Fn>
Point goldenMax(const Fn& fn, double fa, double fb) {
  double a = octavesOf(fa), b = octavesOf(fb);
  double c = b - kGoldenShare * (b - a), d = a + kGoldenShare * (b - a);
  double fc = fn(frequencyOf(c)), fd = fn(frequencyOf(d));
  while (b - a > kRefineOctaves) {
    if (fc >= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kGoldenShare * (b - a);
      fc = fn(frequencyOf(c));
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kGoldenShare * (b - a);
      fd = fn(frequencyOf(d));
    }
  }
  return fc >= fd ? Point{frequencyOf(c), fc} : Point{frequencyOf(d), fd};
}

// Where fn crosses target between fa and fb (fn(fa) < target <= fn(fb) or
// the other way round), by bisection in log f.
template <class Fn>
double bisect(const Fn& fn, double fa, double fb, double target) {
  double a = octavesOf(fa), b = octavesOf(fb);
  const bool risingAtA = fn(fa) < target;
  while (b - a > kRefineOctaves) {
    const double m = a + (b - a) / 2;
    if ((fn(frequencyOf(m)) < target) == risingAtA)
      a = m;
    else
      b = m;
  }
  return frequencyOf(a + (b - a) / 2);
}

// The refined interior local maxima of the samples (of -fn for minima)
// above `from` Hz.
template <class Fn>
std::vector<Point> localMaxima(const std::vector<double>& f, const std::vector<double>& v,
                               const Fn& fn, double from = 0) {
  std::vector<Point> points;
  for (std::size_t k = 1; k + 1 < v.size(); ++k) {
    if (!(v[k] > v[k - 1] && v[k] >= v[k + 1])) continue;
    if (f[k + 1] <= from) continue;
    const Point p = goldenMax(fn, f[k - 1] > from ? f[k - 1] : from, f[k + 1]);
    points.push_back(p);
  }
  return points;
}

// The largest value over the whole scan, endpoints included.
template <class Fn>
Point maximumOf(const std::vector<double>& f, const std::vector<double>& v, const Fn& fn) {
  Point best{f.front(), v.front()};
  if (v.back() > best.value) best = {f.back(), v.back()};
  for (const Point& p : localMaxima(f, v, fn))
    if (p.value > best.value) best = p;
  return best;
}

double levelOf(const BoxCircuit& circuit, double f, double V) {
  return levelOfSquaredPressure(norm(solveBox(circuit, f, V).p));
}

// The corner from above on sampled levels (re L0).
template <class Fn>
Corner cornerOf(const std::vector<double>& f, const std::vector<double>& level, const Fn& fn,
                double drop) {
  const double target = -drop;
  int k = static_cast<int>(level.size()) - 1;
  while (k >= 0 && level[k] < target) --k;
  if (k < 0) return {std::nullopt, CornerSide::aboveRange};
  while (k >= 0 && level[k] >= target) --k;
  if (k < 0) return {std::nullopt, CornerSide::belowRange};
  return {bisect(fn, f[k], f[k + 1], target), CornerSide::inRange};
}

double coilHeat(const BoxCircuit& circuit, const State& s) { return norm(s.i) * circuit.Re; }

}  // namespace

const char* limitName(Limit limit) {
  switch (limit) {
    case Limit::none: return "";
    case Limit::x: return "x";
    case Limit::port1: return "port1";
    case Limit::port2: return "port2";
    case Limit::port3: return "port3";
    case Limit::power: return "power";
  }
  return "";
}

double referenceLevel(const BoxCircuit& e, double V) {
  const double p = e.rho * e.Bl * e.Sd * V / (kTwoPi * e.Re * e.Mms * kOneMetre);
  return levelOfSquaredPressure(p * p);
}

Passband passbandOf(const BoxCircuit& circuit, double low, double upTo, double ripple, double V) {
  const double L0 = referenceLevel(circuit, V);
  const auto level = [&](double f) { return levelOf(circuit, f, V) - L0; };
  const auto depth = [&](double f) { return -level(f); };
  const std::vector<double> f = scanOf(low, upTo);
  Passband band;
  band.lowest = -std::numeric_limits<double>::infinity();
  if (f.empty()) return band;
  std::vector<double> v, neg;
  v.reserve(f.size());
  neg.reserve(f.size());
  for (const double x : f) {
    v.push_back(level(x));
    neg.push_back(-v.back());
  }
  band.F3 = cornerOf(f, v, level, 3);
  band.atTop = v.back();
  const double from = band.F3.f ? *band.F3.f : low;
  // at F3 the level is -3; without it (within 3 dB at low already) from low
  const double start = band.F3.f ? -3 : v.front();
  band.highest = band.atTop > start ? band.atTop : start;
  for (const Point& p : localMaxima(f, v, level, from))
    if (p.value > band.highest) band.highest = p.value;
  // the band's entry: the first sample above F3 at -R or more
  std::size_t k = 0;
  while (k < f.size() && f[k] <= from) ++k;
  if (k == f.size() && v.back() >= -ripple) k = f.size() - 1;
  while (k < f.size() && v[k] < -ripple) ++k;
  if (k == f.size()) return band;
  band.FR = k == 0 || f[k - 1] < from ? f[k] : bisect(level, f[k - 1], f[k], -ripple);
  band.lowest = band.atTop;
  for (const Point& p : localMaxima(f, neg, depth, from))
    if (p.f > from && -p.value < band.lowest) band.lowest = -p.value;
  return band;
}

DrivePeaks drivePeaks(const BoxCircuit& circuit, const Range& range, double V) {
  const std::vector<double> f = scanOf(range.low, range.high);
  DrivePeaks peaks;
  if (f.empty()) return peaks;
  std::vector<double> x, u[3], heat;
  for (const double fk : f) {
    const State s = solveBox(circuit, fk, V);
    x.push_back(magnitude(s.u) / s.w);
    u[0].push_back(magnitude(s.U1));
    u[1].push_back(magnitude(s.U2));
    u[2].push_back(magnitude(s.U3));
    heat.push_back(coilHeat(circuit, s));
  }
  const auto excursion = [&](double fk) {
    const State s = solveBox(circuit, fk, V);
    return magnitude(s.u) / s.w;
  };
  peaks.X = kSqrt2 * maximumOf(f, x, excursion).value;
  for (int port = 0; port < portCount(circuit.kind); ++port) {
    const auto flow = [&](double fk) {
      const State s = solveBox(circuit, fk, V);
      return magnitude(port == 0 ? s.U1 : port == 1 ? s.U2 : s.U3);
    };
    peaks.U[port] = kSqrt2 * maximumOf(f, u[port], flow).value;
  }
  const auto heating = [&](double fk) { return coilHeat(circuit, solveBox(circuit, fk, V)); };
  peaks.P = maximumOf(f, heat, heating).value;
  return peaks;
}

Figures figuresOf(const BoxCircuit& circuit, const Range& range, double V,
                  std::optional<double> pe) {
  Figures g;
  g.L0 = referenceLevel(circuit, V);
  const std::vector<double> f = scanOf(range.low, range.high);
  const BuiltTunings built = builtTunings(circuit);
  g.F1_BUILT = built.F1;
  g.F2_BUILT = built.F2;
  if (f.empty()) return g;
  const auto level = [&](double fk) { return levelOf(circuit, fk, V) - g.L0; };
  const auto depth = [&](double fk) { return -level(fk); };
  const auto excursion = [&](double fk) {
    const State s = solveBox(circuit, fk, V);
    return kSqrt2 * magnitude(s.u) / s.w * kMilli;
  };
  const auto heating = [&](double fk) { return coilHeat(circuit, solveBox(circuit, fk, V)); };
  std::vector<double> lv, neg, x, vp[3], heat;
  for (const double fk : f) {
    const State s = solveBox(circuit, fk, V);
    lv.push_back(levelOfSquaredPressure(norm(s.p)) - g.L0);
    neg.push_back(-lv.back());
    x.push_back(kSqrt2 * magnitude(s.u) / s.w * kMilli);
    vp[0].push_back(kSqrt2 * magnitude(s.U1) / circuit.A);
    vp[1].push_back(kSqrt2 * magnitude(s.U2) / circuit.A);
    vp[2].push_back(kSqrt2 * magnitude(s.U3) / circuit.A);
    heat.push_back(coilHeat(circuit, s));
  }

  g.F3 = cornerOf(f, lv, level, 3);
  g.F6 = cornerOf(f, lv, level, 6);
  for (std::size_t k = 0; k < lv.size(); ++k) {
    if (!(lv[k] >= -6)) continue;
    g.F6_LOW = k == 0 ? f[0] : bisect(level, f[k - 1], f[k], -6);
    break;
  }
  if (g.F6_LOW) {
    for (const Point& p : localMaxima(f, neg, depth, *g.F6_LOW)) {
      if (-p.value < 0 && (!g.DIP || -p.value < *g.DIP)) {
        g.DIP = -p.value;
        g.DIP_F = p.f;
      }
    }
  }
  const Point peak = maximumOf(f, lv, level);
  g.PEAK = peak.value;
  g.PEAK_F = peak.f;
  if (g.F3.side != CornerSide::aboveRange) {
    const double from = g.F3.f ? *g.F3.f : range.low;
    double highest = lv.back(), lowest = lv.back();
    for (const Point& p : localMaxima(f, lv, level, from))
      highest = p.value > highest ? p.value : highest;
    for (const Point& p : localMaxima(f, neg, depth, from))
      lowest = -p.value < lowest ? -p.value : lowest;
    g.RIPPLE = highest - lowest;
  }

  const Point xpeak = maximumOf(f, x, excursion);
  g.XPEAK = xpeak.value;
  g.XPEAK_F = xpeak.f;
  for (int port = 0; port < portCount(circuit.kind); ++port) {
    const auto speed = [&](double fk) {
      const State s = solveBox(circuit, fk, V);
      return kSqrt2 * magnitude(port == 0 ? s.U1 : port == 1 ? s.U2 : s.U3) / circuit.A;
    };
    const Point p = maximumOf(f, vp[port], speed);
    if (p.value > g.VPPEAK) {
      g.VPPEAK = p.value;
      g.VPPEAK_PORT = port + 1;
      g.VPPEAK_F = p.f;
    }
  }
  const Point ppeak = maximumOf(f, heat, heating);
  g.PPEAK = ppeak.value;
  g.PPEAK_F = ppeak.f;

  const double speedLimit = kPortSpeedLimit * circuit.c;
  if (circuit.Xmax && g.XPEAK > 0) {
    g.VMAX_X = V * (*circuit.Xmax * kMilli) / g.XPEAK;
    g.VMAX_X_F = g.XPEAK_F;
  }
  if (g.VPPEAK > 0) {
    g.VMAX_VP = V * speedLimit / g.VPPEAK;
    g.DMIN_VP = circuit.D * std::sqrt(g.VPPEAK / speedLimit);
  }
  if (pe && g.PPEAK > 0) g.VMAX_P = V * std::sqrt(*pe / g.PPEAK);
  return g;
}

LimitRow limitAt(const BoxCircuit& circuit, double f, double V, std::optional<double> pe) {
  LimitRow row;
  row.F = f;
  const State s = solveBox(circuit, f, V);
  const auto consider = [&](double drive, Limit limit) {
    if (!(drive > 0) || !std::isfinite(drive)) return;
    if (!row.VMAX || drive < *row.VMAX) {
      row.VMAX = drive;
      row.LIMIT = limit;
    }
  };
  if (circuit.Xmax) consider(V * *circuit.Xmax / (kSqrt2 * magnitude(s.u) / s.w), Limit::x);
  const double speedLimit = kPortSpeedLimit * circuit.c;
  const Complex flows[] = {s.U1, s.U2, s.U3};
  const Limit ports[] = {Limit::port1, Limit::port2, Limit::port3};
  for (int port = 0; port < portCount(circuit.kind); ++port)
    consider(V * speedLimit / (kSqrt2 * magnitude(flows[port]) / circuit.A), ports[port]);
  if (pe) consider(V * std::sqrt(*pe / coilHeat(circuit, s)), Limit::power);
  if (row.VMAX) {
    const double gain = *row.VMAX / V;
    row.MAXSPL = levelOfSquaredPressure(norm(s.p) * gain * gain);
  }
  return row;
}

}  // namespace dualreflex::acoustics
