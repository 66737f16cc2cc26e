#pragma once
// Producing a run's designs: the choices that hold for every design, read
// once from the options, and each design computed from its request and
// simulated with the driver, with what a builder should be warned of.
#include <cstdio>
#include <optional>
#include <string>

#include "acoustics/model.h"
#include "cli/design_request.h"
#include "cli/failure.h"
#include "cli/file_system.h"
#include "cli/formats.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/quantities.h"
#include "cli/simulation.h"

namespace dualreflex {

/// The run's choices, the same for every design.
struct RunSettings {
  PortSettings ports;
  SimulationSettings simulation;
  std::optional<acoustics::Driver> driver;  // the run's, when the options or a file give it whole
  CsvColumns columns;                       // the CSV form's columns beyond the design's own
  BuildSettings build;                      // --build: the box to cut

  /// The end correction, the temperature and the simulation's choices; a
  /// usage error when one is not a value it can be. A value past the number
  /// reader's limits is said.
  static Result<RunSettings> read(const Options& options, FileSystem& files,
                                  std::FILE* standardInput, const Messages& messages);
  /// The run's driver, when the options or a file give it whole; with
  /// `rowsMayComplete` (a batch with driver columns) only its values are
  /// checked. A usage error when it cannot be one.
  Status readDriver(bool rowsMayComplete);
};

class Designer {
 public:
  Designer(const RunSettings& settings, const Messages& messages)
      : settings_(settings), messages_(messages) {}

  /// Design `number` of the run: computed, and simulated when the run or
  /// the request has a driver, with its warnings (the reporter says them).
  /// A value past the reader's limits is said after `where`; a failure is
  /// the caller's to say.
  Result<ComputedDesign> design(const DesignRequest& request, Naming naming,
                                const std::string& where, int number) const;

 private:
  Status simulate(ComputedDesign& design, const DesignRequest& request) const;
  void plan(ComputedDesign& design) const;

  const RunSettings& settings_;
  const Messages& messages_;
};

}  // namespace dualreflex
