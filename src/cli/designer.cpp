#include "cli/designer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/extended.h"
#include "base/physical.h"
#include "base/text.h"
#include "cli/excerpt.h"
#include "cli/value.h"

namespace dualreflex {

Result<RunSettings> RunSettings::read(const Options& options, FileSystem& files,
                                      std::FILE* standardInput, const Messages& messages) {
  RunSettings settings;
  PortSettings& ports = settings.ports;
  if (options.endCorrection) {
    ports.K = readEndCorrection(*options.endCorrection);
    messages.warnBeyondLimits("", *ports.K, "--end-correction");
    if (!ports.K->number) {
      return usageFailure(
          "invalid value '{}' for --end-correction: a number, free, mixed or flanged",
          {excerpt(*options.endCorrection)});
    }
  }
  if (options.temperature) {
    ports.T = Value::read(*options.temperature);
    messages.warnBeyondLimits("", *ports.T, "--temperature");
    if (!ports.T->number) return usageFailure(notANumber("--temperature", ports.T->text));
    const auto T = storeSingle(*ports.T->number);
    if (T && *T <= -static_cast<float>(physical::kZeroCelsius))
      return usageFailure(
          "invalid value '{}' for --temperature: at or below absolute zero (-273.15)",
          {excerpt(ports.T->text)});
  }
  settings.columns.K = ports.K.has_value();
  settings.columns.T = ports.T.has_value();
  auto simulation = readSimulationSettings(options, files, standardInput);
  if (!simulation) return std::move(simulation).failure();
  settings.simulation = std::move(*simulation);
  settings.columns.response = settings.simulation.response;
  auto build = BuildSettings::read(options, settings.simulation.driverVolume);
  if (!build) return std::move(build).failure();
  settings.build = std::move(*build);
  settings.columns.build = settings.build.wanted;
  settings.columns.freeBox = settings.simulation.box.freeBox();
  return settings;
}

Status RunSettings::readDriver(bool rowsMayComplete) {
  columns.summary = simulation.hasDriver() || rowsMayComplete;
  if (!simulation.hasDriver()) return {};
  if (rowsMayComplete) return checkDriverValues(simulation.driver, simulation.driverNames);
  auto read = dualreflex::readDriver(simulation.driver, false, simulation.driverNames);
  if (!read) return std::move(read).failure();
  driver = *read;
  return {};
}

Result<ComputedDesign> Designer::design(const DesignRequest& request, Naming naming,
                                        const std::string& where, int number) const {
  const auto beyondLimits = [&](Given given, const Value& value) {
    messages_.warnBeyondLimits(where, value, nameOf(given, naming));
  };
  beyondLimits(Given::VB, request.VB);
  beyondLimits(Given::F1, request.F1);
  if (request.W) {
    beyondLimits(Given::W, *request.W);
    beyondLimits(Given::H, *request.H);
  } else {
    beyondLimits(Given::D, request.D);
  }
  auto design = computeRequest(request, settings_.ports, naming);
  if (!design) return design;
  design->number = number;
  if (Status simulated = simulate(*design, request); !simulated)
    return std::move(simulated).failure();
  if (settings_.build.wanted) plan(*design);
  return design;
}

namespace {

// The box that a design is built as: its chambers, the ports' diameter and
// each port's length. The design's box has one length LVD for all three; a
// box whose ports differ gives its own three here.
struct BoxToCut {
  double V1, V2, D;
  std::array<double, 3> lengths;
};

// The design's box, or the free box when the simulation cut its ports to
// their own tunings: V1 its share of VB (2/3 unless given), each port its
// own length.
BoxToCut boxToCut(const ComputedDesign& design, const std::optional<double>& share) {
  const DesignRecord& r = design.record;
  if (design.simulation && design.simulation->freeBox) {
    const double VB = r.VB;
    const double V1 = share ? *share * VB : static_cast<double>(r.V1);
    return {V1, VB - V1, r.D, design.simulation->LVD};
  }
  return {r.V1, r.V2, r.D, {r.LVD, r.LVD, r.LVD}};
}

}  // namespace

// The box to cut for the design, and its warnings (a port that needs a bend).
void Designer::plan(ComputedDesign& design) const {
  if (design.W) {
    design.build = BuiltBox{};
    design.build->fault = "no build plan: '--build' places round ports, not a slot";
    return;
  }
  const BoxToCut box = boxToCut(design, settings_.simulation.box.share);
  design.build = buildBox(settings_.build, design.units, box.V1, box.V2, box.D, box.lengths);
  for (std::string& warning : buildWarnings(*design.build))
    design.warnings.push_back(std::move(warning));
}

// The names of a driver file's parameters that a batch row does not give.
DriverNames rowNames(DriverNames names, const DriverTexts& row) {
  for (int p = 0; p < kDriverParameterCount; ++p)
    if (row[p]) names[p].clear();
  return names;
}

// The design's simulation, when the run or the request has a driver (a
// batch row's parameters over the run's).
Status Designer::simulate(ComputedDesign& design, const DesignRequest& request) const {
  const bool rowDriver = std::any_of(request.driver.begin(), request.driver.end(),
                                     [](const auto& p) { return p.has_value(); });
  const SimulationSettings& simulation = settings_.simulation;
  if (!settings_.driver && !rowDriver && !simulation.hasDriver()) return {};
  // The run's parameters were read and checked once; read again here for
  // what the driver's datasheet says beside its driver (Pe, a Qts off).
  const auto driver = readDriverReading(overlaid(simulation.driver, request.driver), true,
                                        rowNames(simulation.driverNames, request.driver));
  if (!driver) return driver.failure();
  auto simulated = dualreflex::simulate(design, *driver, simulation);
  if (!simulated) return std::move(simulated).failure();
  design.simulation = std::move(*simulated);
  for (std::string& warning : simulationWarnings(*design.simulation))
    design.warnings.push_back(std::move(warning));
  return {};
}

}  // namespace dualreflex
