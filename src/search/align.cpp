#include "search/align.h"

#include <array>
#include <cmath>

#include "base/physical.h"
#include "base/portable_math.h"

namespace dualreflex::search {

using acoustics::BoxCircuit;
using acoustics::BoxDesign;
using acoustics::BoxKind;

namespace {

using physical::kLn2;
using physical::kPi;

constexpr double kDefaultVBMin = 0.1;  // x Vas
constexpr double kDefaultVBMax = 3;    // x Vas
constexpr int kTradeoffVolumes = 10;
// Any box that misses a constraint ranks behind every box that meets them.
constexpr double kMissed = 1e7;
// The search's bounds: V1's share, the tunings against Fs (as octaves).
constexpr double kLeastShare = 0.1, kMostShare = 0.9;
constexpr double kLowestTuning = -2.5, kHighestTuning = 2.5;  // octaves from Fs
// The pattern search ends at these steps.
constexpr double kFinestShareStep = 0.002;
constexpr double kFinestOctaveStep = 0.002;

double rank(const Candidate& c) { return c.meets ? *c.F3 : kMissed + c.violation; }

// The search's variables: V1's share and each tuning in octaves from Fs.
struct Point {
  std::array<double, 4> y{};  // share, octaves of FP1, FP2, FP3 (design: y[1] the octaves of F1)
  Candidate candidate;
};

class Searcher {
 public:
  explicit Searcher(const Problem& problem) : problem_(problem) {}

  int trials() const { return trials_; }

  // The candidate of the variables at VB for the kind of box.
  Candidate at(BoxKind kind, double VB, const std::array<double, 4>& y) {
    ++trials_;
    const double Fs = problem_.driver.Fs;
    if (kind == BoxKind::sealed)
      return evaluate(problem_, trialBox(problem_, kind, VB, 1, 0, 0, 0));
    if (problem_.mode == AlignMode::designBox && kind == BoxKind::doubleChamber)
      return evaluate(problem_, designTrial(problem_, VB, Fs * portableExp2(y[1])));
    return evaluate(problem_, trialBox(problem_, kind, VB, y[0], Fs * portableExp2(y[1]),
                                       Fs * portableExp2(y[2]), Fs * portableExp2(y[3])));
  }

  // Hooke and Jeeves' pattern search over the free variables from a start,
  // within the bounds; the steps halve until the finest.
  Point polish(BoxKind kind, double VB, Point start, int dimensions, const bool* freeVariable) {
    std::array<double, 4> step{0.1, 0.25, 0.25, 0.25};
    Point best = start;
    while (true) {
      bool moved = false;
      for (int d = 0; d < dimensions; ++d) {
        if (!freeVariable[d]) continue;
        for (const double sign : {1.0, -1.0}) {
          Point trial = best;
          trial.y[d] = clamp(d, trial.y[d] + sign * step[d]);
          if (trial.y[d] == best.y[d]) continue;
          trial.candidate = at(kind, VB, trial.y);
          if (rank(trial.candidate) < rank(best.candidate)) {
            // and on in the same direction while it pays
            Point further = trial;
            further.y[d] = clamp(d, further.y[d] + sign * step[d]);
            if (further.y[d] != trial.y[d]) {
              further.candidate = at(kind, VB, further.y);
              if (rank(further.candidate) < rank(trial.candidate)) trial = further;
            }
            best = trial;
            moved = true;
            break;
          }
        }
      }
      if (moved) continue;
      // Stuck along each variable: along the diagonals of each pair, which
      // follow a constraint's edge (a port at its longest, say) that no
      // single variable can.
      for (int d = 0; d < dimensions && !moved; ++d) {
        for (int e = d + 1; e < dimensions && !moved; ++e) {
          if (!freeVariable[d] || !freeVariable[e]) continue;
          for (const double sd : {1.0, -1.0}) {
            for (const double se : {1.0, -1.0}) {
              if (moved) break;
              Point trial = best;
              trial.y[d] = clamp(d, trial.y[d] + sd * step[d]);
              trial.y[e] = clamp(e, trial.y[e] + se * step[e]);
              if (trial.y == best.y) continue;
              trial.candidate = at(kind, VB, trial.y);
              if (rank(trial.candidate) < rank(best.candidate)) {
                best = trial;
                moved = true;
              }
            }
          }
        }
      }
      if (moved) continue;
      bool finer = false;
      for (int d = 0; d < dimensions; ++d) {
        const double finest = d == 0 ? kFinestShareStep : kFinestOctaveStep;
        if (freeVariable[d] && step[d] > finest) {
          step[d] /= 2;
          finer = true;
        }
      }
      if (!finer) return best;
    }
  }

