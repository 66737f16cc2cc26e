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

// The largest value of fn between a and b octaves (a bracket around a
// sampled local maximum), by golden section in log f: {f, value}.
struct Point {
  double f = 0;
  double value = 0;
};

template <class Fn>
Point goldenMax(const Fn& fn, double a, double b) {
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

// Where fn crosses target between scan points k and k + 1, fn(f[k]) being
// the scan's value (below target and above it there, or the other way
// round), by bisection in log f.
template <class Fn>
double bisect(const Fn& fn, const Scan& scan, std::size_t k, double valueAtK, double target) {
  double a = scan.octaves[k], b = scan.octaves[k + 1];
  const bool risingAtA = valueAtK < target;
  while (b - a > kRefineOctaves) {
    const double m = a + (b - a) / 2;
    if ((fn(frequencyOf(m)) < target) == risingAtA)
      a = m;
    else
      b = m;
  }
  return frequencyOf(a + (b - a) / 2);
}

// The refined interior local maxima of sampled values of fn (of -fn for
// minima), each bracket refined once however many figures ask for it: a
// maximum's bracket is its neighbours' scan points, cut at `from` Hz for a
// figure that looks above it, and only a cut bracket is refined anew.
template <class Fn>
class Maxima {
 public:
  Maxima(const Scan& scan, const std::vector<double>& v, const Fn& fn)
      : scan_(scan), v_(v), fn_(fn) {}

  // The maxima above `from` Hz (every one for 0), in rising frequency.
  std::vector<Point> above(double from = 0) {
    std::vector<Point> points;
    const std::vector<double>& f = scan_.f;
    for (std::size_t k = 1; k + 1 < v_.size(); ++k) {
      if (!(v_[k] > v_[k - 1] && v_[k] >= v_[k + 1])) continue;
      if (f[k + 1] <= from) continue;
      const bool cut = !(f[k - 1] > from);
      const double low = cut ? from : f[k - 1];
      points.push_back(refined(k, low, cut));
    }
    return points;
  }

 private:
  struct Refined {
    std::size_t k;
    double low;
    Point point;
  };

  Point refined(std::size_t k, double low, bool cut) {
    for (const Refined& r : done_)
      if (r.k == k && r.low == low) return r.point;
    const double a = cut ? octavesOf(low) : scan_.octaves[k - 1];
    const Point p = goldenMax(fn_, a, scan_.octaves[k + 1]);
    done_.push_back({k, low, p});
    return p;
  }

  const Scan& scan_;
  const std::vector<double>& v_;
  const Fn& fn_;
  std::vector<Refined> done_;
};

// The largest value over the whole scan, endpoints included.
template <class Fn>
Point maximumOf(Maxima<Fn>& maxima, const Scan& scan, const std::vector<double>& v) {
  Point best{scan.f.front(), v.front()};
  if (v.back() > best.value) best = {scan.f.back(), v.back()};
  for (const Point& p : maxima.above())
    if (p.value > best.value) best = p;
  return best;
}

template <class Fn>
Point maximumOf(const Scan& scan, const std::vector<double>& v, const Fn& fn) {
  Maxima<Fn> maxima(scan, v, fn);
  return maximumOf(maxima, scan, v);
}

double levelOf(const BoxCircuit& circuit, double f, double V) {
  return levelOfSquaredPressure(norm(solveBox(circuit, f, V).p));
}

// The corner from above on sampled levels (re L0), and the bracket of its
// crossing (the scan point below it).
struct Crossing {
  Corner corner;
  std::size_t k = 0;
};

template <class Fn>
Crossing cornerOf(const Scan& scan, const std::vector<double>& level, const Fn& fn, double drop) {
  const double target = -drop;
  // A level that is not a number (a circuit beyond the double range) counts
  // as below the target: the bracket [k, k + 1] then always lies in the scan.
  int k = static_cast<int>(level.size()) - 1;
  while (k >= 0 && !(level[k] >= target)) --k;
  if (k < 0) return {{std::nullopt, CornerSide::aboveRange}};
  while (k >= 0 && level[k] >= target) --k;
  if (k < 0) return {{std::nullopt, CornerSide::belowRange}};
  const auto at = static_cast<std::size_t>(k);
  return {{bisect(fn, scan, at, level[at], target), CornerSide::inRange}, at};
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

Scan scanOf(const Range& range) {
  Scan scan;
  scan.range = range;
  const double low = range.low, high = range.high;
  if (!(low > 0) || !(high >= low)) return scan;
  const double top = octavesOf(high / low);
  const int steps = static_cast<int>(std::floor(top * kScanPerOctave));
  scan.f.reserve(static_cast<std::size_t>(steps) + 2);
  for (int k = 0; k <= steps; ++k)
    scan.f.push_back(low * portableExp2(static_cast<double>(k) / kScanPerOctave));
  if (scan.f.back() < high * (1 - 1e-9)) scan.f.push_back(high);
  scan.octaves.reserve(scan.f.size());
  for (const double f : scan.f) scan.octaves.push_back(octavesOf(f));
  return scan;
}

Passband passbandOf(const BoxCircuit& circuit, double low, double upTo, double ripple, double V) {
  const double L0 = referenceLevel(circuit, V);
  const auto level = [&](double f) { return levelOf(circuit, f, V) - L0; };
  const auto depth = [&](double f) { return -level(f); };
  const Scan scan = scanOf(Range{low, upTo});
  const std::vector<double>& f = scan.f;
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
  band.F3 = cornerOf(scan, v, level, 3).corner;
  band.atTop = v.back();
  const double from = band.F3.f ? *band.F3.f : low;
  // at F3 the level is -3; without it (within 3 dB at low already) from low
  const double start = band.F3.f ? -3 : v.front();
  band.highest = band.atTop > start ? band.atTop : start;
  for (const Point& p : Maxima(scan, v, level).above(from))
    if (p.value > band.highest) band.highest = p.value;
  // the band's entry: the first sample above F3 at -R or more
  std::size_t k = 0;
  while (k < f.size() && f[k] <= from) ++k;
  if (k == f.size() && v.back() >= -ripple) k = f.size() - 1;
  while (k < f.size() && v[k] < -ripple) ++k;
  if (k == f.size()) return band;
  band.FR = k == 0 || f[k - 1] < from ? f[k] : bisect(level, scan, k - 1, v[k - 1], -ripple);
  band.lowest = band.atTop;
  for (const Point& p : Maxima(scan, neg, depth).above(from))
    if (p.f > from && -p.value < band.lowest) band.lowest = -p.value;
  return band;
}

DrivePeaks drivePeaks(const BoxCircuit& circuit, const Range& range, double V) {
  const Scan scan = scanOf(range);
  DrivePeaks peaks;
  if (scan.f.empty()) return peaks;
  std::vector<double> x, u[3], heat;
  for (const double fk : scan.f) {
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
  peaks.X = kSqrt2 * maximumOf(scan, x, excursion).value;
  for (int port = 0; port < portCount(circuit.kind); ++port) {
    const auto flow = [&](double fk) {
      const State s = solveBox(circuit, fk, V);
      return magnitude(port == 0 ? s.U1 : port == 1 ? s.U2 : s.U3);
    };
    peaks.U[port] = kSqrt2 * maximumOf(scan, u[port], flow).value;
  }
  const auto heating = [&](double fk) { return coilHeat(circuit, solveBox(circuit, fk, V)); };
  peaks.P = maximumOf(scan, heat, heating).value;
  return peaks;
}

Figures figuresOf(const BoxCircuit& circuit, const Range& range, double V,
                  std::optional<double> pe) {
  return figuresOfScan(circuit, scanOf(range), V, pe);
}

Figures figuresOfScan(const BoxCircuit& circuit, const Scan& scan, double V,
                      std::optional<double> pe) {
  Figures g;
  g.L0 = referenceLevel(circuit, V);
  const std::vector<double>& f = scan.f;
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
  const std::size_t n = f.size();
  std::vector<double> lv(n), neg(n), x(n),
      vp[3] = {std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)}, heat(n);
  for (std::size_t k = 0; k < n; ++k) {
    const State s = solveBox(circuit, f[k], V);
    lv[k] = levelOfSquaredPressure(norm(s.p)) - g.L0;
    neg[k] = -lv[k];
    x[k] = kSqrt2 * magnitude(s.u) / s.w * kMilli;
    vp[0][k] = kSqrt2 * magnitude(s.U1) / circuit.A;
    vp[1][k] = kSqrt2 * magnitude(s.U2) / circuit.A;
    vp[2][k] = kSqrt2 * magnitude(s.U3) / circuit.A;
    heat[k] = coilHeat(circuit, s);
  }
  // The level's maxima (for PEAK and RIPPLE) and minima (for DIP and
  // RIPPLE), each refined once.
  Maxima levelMaxima(scan, lv, level);
  Maxima levelMinima(scan, neg, depth);

  const Crossing F3 = cornerOf(scan, lv, level, 3);
  const Crossing F6 = cornerOf(scan, lv, level, 6);
  g.F3 = F3.corner;
  g.F6 = F6.corner;
  for (std::size_t k = 0; k < n; ++k) {
    if (!(lv[k] >= -6)) continue;
    // The lowest rise to -6 dB is most often F6's own crossing.
    if (k == 0)
      g.F6_LOW = f[0];
    else if (F6.corner.f && F6.k == k - 1)
      g.F6_LOW = F6.corner.f;
    else
      g.F6_LOW = bisect(level, scan, k - 1, lv[k - 1], -6);
    break;
  }
  if (g.F6_LOW) {
    for (const Point& p : levelMinima.above(*g.F6_LOW)) {
      if (-p.value < 0 && (!g.DIP || -p.value < *g.DIP)) {
        g.DIP = -p.value;
        g.DIP_F = p.f;
      }
    }
  }
  const Point peak = maximumOf(levelMaxima, scan, lv);
  g.PEAK = peak.value;
  g.PEAK_F = peak.f;
  if (g.F3.side != CornerSide::aboveRange) {
    const double from = g.F3.f ? *g.F3.f : scan.range.low;
    double highest = lv.back(), lowest = lv.back();
    for (const Point& p : levelMaxima.above(from)) highest = p.value > highest ? p.value : highest;
    for (const Point& p : levelMinima.above(from)) lowest = -p.value < lowest ? -p.value : lowest;
    g.RIPPLE = highest - lowest;
  }

  const Point xpeak = maximumOf(scan, x, excursion);
  g.XPEAK = xpeak.value;
  g.XPEAK_F = xpeak.f;
  for (int port = 0; port < portCount(circuit.kind); ++port) {
    const auto speed = [&](double fk) {
      const State s = solveBox(circuit, fk, V);
      return kSqrt2 * magnitude(port == 0 ? s.U1 : port == 1 ? s.U2 : s.U3) / circuit.A;
    };
    const Point p = maximumOf(scan, vp[port], speed);
    if (p.value > g.VPPEAK) {
      g.VPPEAK = p.value;
      g.VPPEAK_PORT = port + 1;
      g.VPPEAK_F = p.f;
    }
  }
  const Point ppeak = maximumOf(scan, heat, heating);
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
  return limitOf(circuit, solveBox(circuit, f, V), V, pe);
}

LimitRow limitOf(const BoxCircuit& circuit, const State& s, double V, std::optional<double> pe) {
  LimitRow row;
  row.F = s.f;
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
