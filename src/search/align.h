#pragma once
// The search for the box that suits a driver: the lowest F3 (taken from
// above) with the level within +-R dB of L0 from F3 up to a frequency, the
// cone within Xmax and every port under 5 % of c at the drive, every port
// cut to a positive length of at most a maximum, its air at most a quarter
// of its chamber. Over the design's box (VB and F1) or the free
// double-chamber box (VB, V1's share and the three ports' tunings); beside
// the best, the best F3 at about ten volumes across the bounds, and the
// best plain vented box and the sealed box of the best's volume.
//
// Knows no option, file or text: SI in, boxes out. Deterministic: the same
// bits on every machine and every run (the acoustics room's arithmetic, a
// fixed order of trials, no randomness). Doc: doc/acoustics.md, "The search".
#include <optional>
#include <vector>

#include "acoustics/box.h"
#include "acoustics/figures.h"
#include "acoustics/model.h"

namespace dualreflex::search {

/// A port goes through a board at least this thick, m: no box has a shorter.
inline constexpr double kShortestPort = 0.01;

enum class AlignMode {
  designBox,  // V1 = 2 V2, the ports at FV, sqrt 2 FV, sqrt 2 FV: VB and F1 free
  free,       // VB, V1's share and the three tunings free
};

/// The drive: V volts RMS before the high-pass.
struct Drive {
  double V = acoustics::kDefaultVoltage;
  acoustics::Highpass highpass;
};

struct Constraints {
  double ripple = 1;              // dB: the level within +-ripple of L0 from F3 up to upTo
  double upTo = 200;              // Hz
  std::optional<double> maxPort;  // m: the longest port; unless given the depth of a cube of VB
  std::optional<double> VBmin, VBmax;  // m^3: unless given 0.1 and 3 Vas
  std::optional<double> D;          // m: unless given the smallest keeping the ports under 5 % of c
  acoustics::Range range{10, 500};  // Hz: where the limits hold; low is also F3's floor
};

struct Losses {
  double Ql = 10;
  double Qp = 100;
  double Qa = acoustics::kLossless;
};

struct Problem {
  acoustics::Driver driver;
  acoustics::Air air;
  Drive drive;
  Constraints constraints;
  AlignMode mode = AlignMode::designBox;
  // The ports' ends, for the cut and the simulation alike: the boxes found
  // tune where their ports say.
  acoustics::EndCorrections ends = acoustics::kRealEnds;
  Losses losses;
};

/// A box tried, with what it gives.
struct Candidate {
  acoustics::BoxDesign box;
  bool meets = false;        // every constraint holds
  std::optional<double> F3;  // Hz, from above over [range.low, upTo]; range.low when the
                             // level is within 3 dB there already
  double violation = 0;      // how far the constraints are missed (0 when met)
};

struct Result {
  Candidate best;
  std::vector<Candidate> tradeoff;  // the best at each of about ten volumes, rising
  Candidate vented;                 // the best plain vented box of best's VB
  Candidate sealed;                 // the sealed box of best's VB
  int trials = 0;                   // boxes simulated
};

/// The best box and the trade-off for the problem.
Result align(const Problem& problem);

/// The box of a kind with the problem's ends and losses: VB (m^3), V1's
/// share, the tunings (Hz; the design's box: FP1 = F1, see below), the
/// port's diameter set later by evaluate. For AlignMode::designBox's boxes
/// use designTrial.
acoustics::BoxDesign trialBox(const Problem& problem, acoustics::BoxKind kind, double VB,
                              double share, double FP1, double FP2, double FP3);

/// The design's box of VB and F1 with the problem's ends and losses.
acoustics::BoxDesign designTrial(const Problem& problem, double VB, double F1);

/// The box simulated and checked: its ports' diameter set (the problem's D,
/// or the smallest keeping every port under 5 % of c) and F3 and the
/// constraints evaluated.
Candidate evaluate(const Problem& problem, acoustics::BoxDesign box);

/// The depth of a cube of VB, VB^(1/3), m.
double cubeDepth(double VB);

}  // namespace dualreflex::search
