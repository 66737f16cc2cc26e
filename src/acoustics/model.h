#pragma once
// The double-chamber reflex box with its driver as a lumped-element circuit,
// in SI units (m, m^2, m^3, s, kg, Pa, ohm, H), solved one frequency at a time:
//
//   driver   Ze = Re + jw Le;  Zm = Rms + jw Mms + 1/(jw Cms);  force Bl i
//   chambers V1 (the driver's) and V2: C = V / (rho c^2) with a leak G = wr C / Ql
//   ports    three equal ones, Zp = Rp + jw M, M = rho (LVD + K D) / A,
//            Rp = wr M / Qp, wr = 2 pi F1: port 1 V1 -> outside, port 2 V1 -> V2
//            through the partition, port 3 V2 -> outside
//   nodes    V1 fed by the cone's rear (-Sd u), drained by ports 1 and 2;
//            V2 fed by port 2, drained by port 3; the cone pushed by Bl i and Sd p1
//   output   Ut = Sd u + U1 + U3 (the leaks' air is lost, not radiated);
//            p = jw rho Ut / (2 pi x 1 m), the pressure at 1 m in half space
//
// Phasors are RMS and the drive voltage is real. Doc: doc/acoustics.md.
//
// The same bits on every machine: only +, -, x, / and sqrt (acoustics/complex.h,
// base/portable_math.h), all in IEEE double, built with -ffp-contract=off
// so that no compiler fuses a multiply and an add into one rounding (GCC does
// on aarch64 by default; x86-64 without FMA and WebAssembly cannot).
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "acoustics/complex.h"

namespace dualreflex::acoustics {

/// Ql or Qp without any loss.
inline constexpr double kLossless = std::numeric_limits<double>::infinity();

/// The air: temperature (degrees Celsius), speed of sound (m/s), density (kg/m^3).
struct Air {
  double T = 0;
  double c = 0;
  double rho = 0;
};

/// c = 331.3 sqrt(1 + T / 273.15), rho = 101325 / (287.05 (273.15 + T)).
Air airAtTemperature(double T);

/// The air whose speed of sound is c: the T that gives it, and rho from that T.
Air airAtSpeed(double c);

/// A driver's small-signal parameters in SI: Hz, m^3, ohm, H, m^2, m.
struct Driver {
  double Fs = 0;
  double Qes = 0;
  double Qms = 0;
  double Vas = 0;
  double Re = 0;
  double Le = 0;
  double Sd = 0;
  std::optional<double> Xmax;  // peak, one way; unknown when empty

  /// 1 / Qts = 1 / Qes + 1 / Qms.
  double Qts() const { return 1 / (1 / Qes + 1 / Qms); }
};

/// A datasheet as given: any parameter may be missing. SI units, as Driver.
struct Datasheet {
  std::optional<double> Fs, Qes, Qms, Qts, Vas, Re, Le, Sd, Xmax;
};

/// What is wrong with a datasheet: the parameter by its name ("Fs", "Qts")
/// and the problem in words ("missing", "must be positive", ...).
struct DatasheetError {
  std::string parameter;
  std::string problem;
};

/// The driver of a datasheet. Fs, Vas, Re and Sd are needed, with two of
/// Qes, Qms and Qts (1/Qts = 1/Qes + 1/Qms gives the third; all three given
/// must agree within 1 %). Le may be missing (0) or 0; Xmax may be missing.
/// Every value given must be finite and positive (Le: not negative).
std::variant<Driver, DatasheetError> completeDatasheet(const Datasheet& sheet);

/// A datasheet's driver and what the caller should warn of: all three Q's
/// given that disagree by more than 1 % but at most 5 % (datasheets are
/// rounded) give the driver of Qes and Qms and the Qts they give.
struct CompletedDatasheet {
  Driver driver;
  std::optional<double>
      impliedQts;  // the Qts that Qes and Qms give, when the sheet's is off by 1 to 5 %
};

/// completeDatasheet, but a Qts off by more than 1 % and at most 5 % is a
/// warning (impliedQts), not an error; past 5 % it is the error "Qts".
std::variant<CompletedDatasheet, DatasheetError> completeDatasheetLeniently(const Datasheet& sheet);

/// The first value given that completeDatasheet would refuse on its own (not
/// finite and positive; Le: negative), whatever is missing.
std::optional<DatasheetError> valueProblem(const Datasheet& sheet);

/// The box of a design, SI: chambers V1 and V2 (m^3); each port's area A
/// (m^2), length LVD (m) and diameter D (m; the equivalent diameter of a
/// slot); K the end correction in diameters; F1 the lower tuning (Hz, sets
/// wr for the losses); Ql and Qp the leak and port losses (kLossless: none).
struct Box {
  double V1 = 0;
  double V2 = 0;
  double A = 0;
  double LVD = 0;
  double D = 0;
  double K = 1;
  double F1 = 0;
  double Ql = 10;
  double Qp = 100;
};

/// Why the box cannot be simulated, in words ("LVD is not positive: ..."),
/// or empty when it can.
std::optional<std::string> boxProblem(const Box& box);

/// The driver's electrical and mechanical elements, SI, in any box.
struct DriverElements {
  double Re = 0, Le = 0, Bl = 0, Sd = 0, Mms = 0, Cms = 0, Rms = 0;
};

/// The driver's elements from its parameters in the air:
/// Cms = Vas / (rho c^2 Sd^2), Mms = 1 / (ws^2 Cms), Rms = ws Mms / Qms,
/// Bl^2 = ws Mms Re / Qes (ws = 2 pi Fs).
DriverElements driverElementsOf(const Driver& driver, const Air& air);

/// The circuit's elements, SI, and what the results need besides: the
/// driver's (DriverElements), then the box's and the air's.
struct Circuit : DriverElements {
  // the chambers: compliance and leak conductance
  double C1 = 0, C2 = 0, G1 = 0, G2 = 0;
  // each of the three ports: acoustic mass and resistance, area, diameter
  double M = 0, Rp = 0, A = 0, D = 0;
  // the air
  double rho = 0, c = 0;
  std::optional<double> Xmax;  // m
};

/// The elements of a driver in a box in the air: the driver's as
/// driverElementsOf gives them; C1, C2, G1, G2, M, Rp as the header says.
Circuit circuitOf(const Driver& driver, const Box& box, const Air& air);

/// Every current, velocity and pressure of the circuit at one frequency
/// (RMS phasors, SI): the coil current i, the cone velocity u (outwards),
/// the chamber pressures p1 and p2, the port volume velocities U1 (V1 ->
/// outside), U2 (V1 -> V2), U3 (V2 -> outside), the radiated Ut, the
/// pressure p at 1 m, and the electrical input impedance Z = V / i.
struct State {
  double f = 0;
  double w = 0;
  Complex i, u, p1, p2, U1, U2, U3, Ut, p, Z;
};

/// The circuit driven by V volts RMS at f > 0 Hz.
State solve(const Circuit& circuit, double f, double V);

/// The pressure at 1 m alone (what solve gives as p).
Complex pressureAt(const Circuit& circuit, double f, double V);

}  // namespace dualreflex::acoustics
