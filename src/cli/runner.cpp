#include "cli/runner.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "base/run_error.h"
#include "base/utf8.h"
#include "calculator/results.h"
#include "cli/batch_columns.h"
#include "cli/batch_reader.h"
#include "cli/design_request.h"
#include "cli/excerpt.h"
#include "cli/formats.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/plotted_sweep.h"
#include "cli/simulation.h"
#include "cli/simulation_forms.h"
#include "chart/response_chart.h"
#include "cli/sweep_product.h"
#include "printer/printer_output.h"

namespace dualreflex {

namespace {

// Whether the next read of the batch would wait right now for a writer (a
// pipe, a terminal): nothing is held and nothing is ready. A file's bytes
// are all there.
bool wouldWait(const BatchReader& reader, std::FILE* from) {
  if (reader.holdsBytes()) return false;
  const int fd = fileno(from);
  struct stat status;
  if (fd < 0 || ::fstat(fd, &status) != 0 || S_ISREG(status.st_mode)) return false;
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 0;
}

// The designs of one run: where they go, and how it went so far.
class Runner {
 public:
  Runner(const Options& options, const Outlets& outlets)
      : options_(options),
        outlets_(outlets),
        messages_(outlets.err, outlets.printerWords),
        outputs_(options, outlets.out, outlets.files, messages_) {}

  int run() { return options_.batch ? runBatch() : runCommandLine(); }

 private:
  Status readSettings();
  Status readRunDriver(bool rowsMayComplete);
  bool simulateDesign(ComputedDesign& design, const DesignRequest& request, const std::string& where);
  struct Produced {
    std::string results;
    std::string report;
    ComputedDesign design;
  };
  std::optional<Produced> produce(const DesignRequest& request, Naming naming, const std::string& where);
  void print(const DesignRecord& record, const std::string& where);
  bool deliver(const Produced& produced);
  bool chartHere() const;
  bool startResults();
  int finish(int status);
  void warn(const std::string& where, const std::vector<std::string>& warnings);
  void sayHeldWarnings();
  struct HeldWarning;
  void say(const HeldWarning& held) const;
  int runCommandLine();
  int runSweep(const SweepProduct& product, const Name& name, UnitSystem units);
  int runBatch();

