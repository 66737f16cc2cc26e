#include "acoustics/model.h"

#include <cmath>

#include "base/physical.h"
#include "base/printed_number.h"
#include "base/text.h"

namespace dualreflex::acoustics {

namespace {

using physical::kAirGasConstant;
using physical::kSeaLevelPressure;
using physical::kSoundAtZeroCelsius;
using physical::kTwoPi;
using physical::kZeroCelsius;
constexpr double kOneMetre = 1;  // where the pressure is taken
// All three Q's given may disagree by this much.
// Qts given with Qes and Qms agrees with them within this many percent.
constexpr int kQTolerancePercent = 1;
constexpr double kQTolerance = kQTolerancePercent / 100.0;
static_assert(kQTolerance == 0.01);

bool positive(double x) { return x > 0 && std::isfinite(x); }

}  // namespace

Air airAtTemperature(double T) {
  const double c = kSoundAtZeroCelsius * std::sqrt(1 + T / kZeroCelsius);
  const double rho = kSeaLevelPressure / (kAirGasConstant * (kZeroCelsius + T));
  return {T, c, rho};
}

Air airAtSpeed(double c) {
  const double ratio = c / kSoundAtZeroCelsius;
  const double T = kZeroCelsius * (ratio * ratio - 1);
  return {T, c, airAtTemperature(T).rho};
}

namespace {

// The datasheet's first problem: a required value missing (when `complete`),
// or a value given that is not finite and positive (Le: not negative).
std::optional<DatasheetError> firstProblem(const Datasheet& sheet, bool complete) {
  struct Entry {
    const char* name;
    const std::optional<double>& value;
    bool required;
    bool zeroAllowed;
  };
  const Entry entries[] = {
      {"Fs", sheet.Fs, true, false},      {"Qes", sheet.Qes, false, false},
      {"Qms", sheet.Qms, false, false},   {"Qts", sheet.Qts, false, false},
      {"Vas", sheet.Vas, true, false},    {"Re", sheet.Re, true, false},
      {"Le", sheet.Le, false, true},      {"Sd", sheet.Sd, true, false},
      {"Xmax", sheet.Xmax, false, false},
  };
  for (const Entry& entry : entries) {
    if (!entry.value) {
      if (entry.required && complete) return DatasheetError{entry.name, "missing"};
      continue;
    }
    const double x = *entry.value;
    if (entry.zeroAllowed ? !(x >= 0 && std::isfinite(x)) : !positive(x))
      return DatasheetError{entry.name,
                            entry.zeroAllowed ? "must not be negative" : "must be positive"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<DatasheetError> valueProblem(const Datasheet& sheet) {
  return firstProblem(sheet, false);
}

std::variant<Driver, DatasheetError> completeDatasheet(const Datasheet& sheet) {
  if (auto problem = firstProblem(sheet, true)) return *problem;

  Driver driver{*sheet.Fs, 0,         0, *sheet.Vas, *sheet.Re, sheet.Le.value_or(0),
                *sheet.Sd, sheet.Xmax};
  const std::optional<double>& Qes = sheet.Qes;
  const std::optional<double>& Qms = sheet.Qms;
  const std::optional<double>& Qts = sheet.Qts;
  if (Qes && Qms) {
    driver.Qes = *Qes;
    driver.Qms = *Qms;
    const double implied = driver.Qts();
    if (Qts && std::fabs(*Qts - implied) > kQTolerance * implied)
      return DatasheetError{
          "Qts", filled("disagrees with Qes and Qms by more than {} % (they give Qts = {})",
                        {std::to_string(kQTolerancePercent), printedG(implied, 4)})};
  } else if (Qts && (Qes || Qms)) {
    // 1/Qts = 1/Qes + 1/Qms: the one given must be the larger.
    const char* given = Qes ? "Qes" : "Qms";
    const double known = Qes ? *Qes : *Qms;
    if (!(known > *Qts)) return DatasheetError{given, "must be larger than Qts"};
    const double other = 1 / (1 / *Qts - 1 / known);
    driver.Qes = Qes ? known : other;
    driver.Qms = Qes ? other : known;
  } else {
    return DatasheetError{Qes ? "Qms" : "Qes", "missing (two of Qes, Qms and Qts are needed)"};
  }
  return driver;
}

std::variant<CompletedDatasheet, DatasheetError> completeDatasheetLeniently(
    const Datasheet& sheet) {
  constexpr double kQWarningTolerance = 0.05;
  if (!(sheet.Qes && sheet.Qms && sheet.Qts)) {
    auto made = completeDatasheet(sheet);
    if (auto* error = std::get_if<DatasheetError>(&made)) return *error;
    return CompletedDatasheet{std::get<Driver>(made), std::nullopt};
  }
  // All three given: judge Qts against the others here, the rest as always.
  Datasheet withoutQts = sheet;
  withoutQts.Qts.reset();
  if (auto problem = firstProblem(sheet, true)) return *problem;
  auto made = completeDatasheet(withoutQts);
  if (auto* error = std::get_if<DatasheetError>(&made)) return *error;
  const Driver driver = std::get<Driver>(made);
  const double implied = driver.Qts();
  const double off = std::fabs(*sheet.Qts - implied);
  if (off > kQWarningTolerance * implied)
    return DatasheetError{"Qts",
                          filled("disagrees with Qes and Qms by more than 5 % (they give Qts = {})",
                                 {printedG(implied, 4)})};
  if (off > kQTolerance * implied) return CompletedDatasheet{driver, implied};
  return CompletedDatasheet{driver, std::nullopt};
}

std::optional<std::string> boxProblem(const Box& box) {
  const struct {
    const char* name;
    double value;
  } volumes[] = {{"V1", box.V1}, {"V2", box.V2}, {"A", box.A}, {"D", box.D}, {"F1", box.F1}};
  for (const auto& [name, value] : volumes)
    if (!positive(value)) return std::string(name) + " must be positive";
  if (!positive(box.LVD))
    return std::string("LVD is not positive: the box has no ports to simulate");
  if (!(box.K >= 0 && std::isfinite(box.K))) return std::string("K must not be negative");
  if (!(box.Ql > 0)) return std::string("Ql must be positive");
  if (!(box.Qp > 0)) return std::string("Qp must be positive");
  return std::nullopt;
}

DriverElements driverElementsOf(const Driver& driver, const Air& air) {
  DriverElements e;
  const double rc2 = air.rho * air.c * air.c;
  const double ws = kTwoPi * driver.Fs;
  e.Re = driver.Re;
  e.Le = driver.Le;
  e.Sd = driver.Sd;
  e.Cms = driver.Vas / (rc2 * driver.Sd * driver.Sd);
  e.Mms = 1 / (ws * ws * e.Cms);
  e.Rms = ws * e.Mms / driver.Qms;
  e.Bl = std::sqrt(ws * e.Mms * driver.Re / driver.Qes);
  return e;
}

Circuit circuitOf(const Driver& driver, const Box& box, const Air& air) {
  Circuit e;
  static_cast<DriverElements&>(e) = driverElementsOf(driver, air);
  const double rc2 = air.rho * air.c * air.c;
  const double wr = kTwoPi * box.F1;
  e.C1 = box.V1 / rc2;
  e.C2 = box.V2 / rc2;
  e.G1 = wr * e.C1 / box.Ql;
  e.G2 = wr * e.C2 / box.Ql;
  e.M = air.rho * (box.LVD + box.K * box.D) / box.A;
  e.Rp = wr * e.M / box.Qp;
  e.A = box.A;
  e.D = box.D;
  e.rho = air.rho;
  e.c = air.c;
  e.Xmax = driver.Xmax;
  return e;
}

State solve(const Circuit& e, double f, double V) {
  State s;
  s.f = f;
  s.w = kTwoPi * f;
  const Complex jw{0, s.w};
  const Complex Ze = e.Re + jw * e.Le;
  const Complex Zm = e.Rms + jw * e.Mms + 1 / (jw * e.Cms);
  const Complex Yp = 1 / (e.Rp + jw * e.M);  // each port
  const Complex Y1 = e.G1 + jw * e.C1;       // V1 to the outside: its air and its leak
  const Complex Y2 = e.G2 + jw * e.C2;
  // The chambers, fed by q = -Sd u into V1:
  //   (Y1 + 2 Yp) p1 - Yp p2 = q,   -Yp p1 + (Y2 + 2 Yp) p2 = 0,
  // so p1 = q D2 / det and p2 = q Yp / det (Cramer).
  const Complex D2 = Y2 + 2 * Yp;
  const Complex det = (Y1 + 2 * Yp) * D2 - Yp * Yp;
  // The cone: Zm u = Bl i + Sd p1 = Bl i - Sd^2 (D2 / det) u, so u = Bl i det / N;
  // N stays finite where the box behind the cone is an open circuit (det = 0).
  const Complex N = Zm * det + e.Sd * e.Sd * D2;
  // The coil: V = Ze i + Bl u.
  s.Z = Ze + e.Bl * e.Bl * det / N;
  s.i = Complex{V, 0} / s.Z;
  const Complex force = e.Bl * s.i / N;  // Bl i / N
  s.u = det * force;
  s.p1 = -e.Sd * D2 * force;
  s.p2 = -e.Sd * Yp * force;
  s.U1 = Yp * s.p1;
  s.U2 = Yp * (s.p1 - s.p2);
  s.U3 = Yp * s.p2;
  s.Ut = e.Sd * s.u + s.U1 + s.U3;
  s.p = jw * e.rho * s.Ut / (kTwoPi * kOneMetre);
  return s;
}

Complex pressureAt(const Circuit& circuit, double f, double V) { return solve(circuit, f, V).p; }

}  // namespace dualreflex::acoustics
