#pragma once
// The response of a circuit (acoustics/model.h) over a logarithmic grid of
// frequencies, one row per frequency in the units that a builder reads, and a
// summary of it: the reference level, the lower corner, the peaks and the
// drive at which the cone or a port reaches its limit.
#include <optional>
#include <vector>

#include "acoustics/model.h"

namespace dualreflex::acoustics {

/// f_k = low x 2^(k / perOctave), k = 0, 1, ... while f_k <= high (high itself
/// when it lies on the grid, to within a relative 1e-9).
struct Grid {
  double low = 10;
  double high = 500;
  int perOctave = 24;
};

/// The grid's frequencies in Hz; empty when low or perOctave is not positive
/// or high is below low.
std::vector<double> gridFrequencies(const Grid& grid);

/// The RMS drive voltage.
inline constexpr double kDefaultVoltage = 2.83;

/// The RMS voltage that puts W watts into Re: sqrt(W Re).
double voltageForPower(double W, double Re);

/// The response at one frequency.
struct Row {
  double F = 0;       // Hz
  double SPL = 0;     // dB re 20 uPa, at 1 m in half space, for the RMS drive
  double PHASE = 0;   // degrees of p against the voltage, in (-180, 180]
  double GD = 0;      // group delay -dphi/dw, ms
  double X = 0;       // peak cone excursion, mm
  double VP1 = 0;     // peak air velocity in port 1 (V1 -> outside), m/s
  double VP2 = 0;     // port 2 (V1 -> V2, through the partition)
  double VP3 = 0;     // port 3 (V2 -> outside)
  double Z = 0;       // the amplifier's load |Z|, ohm
  double ZPHASE = 0;  // its angle, degrees
};

/// The row at f Hz for V volts RMS. The group delay comes from the angle of
/// p(f (1 + d)) / p(f (1 - d)), d = 1e-4: no unwrapping.
Row rowAt(const Circuit& circuit, double f, double V);

/// The rows of the grid.
std::vector<Row> response(const Circuit& circuit, const std::vector<double>& frequencies, double V);

/// A port's air may reach this share of the speed of sound: 5 %.
inline constexpr int kPortSpeedLimitPercent = 5;
inline constexpr double kPortSpeedLimit = kPortSpeedLimitPercent / 100.0;
static_assert(kPortSpeedLimit == 0.05);

struct Summary {
  double L0 = 0;             // dB: the mass-controlled level, rho Bl Sd V / (2 pi Re Mms) at 1 m
  std::optional<double> F3;  // Hz: where the response first rises to L0 - 3 dB
  std::optional<double> F6;  // Hz: ... to L0 - 6 dB
  double XPEAK = 0;          // mm: the largest excursion on the grid
  double XPEAK_F = 0;        // Hz: where
  double VPPEAK = 0;         // m/s: the fastest air in any port on the grid
  int VPPEAK_PORT = 0;       // 1, 2 or 3 (the lowest of a tie)
  double VPPEAK_F = 0;       // Hz: where
  std::optional<double> VMAX_X;   // V RMS at which XPEAK reaches Xmax (with Xmax)
  std::optional<double> VMAX_VP;  // V RMS at which VPPEAK reaches 5 % of c
  double DMIN_VP = 0;             // m: the smallest diameter (DEQ for a slot) whose
                                  // air stays under 5 % of c at this drive
};

/// The mass-controlled reference level for V volts RMS, dB re 20 uPa.
double referenceLevel(const Circuit& circuit, double V);

/// The level of a pressure given as |p|^2 (Pa^2): 20 log10(|p| / 20 uPa).
double levelOfSquaredPressure(double pSquared);

/// The summary of the rows (of a grid, in rising frequency) at V volts RMS.
/// F3 and F6 are interpolated in log f between the grid points that cross
/// the level; empty when the response never reaches it on the grid, or is
/// already there at the grid's first point (the corner lies below the grid).
/// The linear model scales with V: VMAX_X = V Xmax / XPEAK, VMAX_VP =
/// V 0.05 c / VPPEAK. The tuning fixes each port's mass rho (LVD + K D) / A,
/// so its volume velocity does not depend on D and its speed goes as 1 / D^2:
/// DMIN_VP = D sqrt(VPPEAK / (0.05 c)).
Summary summarize(const Circuit& circuit, const std::vector<Row>& rows, double V);

}  // namespace dualreflex::acoustics
