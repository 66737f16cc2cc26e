#pragma once
// Reporting a run's designs: each design's warnings said, its report
// printed, its results and report bytes written, its point on the chart;
// then the chart and every file put in place. Only what an output takes is
// formatted: where a --plot chart on standard output stands in for the
// results, no design's results are made.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/response_chart.h"
#include "cli/design_request.h"
#include "cli/formats.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/outputs.h"
#include "cli/plotted_sweep.h"
#include "cli/quantities.h"
#include "cli/runner.h"
#include "cli/side_by_side.h"
#include "cli/simulation.h"
#include "cli/warning_kinds.h"

namespace dualreflex {

/// How the designs of a run come: one, a sweep of the command line's
/// values, or the rows of a batch. A sweep says the same warning for
/// designs in a row once; more than one design may follow a printer fault.
enum class RunShape { single, sweep, batch };

class Reporter {
 public:
  /// `columns` are the CSV form's, which the run may still complete (a
  /// batch's header) before start().
  Reporter(const Options& options, const Outlets& outlets, const Messages& messages,
           const CsvColumns& columns, RunShape shape);

  /// Opens the files; a device failure when one cannot be, a usage error
  /// when two outputs name the same file. The caller says it.
  Status open() { return outputs_.open(); }
  /// A sweep of `quantity` on a --plot chart.
  void chartSweep(Given quantity, UnitSystem units) { sweepChart_.emplace(quantity, units); }
  /// What comes before the first design (the CSV header), once: a sweep and
  /// a batch start before their first design, one design after it is
  /// computed. False (said) when it could not be written.
  bool start();

  /// A computed design, found `where` ("rows.csv:3: ", or nothing): its
  /// warnings said, its report printed, the run started, its outputs
  /// written; false (said) when a write failed, which ends the run.
  /// With --plot and --response in a sweep or a batch, `label` names the
  /// design in the overlay's legend (its swept value, or its name).
  bool report(ComputedDesign design, const std::string& where, const std::string& label = "");
  /// The head of the overlay's legend: what its labels are ("D (cm)"), or
  /// nothing when they are names.
  void overlayLegend(std::string title) { legendTitle_ = std::move(title); }
  /// How many designs the overlay holds so far.
  std::size_t overlaid() const { return overlay_.size(); }
  /// A design that failed (its failure said): it ends a sweep's run of
  /// warnings, and is a gap at `sweptValue` in a sweep's chart.
  void missed(const std::string& sweptValue = "");

  /// Hands what was written so far on; false (said) when that fails.
  bool flushed() {
    messages_.flush();
    return outputs_.flushed();
  }
  /// Whether a write failed: the run ends.
  bool writeFailed() const { return outputs_.failed(); }
  /// The run ended before its designs did: no file replaces its old one.
  void stop() { outputs_.stop(); }

  /// The held warnings, the chart, then every output put in place; the exit
  /// status: `status`, or 1 when something could not be written or printed.
  int finish(int status);

 private:
  void warn(const std::string& where, int number, const std::vector<std::string>& warnings);
  struct HeldWarning;
  void say(const HeldWarning& held) const;
  void sayHeldWarnings();
  void print(const DesignRecord& record, const std::string& where);
  bool chartHere() const;
  bool planned(const BuiltBox& box, const std::string& name, const std::string& where);
  bool writeDesignFile(const ComputedDesign& design);
  bool sideBySide() const;
  ResponseOverlay overlayOf() const;

  const Options& options_;
  const Outlets& outlets_;
  const Messages& messages_;
  const CsvColumns& columns_;
  const RunShape shape_;
  Outputs outputs_;
  bool started_ = false;
  bool first_ = true;  // no design written yet: text designs are separated by an empty line
  bool printerFailed_ = false;  // printing stops for the rest of the run at the first fault
  bool planFailed_ = false;     // a design's box could not be planned: the status is 1
  std::optional<PlottedSweep> sweepChart_;   // --plot with a sweep
  std::optional<Simulation> responseChart_;  // --plot with --response: the design's response
  std::vector<Simulation> overlay_;          // --plot with --response: a sweep's or a batch's
  std::vector<std::string> overlayLabels_;   // each overlaid design's label in the legend
  std::string legendTitle_;
  std::optional<SideBySideTable> table_;  // --format table of a sweep or a batch
  // A sweep's warnings, held by kind (the words with each number that varies
  // from design to design taken out, warning_kinds.h) until the sweep ends:
  // each kind is said once, with the first and the last design it covers,
  // their count and the range of each number.
  struct HeldWarning {
    WarningKind kind;
    std::string first, last;
    int firstNumber = 0, lastNumber = 0;
    std::uint64_t designs = 0;
  };
  std::vector<HeldWarning> held_;
};

}  // namespace dualreflex