  // The best box of the kind at VB: a coarse grid of starts, the best two
  // polished, and `seed` (a neighbour's best) polished too; without the
  // grid, the seed alone.
  Point bestAt(BoxKind kind, double VB, const std::optional<Point>& seed, bool grid = true) {
    const bool freeMode = problem_.mode == AlignMode::free && kind == BoxKind::doubleChamber;
    const bool design = problem_.mode == AlignMode::designBox && kind == BoxKind::doubleChamber;
    std::vector<Point> starts;
    const auto add = [&](std::array<double, 4> y) {
      Point p;
      p.y = y;
      p.candidate = at(kind, VB, y);
      starts.push_back(p);
    };
    if (kind == BoxKind::sealed) {
      add({1, 0, 0, 0});
      return starts.front();
    }
    if (!grid && seed) {
      // the seed alone, below
    } else if (freeMode) {
      for (const double share : {0.45, 0.65, 0.85})
        for (const double o1 : {-1.0, -0.5, 0.0, 0.5})
          for (const double o2 : {-1.5, -0.75, 0.0, 0.75, 1.5})
            for (const double o3 : {-1.5, -0.75, 0.0, 0.75, 1.5}) add({share, o1, o2, o3});
    } else {
      for (int k = -8; k <= 8; ++k) add({design ? acoustics::kDesignShare : 1, k / 4.0, 0, 0});
    }
    // the two best starts (the first of a tie), then the seed
    std::vector<Point> chosen;
    for (int pick = 0; pick < 2 && !starts.empty(); ++pick) {
      int best = -1;
      for (int k = 0; k < static_cast<int>(starts.size()); ++k) {
        bool taken = false;
        for (const Point& c : chosen) taken = taken || c.y == starts[k].y;
        if (taken) continue;
        if (best < 0 || rank(starts[k].candidate) < rank(starts[best].candidate)) best = k;
      }
      if (best >= 0) chosen.push_back(starts[best]);
    }
    if (seed) {
      Point s = *seed;
      s.candidate = at(kind, VB, s.y);
      chosen.push_back(s);
    }
    const bool freeVariables[4] = {freeMode, true, freeMode, freeMode};
    Point best = chosen.front();
    for (const Point& start : chosen) {
      const Point polished = polish(kind, VB, start, 4, freeVariables);
      if (rank(polished.candidate) < rank(best.candidate)) best = polished;
    }
    return best;
  }

 private:
  static double clamp(int d, double y) {
    const double low = d == 0 ? kLeastShare : kLowestTuning;
    const double high = d == 0 ? kMostShare : kHighestTuning;
    return y < low ? low : y > high ? high : y;
  }

