#pragma once
// The figures of a box as properties of the design, not of a grid: the
// corners, the notch, the peak and the ripple, the cone's and the ports'
// peaks and the drive at which each limit is reached, found on the
// continuous model (acoustics/box.h) over a range of frequencies. The range
// is scanned at a fixed density of its own, every extreme refined by golden
// section and every crossing by bisection, both in log f, to a relative
// 1e-7 (0.01 Hz at 100 kHz): whatever grid the rows are printed on, the
// figures are the same. Doc: doc/acoustics.md, "The figures".
#include <optional>
#include <vector>

#include "acoustics/box.h"

namespace dualreflex::acoustics {

/// The range of frequencies the figures look at, Hz.
struct Range {
  double low = 10;
  double high = 500;
  friend bool operator==(const Range&, const Range&) = default;
};

/// The scan's points per octave, before refining.
inline constexpr int kScanPerOctave = 32;

/// Where a corner lies against the range.
enum class CornerSide {
  inRange,     // f is the corner
  belowRange,  // the level is above the corner's already at the range's low end
  aboveRange,  // the level never reaches it in the range: the corner lies above
};

struct Corner {
  std::optional<double> f;  // Hz, when inRange
  CornerSide side = CornerSide::aboveRange;
};

/// Which limit holds the drive at a frequency.
enum class Limit { none, x, port1, port2, port3, power };

/// "x", "port1", "port2", "port3", "power" ("" for none).
const char* limitName(Limit limit);

struct Figures {
  double L0 = 0;                 // dB: the mass-controlled level at 1 m
  Corner F3, F6;                 // from above: the highest crossing below the passband
  std::optional<double> F6_LOW;  // Hz: the lowest point at which the level rises to L0 - 6 dB
  std::optional<double>
      DIP;  // dB re L0 (negative): the deepest local minimum under L0 above F6_LOW
  std::optional<double> DIP_F;     // Hz
  double PEAK = 0;                 // dB re L0: the highest level in the range
  double PEAK_F = 0;               // Hz
  std::optional<double> RIPPLE;    // dB: the passband's peak to peak above F3 (see the doc)
  double XPEAK = 0;                // mm: the largest excursion in the range
  double XPEAK_F = 0;              // Hz
  double VPPEAK = 0;               // m/s: the fastest air in any port
  int VPPEAK_PORT = 0;             // 1..3, 0 without ports
  double VPPEAK_F = 0;             // Hz
  double PPEAK = 0;                // W: the largest heat in the coil, |i|^2 Re
  double PPEAK_F = 0;              // Hz
  std::optional<double> VMAX_X;    // V: the drive at which the cone reaches Xmax
  std::optional<double> VMAX_X_F;  // Hz: where
  std::optional<double> VMAX_VP;   // V: the drive at which a port reaches 5 % of c (at VPPEAK_F)
  std::optional<double> VMAX_P;    // V: the drive at which the coil's heat reaches pe (at PPEAK_F)
  std::optional<double> DMIN_VP;   // m: the smallest diameter keeping the ports under 5 % of c,
                                   // when the ports' ends are cut as simulated (see the doc)
  std::optional<double> F1_BUILT, F2_BUILT;  // Hz: the lossless impedance minima as built
};

/// The mass-controlled level for V volts RMS (the filter is 1 there).
double referenceLevel(const BoxCircuit& circuit, double V);

/// The scan of a range, the same for every box: its frequencies from low
/// to high (both included, kScanPerOctave an octave) and their log2, from
/// which the refining starts. Empty when low is not positive or high is
/// below it.
struct Scan {
  Range range;
  std::vector<double> f;        // Hz
  std::vector<double> octaves;  // log2 f
};
Scan scanOf(const Range& range);

/// The figures over the range at V volts RMS before the filter; pe the
/// driver's rated power (W), when known.
Figures figuresOf(const BoxCircuit& circuit, const Range& range, double V,
                  std::optional<double> pe = {});

/// The same over the range's scan, made once for many boxes.
Figures figuresOfScan(const BoxCircuit& circuit, const Scan& scan, double V,
                      std::optional<double> pe = {});

/// The highest drive at f and the level it gives: the cone within Xmax,
/// every port under 5 % of c, the coil's heat under pe; LIMIT names the
/// one that holds. Without any limit (no Xmax, no ports, no pe) MAXSPL
/// is empty.
struct LimitRow {
  double F = 0;
  std::optional<double> MAXSPL;  // dB at 1 m
  std::optional<double> VMAX;    // V RMS before the filter
  Limit LIMIT = Limit::none;
};
LimitRow limitAt(const BoxCircuit& circuit, double f, double V, std::optional<double> pe = {});

/// The same from the circuit's state at its frequency (solveBox's), as a
/// response's row has it.
LimitRow limitOf(const BoxCircuit& circuit, const State& s, double V,
                 std::optional<double> pe = {});

/// The passband above a corner, for a search: F3 from above over
/// [low, upTo]; FR the lowest point above F3 at which the level reaches
/// L0 - R (the band's entry); the highest level over [F3, upTo], the lowest
/// of the level at upTo and of every dip (local minimum) above F3, all re
/// L0. The level is within +-R of L0 from F3 up to upTo, but for its rise
/// out of F3, when FR exists, highest <= R and lowest >= -R: no dip under
/// L0 - R above F3, not even before the band's entry.
struct Passband {
  Corner F3;
  std::optional<double> FR;  // Hz
  double highest = 0;        // dB re L0, over [F3 (or low), upTo]
  double lowest = 0;         // dB re L0: the deepest dip above F3, or the level at upTo
  double atTop = 0;          // dB re L0, at upTo
};
Passband passbandOf(const BoxCircuit& circuit, double low, double upTo, double ripple, double V);

/// The drive's peaks over the range, for a search: the largest excursion
/// (m, peak), each port's largest volume velocity (m^3/s, peak) and the
/// coil's largest heat (W).
struct DrivePeaks {
  double X = 0;
  double U[3] = {0, 0, 0};
  double P = 0;
};
DrivePeaks drivePeaks(const BoxCircuit& circuit, const Range& range, double V);

}  // namespace dualreflex::acoustics
