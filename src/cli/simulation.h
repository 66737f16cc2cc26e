#pragma once
// The command line's side of the simulation: the run's choices (the driver's
// parameters, the drive, the losses, the grid) and one design's box with its
// driver simulated; the forms it is written in are in simulation_forms.h.
// The physics is in acoustics/; here are only the conversions at its edge.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "acoustics/model.h"
#include "acoustics/response.h"
#include "calculator/design.h"
#include "cli/driver_input.h"
#include "cli/driver_parameters.h"
#include "cli/failure.h"
#include "cli/file_system.h"

namespace dualreflex {

struct ComputedDesign;
struct Options;

/// The run's choices for the simulation, the same for every design.
struct SimulationSettings {
  DriverTexts driver;  // --driver FILE, then the options over it
  DriverNames driverNames;  // the file's parameters by its lines, where no option is over them
  bool driverFile = false;  // --driver given: a driver even when the file names no parameter
  std::optional<double> voltage, power;
  double Ql = 10, Qp = 100;
  std::vector<double> frequencies;
  bool response = false;
  /// Whether the run is given a driver: a driver file, or any parameter.
  bool hasDriver() const;
};

/// Reads the options' choices, the driver file from `files` (or with
/// --driver - from `standardInput`); a usage error when one is not a value
/// it can be (or the driver file cannot be read).
Result<SimulationSettings> readSimulationSettings(const Options& options, FileSystem& files,
                                                  std::FILE* standardInput = nullptr);

/// `over` on top of `under`: a parameter given in `over` replaces the one below.
DriverTexts overlaid(const DriverTexts& under, const DriverTexts& over);

/// The driver of the parameters as typed; a failure naming the parameter
/// when one is missing, not positive, not a value or disagrees with the
/// others: a usage error naming the option ("--fs"), or with `asColumns` a
/// failed design naming the column ("the fs column"), or as `names` calls
/// it (a driver file's line).
Result<acoustics::Driver> readDriver(const DriverTexts& texts, bool asColumns,
                                     const DriverNames& names = {});

/// A usage error for the first parameter typed that is not a value or not
/// positive, as options name them ("--fs"), whatever is missing: the run's
/// parameters that a batch's rows complete.
Status checkDriverValues(const DriverTexts& texts, const DriverNames& names = {});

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

/// The design's box with the driver, simulated; a failed design when the
/// box has no ports to simulate (LVD not positive) or cannot be.
Result<Simulation> simulate(const ComputedDesign& design, const acoustics::Driver& driver,
                            const SimulationSettings& settings);

/// The warnings of a simulation: the cone past Xmax, a port's air past 5 %
/// of the speed of sound, at this drive.
std::vector<std::string> simulationWarnings(const Simulation& simulation);

}  // namespace dualreflex
