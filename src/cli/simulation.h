#pragma once
// The command line's side of the simulation: the run's choices (the driver's
// parameters, the drive, the losses, the grid), one design's box with its
// driver simulated, and the forms it is written in. The physics is in
// acoustics/; here are only the conversions at its edge and the digits.
#include <optional>
#include <string>
#include <vector>

#include "acoustics/model.h"
#include "acoustics/response.h"
#include "calculator/design.h"
#include "chart/response_chart.h"
#include "cli/driver_input.h"
#include "cli/options.h"

namespace dualreflex {

struct ComputedDesign;

/// The run's choices for the simulation, the same for every design.
struct SimulationSettings {
  DriverTexts driver;  // --driver FILE, then the options over it
  bool driverFile = false;  // --driver given: a driver even when the file names no parameter
  std::optional<double> voltage, power;
  double Ql = 10, Qp = 100;
  std::vector<double> frequencies;
  bool response = false;
  /// Whether the run is given a driver: a driver file, or any parameter.
  bool hasDriver() const;
};

/// Reads the options' choices; the usage error's words when one is not a
/// value it can be (or the driver file cannot be read).
std::optional<std::string> readSimulationSettings(const Options& options, SimulationSettings& settings);

/// `over` on top of `under`: a parameter given in `over` replaces the one below.
DriverTexts overlaid(const DriverTexts& under, const DriverTexts& over);

/// The driver of the parameters as typed; empty, with the words naming the
/// parameter (as an option "--fs", or as a column "fs"), when one is missing,
/// not positive, not a value or disagrees with the others.
std::optional<acoustics::Driver> readDriver(const DriverTexts& texts, bool asColumns, std::string& problem);

/// The words for the first parameter typed that is not a value or not
/// positive, as options name them ("--fs"), whatever is missing: the run's
/// parameters that a batch's rows complete.
std::optional<std::string> driverValuesProblem(const DriverTexts& texts);

/// One design with its driver: the response on the run's grid and its summary.
struct Simulation {
  acoustics::Driver driver;
  acoustics::Air air;
  double V = 0;          // the drive, RMS volts
  double D = 0;          // the design's port diameter (DEQ for a slot), in its unit
  UnitSystem units = UnitSystem::metric;
  double F1 = 0, F2 = 0;
  std::vector<acoustics::Row> rows;
  acoustics::Summary summary;
};

/// The design's box with the driver, simulated; empty, with the words, when
/// the box has no ports to simulate (LVD not positive) or cannot be.
std::optional<Simulation> simulate(const ComputedDesign& design, const acoustics::Driver& driver,
                                   const SimulationSettings& settings, std::string& problem);

/// The warnings of a simulation: the cone past Xmax, a port's air past 5 %
/// of the speed of sound, at this drive.
std::vector<std::string> simulationWarnings(const Simulation& simulation);

/// The summary as lines after the design's results.
std::string summaryText(const Simulation& simulation);
/// The response as a table with the units in its header.
std::string responseText(const Simulation& simulation);
/// The summary's CSV columns: the header's (",L0,F3,...") and a row's.
std::string summaryCsvHeader();
std::string summaryCsv(const Simulation* simulation);
/// The response's CSV: its header, and the rows of design number `design`.
std::string responseCsvHeader();
std::string responseCsv(int design, const Simulation& simulation);
/// The JSON members ,"summary":{...} and ,"response":[...].
std::string summaryJson(const Simulation& simulation);
std::string responseJson(const Simulation& simulation);
/// What the response charts draw of a simulation, titled with the system's name.
ResponsePlot responsePlotOf(const Simulation& simulation, const std::string& name);
/// The summary for the builder's table.
std::string summaryTable(const Simulation& simulation);

}  // namespace dualreflex
