#pragma once
// The command line's side of the simulation: the run's choices (the driver's
// parameters, the drive, the losses, the grid) and one design's box with its
// driver simulated; the forms it is written in are in simulation_forms.h.
// The physics is in acoustics/; here are only the conversions at its edge.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "acoustics/box.h"
#include "acoustics/figures.h"
#include "acoustics/model.h"
#include "acoustics/response.h"
#include "calculator/design.h"
#include "cli/box_options.h"
#include "cli/driver_input.h"
#include "cli/driver_parameters.h"
#include "cli/failure.h"
#include "cli/file_system.h"

namespace dualreflex {

struct ComputedDesign;
struct Options;

/// The run's choices for the simulation, the same for every design.
struct SimulationSettings {
  DriverTexts driver;       // --driver FILE, then the options over it
  DriverNames driverNames;  // the file's parameters by its lines, where no option is over them
  bool driverFile = false;  // --driver given: a driver even when the file names no parameter
  std::optional<double> voltage, power;
  double Ql = 10, Qp = 100;
  std::vector<double> frequencies;
  acoustics::Range range;  // the grid's ends: what the summary's figures look at
  acoustics::Scan scan;    // the range's scan for the figures, made once (scanOf(range))
  BoxSettings box;         // the high-pass, the fill, the free box
  bool response = false;
  std::optional<std::string> driverVolume;  // the driver file's vd, as typed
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

/// The driver of the parameters as typed (readDriver), with what its
/// datasheet says besides: the Qts that Qes and Qms give when the one given
/// is off by 1 to 5 % (a warning; more is an error), and the rated power.
struct DriverReading {
  acoustics::Driver driver;
  std::optional<double> impliedQts;
  std::optional<double> pe;  // W
};
Result<DriverReading> readDriverReading(const DriverTexts& texts, bool asColumns,
                                        const DriverNames& names = {});

/// A usage error for the first parameter typed that is not a value or not
/// positive, as options name them ("--fs"), whatever is missing: the run's
/// parameters that a batch's rows complete.
Status checkDriverValues(const DriverTexts& texts, const DriverNames& names = {});

/// One design with its driver: the response on the run's grid and its
/// summary, the figures of the box as built over the grid's range.
struct Simulation {
  acoustics::Driver driver;
  std::optional<double> pe;          // the driver's rated power, W
  std::optional<double> impliedQts;  // the Qts that Qes and Qms give, when the sheet's is off
  acoustics::Air air;
  double V = 0;  // the drive, RMS volts, before the high-pass
  acoustics::Highpass highpass;
  acoustics::Range range;
  double D = 0;  // the design's port diameter (DEQ for a slot), in its unit
  UnitSystem units = UnitSystem::metric;
  double F1 = 0, F2 = 0;
  bool realEnds = true;         // the ports simulated with their real end corrections
  bool freeBox = false;         // --share or --tune: the ports' lengths are LVD1..3
  std::array<double, 3> LVD{};  // each port's cut length in the design's unit
  std::vector<acoustics::Row> rows;
  std::vector<acoustics::LimitRow> limits;  // the highest drive at each row's frequency
  acoustics::Figures figures;
};

/// The design's box with the driver, simulated; a failed design when the
/// box has no ports to simulate (LVD not positive) or cannot be.
Result<Simulation> simulate(const ComputedDesign& design, const DriverReading& driver,
                            const SimulationSettings& settings);

/// The warnings of a simulation: a Qts off its Qes and Qms, the cone past
/// Xmax, a port's air past 5 % of the speed of sound, at this drive, the
/// box as built tuned off F1 or F2 by more than 2 %.
std::vector<std::string> simulationWarnings(const Simulation& simulation);

}  // namespace dualreflex
