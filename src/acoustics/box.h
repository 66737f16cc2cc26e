#pragma once
// The box generalised: a free double-chamber box (V1's share of VB and each
// port's own tuning with its chamber), a plain vented box (one port on VB)
// and a sealed box, each port with its own end correction, the chambers with
// fibre fill's absorption, and a Butterworth high-pass on the drive. The same
// circuit as acoustics/model.h (which stays the design's box of the program);
// doc/acoustics.md, "The free box", says how each element is defined.
//
// The same bits on every machine: +, -, x, / and sqrt only, as model.h.
#include <array>
#include <optional>
#include <string>

#include "acoustics/model.h"
#include "acoustics/response.h"

namespace dualreflex::acoustics {

enum class BoxKind { doubleChamber, vented, sealed };

/// The end correction of each port, in diameters: the air moving in a port
/// of length L and diameter D is a mass of the length L + K D.
struct EndCorrections {
  double port1 = 0.732;  // V1 -> outside: flanged on the baffle, free inside
  double port2 = 0.85;   // V1 -> V2: flanged on both sides of the partition
  double port3 = 0.732;  // V2 -> outside
  constexpr double of(int port) const { return port == 1 ? port1 : port == 2 ? port2 : port3; }
};

/// The real ports' ends (flanged on the baffle and free inside: 0.732 D;
/// through the partition, flanged on both sides: 0.85 D).
inline constexpr EndCorrections kRealEnds{0.732, 0.85, 0.732};

/// One K for every port (the builder's --end-correction, or the design's 1).
constexpr EndCorrections sameEnds(double K) { return {K, K, K}; }

/// The design's share of VB for V1 (V1 = 2 V2).
inline constexpr double kDesignShare = 2.0 / 3;

/// A box as the builder describes it, SI. The ports' lengths follow from the
/// tunings by the vent formula LVD_n = A c^2 / ((2 pi FP_n)^2 V_n) - K_n D
/// with the cut's end corrections; the simulation takes `ends`.
struct BoxDesign {
  BoxKind kind = BoxKind::doubleChamber;
  double VB = 0;                // m^3, both chambers
  double share = kDesignShare;  // V1 = share VB, V2 = (1 - share) VB (double chamber)
  // Hz: port 1 with V1 (the vented box: with VB), ports 2 and 3 with V2
  double FP1 = 0, FP2 = 0, FP3 = 0;
  double A = 0;                          // m^2: each port's area
  double D = 0;                          // m: each port's diameter (a slot's equivalent diameter)
  EndCorrections cutEnds = sameEnds(1);  // what the lengths are cut with
  EndCorrections ends = kRealEnds;       // what the air in the ports does
  double Ql = 10;                        // the chambers' leaks
  double Qp = 100;                       // the ports' resistance
  double Qa = kLossless;                 // the chambers' absorption (fibre fill)
  // Hz: the frequency the losses are referred to; 0: the box's own (the
  // lower lossless impedance minimum; the sealed box's fc)
  double Fr = 0;
};

/// The design's box of VB and F1: share 2/3, FP1 = FV = F1 / 1.126, FP2 =
/// FP3 = sqrt 2 FV (the same port on the half volume), the losses referred to
/// F1. Its ports are cut with K D and simulated with `ends`.
BoxDesign designBox(double VB, double F1, double A, double D, double K, const EndCorrections& ends);

/// The number of ports of a kind of box: 3, 1 or 0.
int portCount(BoxKind kind);

/// The chambers' volumes: V1 (VB for the vented and the sealed box) and V2 (0).
std::array<double, 2> chamberVolumes(const BoxDesign& box);

/// The cut length of each port (m; 0 for a port the box has not).
std::array<double, 3> portLengths(const BoxDesign& box, const Air& air);

/// The chamber whose air tunes a port: V1 for port 1, V2 for ports 2 and 3.
double tuningVolume(const BoxDesign& box, int port);

/// Why the box cannot be built or simulated, in words, or empty: the
/// volumes and the tunings positive, 0 < share < 1, every port's length
/// positive and, unless `portAirAllowed`, its air at most a quarter of its
/// tuning chamber (the design's own box is simulated as designed, where the
/// design warns of the ports' air instead).
std::optional<std::string> boxDesignProblem(const BoxDesign& box, const Air& air,
                                            bool portAirAllowed = false);

/// The port's air may take at most this share of its chamber.
inline constexpr double kPortAirShare = 0.25;

/// A Butterworth high-pass of order 1 to 8 at F Hz on the drive; order 0:
/// none.
struct Highpass {
  double F = 0;
  int order = 0;
};

inline constexpr int kMostHighpassOrder = 8;

/// The filter's complex gain at f Hz (1 without a filter).
Complex highpassGain(const Highpass& filter, double f);

/// The elements of a driver in a general box, SI, and the drive's filter.
struct BoxCircuit {
  BoxKind kind = BoxKind::doubleChamber;
  double Re = 0, Le = 0, Bl = 0, Sd = 0, Mms = 0, Cms = 0, Rms = 0;
  double C1 = 0, C2 = 0, G1 = 0, G2 = 0;  // the chambers: compliance, leak and absorption
  std::array<double, 3> M{}, Rp{};        // each port's mass and resistance (0: no port)
  double A = 0, D = 0;
  double rho = 0, c = 0;
  double Fr = 0;               // Hz: the losses' reference
  std::optional<double> Xmax;  // m
  Highpass highpass;
};

/// The circuit of a driver in the box in the air, driven through the filter.
/// Each chamber's conductance to the outside is wr C (1 / Ql + 1 / Qa): the
/// leak and the fill's absorption, a resistance Qa / (wr C) in parallel with
/// the chamber's compliance, both lost air. The box must be one that
/// boxDesignProblem accepts.
BoxCircuit boxCircuitOf(const Driver& driver, const BoxDesign& box, const Air& air,
                        const Highpass& highpass = {});

/// Every current, velocity and pressure at f Hz (as acoustics::solve), for V
/// volts RMS before the filter. A port the box has not carries nothing.
State solveBox(const BoxCircuit& circuit, double f, double V);

/// The row at f for V volts before the filter, in the units of Row; the
/// group delay includes the filter's.
Row boxRowAt(const BoxCircuit& circuit, double f, double V);

/// The same from the circuit's state at its frequency (solveBox's).
Row boxRowOf(const BoxCircuit& circuit, const State& s, double V);

/// The lossless impedance minima of the box as built (the cone held still,
/// no losses): the box's own resonances, low and high (the vented box has
/// one, the sealed box none). Hz.
struct BuiltTunings {
  std::optional<double> F1;
  std::optional<double> F2;
};
BuiltTunings builtTunings(const BoxCircuit& circuit);

}  // namespace dualreflex::acoustics