  const Options& options_;
  const Outlets& outlets_;
  Messages messages_;
  Outputs outputs_;
  PortSettings settings_;
  SimulationSettings simulation_;
  std::optional<acoustics::Driver> driver_;  // the run's, when given on the command line or by a file
  std::optional<Simulation> charted_;       // --plot with --response: the design's response
  int designs_ = 0;                          // designs and rows begun so far
  CsvColumns columns_;
  bool first_ = true;
  // Printing stops for the rest of the run at the first printer fault.
  bool printerFailed_ = false;
  // A sweep with --plot: its chart.
  std::optional<PlottedSweep> chart_;
  // Whether more designs may follow the one being printed.
  bool several_ = false;
  // A sweep's warnings: the same words for designs in a row are said once,
  // with the first and the last design they cover, when the row ends.
  struct HeldWarning {
    std::string words;
    std::string first, last;
    std::uint64_t designs = 0;
  };
  std::vector<HeldWarning> held_;
  bool sweep_ = false;
};

// The end correction and the temperature, the same for every design; a
// usage error when one of them is not a number.
Status Runner::readSettings() {
  if (options_.endCorrection) {
    settings_.K = readEndCorrection(*options_.endCorrection);
    messages_.warnBeyondLimits("", *settings_.K, "--end-correction");
    if (!settings_.K->number) {
      return usageFailure("invalid value '" + excerpt(*options_.endCorrection) +
                          "' for --end-correction: a number, free, mixed or flanged");
    }
  }
  if (options_.temperature) {
    settings_.T = Value::read(*options_.temperature);
    messages_.warnBeyondLimits("", *settings_.T, "--temperature");
    if (!settings_.T->number) return usageFailure(notANumber("--temperature", settings_.T->text));
    const auto T = storeSingle(*settings_.T->number);
    if (T && *T <= -273.15f)
      return usageFailure("invalid value '" + excerpt(settings_.T->text) +
                          "' for --temperature: at or below absolute zero (-273.15)");
  }
  columns_.K = settings_.K.has_value();
  columns_.T = settings_.T.has_value();
  auto simulation = readSimulationSettings(options_, outlets_.files);
  if (!simulation) return std::move(simulation).failure();
  simulation_ = std::move(*simulation);
  columns_.response = simulation_.response;
  return {};
}

// The run's driver, when it is given whole by the options or a file (a batch
// with driver columns may complete it row by row); a usage error when it
// cannot be one.
Status Runner::readRunDriver(bool rowsMayComplete) {
  columns_.summary = simulation_.hasDriver() || rowsMayComplete;
  if (!simulation_.hasDriver()) return {};
  if (rowsMayComplete) return checkDriverValues(simulation_.driver);
  auto driver = readDriver(simulation_.driver, false);
  if (!driver) return std::move(driver).failure();
  driver_ = *driver;
  return {};
}

// The design's simulation, when the run has a driver; false (said) when the
// driver or the box cannot be simulated.
bool Runner::simulateDesign(ComputedDesign& design, const DesignRequest& request, const std::string& where) {
  const bool rowDriver = std::any_of(request.driver.begin(), request.driver.end(), [](const auto& p) { return p.has_value(); });
  if (!driver_ && !rowDriver && !simulation_.hasDriver()) return true;
  const auto driver = driver_ && !rowDriver ? Result<acoustics::Driver>(*driver_)
                                            : readDriver(overlaid(simulation_.driver, request.driver), true);
  if (!driver) {
    messages_.fail(where, driver.failure());
    return false;
  }
  auto simulation = simulate(design, *driver, simulation_);
  if (!simulation) {
    messages_.fail(where, simulation.failure());
    return false;
  }
  design.simulation = std::move(*simulation);
  for (std::string& warning : simulationWarnings(*design.simulation)) design.warnings.push_back(std::move(warning));
  return true;
}

// The report on paper. A printer fault is said once and ends the printing
// for the rest of the run; the designs go on.
void Runner::print(const DesignRecord& record, const std::string& where) {
  if (!options_.print || printerFailed_) return;
  // A reader gone (a closed pipe) stops the run before the printer gets
  // another report.
  if (!outputs_.flushed()) return;
  try {
    PrinterOutput paper(outlets_.printer);
    printReport(paper, record);
  } catch (const RunError& e) {
    printerFailed_ = true;
    messages_.say(where, messages_.describe(e) + (several_ ? "; no more reports are printed" : ""));
  }
}

// One design: its results in the chosen format, its report's bytes, and the
// report on paper when asked. A failure of the design is said after `where`
// and nothing of it is kept; a warning is said and kept with the design.
std::optional<Runner::Produced> Runner::produce(const DesignRequest& request, Naming naming,
                                           const std::string& where) {
  const auto beyondLimits = [&](Given given, const Value& value) {
    messages_.warnBeyondLimits(where, value, nameOf(given, naming));
  };
  const int number = ++designs_;  // its place, whether it fails or not
  beyondLimits(Given::VB, request.VB);
  beyondLimits(Given::F1, request.F1);
  if (request.W) {
    beyondLimits(Given::W, *request.W);
    beyondLimits(Given::H, *request.H);
  } else {
    beyondLimits(Given::D, request.D);
  }
  auto computed = computeRequest(request, settings_, naming);
  if (!computed) {
    messages_.fail(where, computed.failure());
    return std::nullopt;
  }
  ComputedDesign& design = *computed;
  design.number = number;
  if (!simulateDesign(design, request, where)) return std::nullopt;
  warn(where, design.warnings);
  for (std::string& warning : design.warnings) warning.insert(0, where);
  print(design.record, where);
  Produced produced;
  produced.results = formatted(options_.format, design, columns_);
  if (options_.report) produced.report = reportBytes(design.record);
  produced.design = std::move(design);
  return produced;
}

void Runner::warn(const std::string& where, const std::vector<std::string>& warnings) {
  if (!sweep_) {
    for (const std::string& warning : warnings) messages_.say(where, "warning: " + warning);
    return;
  }
  const std::string place = where.substr(0, where.size() - 2);  // without ": "
  // The runs that this design does not continue end here.
  std::vector<HeldWarning> going;
  for (HeldWarning& held : held_) {
    if (std::find(warnings.begin(), warnings.end(), held.words) == warnings.end()) {
      say(held);
    } else {
      held.last = place;
      ++held.designs;
      going.push_back(std::move(held));
    }
  }
  held_ = std::move(going);
  for (const std::string& warning : warnings) {
    const auto same = [&](const HeldWarning& held) { return held.words == warning; };
    if (std::none_of(held_.begin(), held_.end(), same)) held_.push_back({warning, place, place, 1});
  }
}

void Runner::say(const HeldWarning& held) const {
  const std::string where = held.designs == 1 ? held.first + ": "
                                              : held.first + " to " + held.last + " (" +
                                                    std::to_string(held.designs) + " designs): ";
  messages_.say(where, "warning: " + held.words);
}

void Runner::sayHeldWarnings() {
  for (const HeldWarning& held : held_) say(held);
  held_.clear();
}

// Whether a --plot chart on standard output takes the place of the results there.
bool Runner::chartHere() const {
  return options_.plot && options_.plot->empty() && outputs_.resultsOnStandardOutput();
}

// The CSV header, once, before the first row (none where the chart stands
// in for the results).
bool Runner::startResults() {
  if (options_.format != OutputFormat::csv || outputs_.report() == outputs_.results() || chartHere()) return true;
  return outputs_.write(outputs_.results(), csvHeader(columns_));
}

// The report to its file (or standard output), the results to theirs unless
// the report took it; text designs separated by an empty line. A --plot
// chart on standard output takes the place of the results there.
bool Runner::deliver(const Produced& produced) {
  if (outputs_.failed()) return false;
  if (outputs_.report() != nullptr && !outputs_.write(outputs_.report(), produced.report)) return false;
  if (outputs_.report() != outputs_.results() && !chartHere()) {
    const bool blocks = options_.format == OutputFormat::text || options_.format == OutputFormat::table;
    if (blocks && !first_ && !outputs_.write(outputs_.results(), "\n"))
      return false;
    if (!outputs_.write(outputs_.results(), produced.results)) return false;
  }
  first_ = false;
  return true;
}

// The chart, then every output put in place; a printer fault makes the
// status 1 although every design was written.
int Runner::finish(int status) {
  sayHeldWarnings();
  if (charted_ && !outputs_.stopped()) {
    const ResponsePlot plot = responsePlotOf(*charted_, options_.name);
    if (options_.plot->empty()) {
      outputs_.writeChart(responseTextChart(plot, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0));
    } else {
      outputs_.writeChart(responseSvgChart(plot));
    }
  }
  if (chart_ && !outputs_.stopped()) {
    if (options_.plot->empty()) {
      outputs_.writeChart(chart_->text(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0));
    } else {
      outputs_.writeChart(chart_->svg());
    }
  }
  if (printerFailed_) status = 1;
  return outputs_.finish(status);
}

// The designs of --vb, --f1 and --d (or --slot): one, or a sweep.
int Runner::runCommandLine() {
  const auto name = readName(options_.name);
  if (!name) return messages_.fail("", name.failure());
  const auto product = SweepProduct::of(options_);
  if (!product) return messages_.fail("", product.failure());
  if (const Status read = readSettings(); !read) return messages_.fail("", read.failure());
  if (const Status read = readRunDriver(false); !read) return messages_.fail("", read.failure());
  columns_.slot = options_.slot.has_value();
  if (const auto status = outputs_.open()) return *status;

  const UnitSystem units = options_.imperial ? UnitSystem::imperial : UnitSystem::metric;
  if (options_.plot && !options_.response) {
    if (const auto swept = product->sweptQuantity()) chart_.emplace(*swept, units);
  }
  if (product->swept()) return runSweep(*product, *name, units);
  const auto produced = produce(product->request(product->values(0), *name, units), Naming::option, "");
  if (!produced) {
    outputs_.stop();
    return finish(1);
  }
  if (options_.plot && options_.response) charted_ = produced->design.simulation;
  return finish(startResults() && deliver(*produced) ? 0 : 1);
}

// The designs of a sweep, one for each combination of the axes' values, each
// a row of the output as a batch row is.
int Runner::runSweep(const SweepProduct& product, const Name& name, UnitSystem units) {
  several_ = true;
  sweep_ = true;
  if (!startResults()) return finish(1);
  bool failed = false;
  for (std::uint64_t n = 0; n < product.count(); ++n) {
    const auto values = product.values(n);
    const auto produced = produce(product.request(values, name, units), Naming::option,
                                  product.where(values) + ": ");
    if (outputs_.failed() || (produced && !deliver(*produced))) return finish(1);
    if (produced) {
      if (chart_) chart_->add(produced->design);
    } else {
      sayHeldWarnings();  // a failed design breaks the run of warnings
      failed = true;
      if (chart_) chart_->gap(values.of(*product.sweptQuantity()));
    }
  }
  return finish(failed ? 1 : 0);
}

// The rows of --batch: status 0, or 1 when a row or the file failed.
int Runner::runBatch() {
  if (const Status read = readSettings(); !read) return messages_.fail("", read.failure());
  const std::string& path = *options_.batch;
  const bool fromInput = path == "-";
  InputFile file(nullptr, std::fclose);
  if (!fromInput) {
    file = outlets_.files.openToRead(path);
    if (!file) {
      messages_.say("", "cannot read '" + visibleText(path) + "': " + std::strerror(errno));
      return 1;
    }
  }
  std::FILE* const input = fromInput ? outlets_.in : file.get();
  BatchReader reader(input);
  const auto readFailure = [&] {
    messages_.say("", "cannot read '" + visibleText(path) + "': " + std::strerror(errno));
    outputs_.stop();
    return finish(1);
  };
  const std::string source = fromInput ? "standard input" : visibleText(path);
  const auto header = reader.next();
  const BatchColumns columns = header ? BatchColumns(*header) : BatchColumns();
  columns_.slot = columns.slot();
  if (const Status read = readRunDriver(columns.hasDriver()); !read) return messages_.fail("", read.failure());
  if (options_.response && !simulation_.hasDriver() && !columns.hasDriver())
    return messages_.usageError(
        "'--response' needs the driver: --fs, --qes, --qms (or --qts), --vas, --re, --sd, "
        "--driver FILE, or columns of the same names");
  if (const auto status = outputs_.open()) return *status;
  if (reader.failed()) return readFailure();
  if (const std::string missing = columns.missing(); !missing.empty()) {
    messages_.say(source + ":1: ",
                  "the first line must be the header with the columns name, units, VB, F1 and D "
                  "(or W and H); missing: " + missing);
    outputs_.stop();
    return finish(1);
  }
  several_ = true;
  if (!startResults()) return finish(1);
  bool failed = false;
  // Each row goes out as soon as it is computed, at the latest when the
  // input makes the batch wait; the first failed write ends the batch.
  for (;;) {
    if (wouldWait(reader, input) && !outputs_.flushed()) return finish(1);
    const auto record = reader.next();
    if (!record) break;
    const std::string where = source + ":" + std::to_string(record->line) + ": ";
    const auto request = columns.requestOf(*record);
    if (!request) {
      messages_.fail(where, request.failure());
      ++designs_;  // the row keeps its place
    }
    const auto produced = request ? produce(*request, Naming::column, where) : std::nullopt;
    if (outputs_.failed() || (produced && !deliver(*produced))) return finish(1);
    failed = failed || !produced;
  }
  if (reader.failed()) return readFailure();
  return finish(failed ? 1 : 0);
}

}  // namespace

int runDesigns(const Options& options, const Outlets& outlets) {
  Runner runner(options, outlets);
  try {
    return runner.run();
  } catch (const std::bad_alloc&) {
    // What went to standard output so far still goes out; no file is replaced.
    std::fputs("dualreflex: out of memory\n", outlets.err);
    std::fflush(outlets.out);
    return 1;
  }
}

}  // namespace dualreflex