  const Problem& problem_;
  int trials_ = 0;
};

}  // namespace

double cubeDepth(double VB) { return portableExp2(portableLn(VB) / (3 * kLn2)); }

BoxDesign trialBox(const Problem& problem, BoxKind kind, double VB, double share, double FP1,
                   double FP2, double FP3) {
  BoxDesign box;
  box.kind = kind;
  box.VB = VB;
  box.share = kind == BoxKind::doubleChamber ? share : 1;
  box.FP1 = FP1;
  box.FP2 = FP2;
  box.FP3 = FP3;
  box.cutEnds = problem.ends;
  box.ends = problem.ends;
  box.Ql = problem.losses.Ql;
  box.Qp = problem.losses.Qp;
  box.Qa = problem.losses.Qa;
  return box;
}

BoxDesign designTrial(const Problem& problem, double VB, double F1) {
  BoxDesign box = acoustics::designBox(VB, F1, 0, 0, 1, problem.ends);
  box.cutEnds = problem.ends;
  box.Ql = problem.losses.Ql;
  box.Qp = problem.losses.Qp;
  box.Qa = problem.losses.Qa;
  return box;
}

Candidate evaluate(const Problem& problem, BoxDesign box) {
  const Constraints& c = problem.constraints;
  const double V = problem.drive.V;
  const double speedLimit = acoustics::kPortSpeedLimit * problem.air.c;
  const int ports = acoustics::portCount(box.kind);
  // Cut as simulated, each port's air is the mass 1 / (w^2 C) of its tuning
  // whatever its diameter: the response and every volume velocity are those
  // of any diameter, and the port's speed goes as 1 / A.
  constexpr double kProbeDiameter = 0.05;
  box.D = c.D ? *c.D : kProbeDiameter;
  box.A = kPi * box.D * box.D / 4;
  Candidate out;
  const BoxCircuit probe =
      acoustics::boxCircuitOf(problem.driver, box, problem.air, problem.drive.highpass);
  const acoustics::DrivePeaks peaks = acoustics::drivePeaks(probe, c.range, V);
  double violation = 0;
  if (ports > 0) {
    double fastest = 0;  // the largest peak volume velocity
    for (int port = 0; port < ports; ++port)
      fastest = peaks.U[port] > fastest ? peaks.U[port] : fastest;
    if (c.D) {
      const double speed = fastest / box.A;
      if (speed > speedLimit) violation += speed / speedLimit - 1;
    } else {
      // The smallest diameter keeping the air under 5 % of c, and every
      // port at least kShortestPort long: L = (pi / 4) k D^2 - K D with
      // k = c^2 / (w^2 V) grows with D.
      double D = fastest > 0 ? std::sqrt(4 * (fastest / speedLimit) / kPi) : 0;
      const double tunings[] = {box.FP1, box.FP2, box.FP3};
      for (int port = 1; port <= ports; ++port) {
        const double w = 2 * kPi * tunings[port - 1];
        const double k =
            problem.air.c * problem.air.c / (w * w * acoustics::tuningVolume(box, port));
        const double K = box.cutEnds.of(port);
        const double shortest = (K + std::sqrt(K * K + kPi * k * kShortestPort)) / (kPi * k / 2);
        if (shortest > D) D = shortest;
      }
      box.D = D;
      box.A = kPi * D * D / 4;
    }
    // a port wider than the cone is no port
    if (box.A > problem.driver.Sd) violation += box.A / problem.driver.Sd - 1;
    const double longest = c.maxPort ? *c.maxPort : cubeDepth(box.VB);
    const auto lengths = acoustics::portLengths(box, problem.air);
    for (int port = 1; port <= ports; ++port) {
      const double L = lengths[port - 1];
      if (L < kShortestPort * (1 - 1e-9)) violation += 1 + (kShortestPort - L) / kShortestPort;
      if (L > longest) violation += L / longest - 1;
      const double room = acoustics::kPortAirShare * acoustics::tuningVolume(box, port);
      if (box.A * L > room) violation += box.A * L / room - 1;
    }
  }
  if (problem.driver.Xmax && peaks.X > *problem.driver.Xmax)
    violation += peaks.X / *problem.driver.Xmax - 1;
  const acoustics::Passband band = acoustics::passbandOf(probe, c.range.low, c.upTo, c.ripple, V);
  if (band.F3.side == acoustics::CornerSide::aboveRange) {
    out.F3 = std::nullopt;
    violation += 10;
  } else {
    out.F3 = band.F3.f ? *band.F3.f : c.range.low;
  }
  if (band.highest > c.ripple) violation += band.highest - c.ripple;
  if (!band.FR)
    violation += 10;
  else if (band.lowest < -c.ripple)
    violation += -c.ripple - band.lowest;
  out.box = box;
  out.violation = violation;
  out.meets = violation == 0 && out.F3.has_value();
  return out;
}

Result align(const Problem& problem) {
  const Constraints& c = problem.constraints;
  const double Vas = problem.driver.Vas;
  const double VBmin = c.VBmin ? *c.VBmin : kDefaultVBMin * Vas;
  const double VBmax = c.VBmax ? *c.VBmax : kDefaultVBMax * Vas;
  Searcher searcher(problem);
  Result result;

  // The trade-off: volumes evenly spaced in log VB, each searched afresh and
  // warm-started from the one below.
  std::vector<Point> bests;
  std::vector<double> volumes;
  const double span = portableLn(VBmax / VBmin);
  std::optional<Point> seed;
  for (int k = 0; k < kTradeoffVolumes; ++k) {
    const double VB = k == kTradeoffVolumes - 1 || VBmax == VBmin
                          ? VBmax
                          : VBmin * portableExp2(span / kLn2 * k / (kTradeoffVolumes - 1));
    const Point best = searcher.bestAt(BoxKind::doubleChamber, VB, seed);
    bests.push_back(best);
    volumes.push_back(VB);
    result.tradeoff.push_back(best.candidate);
    seed = best;
  }
  // And back down: each volume polished from the best of the one above,
  // kept where it does better (a neighbour's optimum is often the way to
  // this one's).
  for (int k = kTradeoffVolumes - 2; k >= 0; --k) {
    const Point p = searcher.bestAt(BoxKind::doubleChamber, volumes[k], bests[k + 1], false);
    if (rank(p.candidate) < rank(bests[k].candidate)) {
      bests[k] = p;
      result.tradeoff[k] = p.candidate;
    }
  }
  int bestIndex = 0;
  for (int k = 1; k < kTradeoffVolumes; ++k)
    if (rank(bests[k].candidate) < rank(bests[bestIndex].candidate)) bestIndex = k;

  // Between the best volume's neighbours, by golden section in log VB.
  Point best = bests[bestIndex];
  double bestVB = volumes[bestIndex];
  const double low = portableLn(volumes[bestIndex > 0 ? bestIndex - 1 : 0]);
  const double high =
      portableLn(volumes[bestIndex + 1 < kTradeoffVolumes ? bestIndex + 1 : bestIndex]);
  if (high > low) {
    constexpr double kGoldenShare = 0.618033988749894848204586834365638118;
    constexpr int kVolumeSteps = 8;
    const auto tryVolume = [&](double lnVB) {
      const double VB = portableExp2(lnVB / kLn2);
      const Point p = searcher.bestAt(BoxKind::doubleChamber, VB, best, false);
      if (rank(p.candidate) < rank(best.candidate)) {
        best = p;
        bestVB = VB;
      }
      return rank(p.candidate);
    };
    double a = low, b = high;
    double x1 = b - kGoldenShare * (b - a), x2 = a + kGoldenShare * (b - a);
    double r1 = tryVolume(x1), r2 = tryVolume(x2);
    for (int step = 0; step < kVolumeSteps; ++step) {
      if (r1 <= r2) {
        b = x2;
        x2 = x1;
        r2 = r1;
        x1 = b - kGoldenShare * (b - a);
        r1 = tryVolume(x1);
      } else {
        a = x1;
        x1 = x2;
        r1 = r2;
        x2 = a + kGoldenShare * (b - a);
        r2 = tryVolume(x2);
      }
    }
  }
  result.best = best.candidate;
  (void)bestVB;
  result.vented = searcher.bestAt(BoxKind::vented, result.best.box.VB, std::nullopt).candidate;
  result.sealed = searcher.bestAt(BoxKind::sealed, result.best.box.VB, std::nullopt).candidate;
  result.trials = searcher.trials();
  return result;
}

}  // namespace dualreflex::search
