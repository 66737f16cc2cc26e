#include "cli/reporter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/run_error.h"
#include "base/text.h"
#include "base/utf8.h"
#include "calculator/results.h"
#include "chart/response_chart.h"
#include "cli/build_output.h"
#include "cli/frd_zma.h"
#include "cli/simulation_forms.h"
#include "printer/printer_output.h"

namespace dualreflex {

Reporter::Reporter(const Options& options, const Outlets& outlets, const Messages& messages,
                   const CsvColumns& columns, RunShape shape)
    : options_(options),
      outlets_(outlets),
      messages_(messages),
      columns_(columns),
      shape_(shape),
      outputs_(options, outlets.out, outlets.files, messages) {}

// Whether the builder's tables of a sweep or a batch stand side by side:
// with a driver's summary too, but not with its response, each design's own.
// (Not with --build: each design's plan follows its own table.)
bool Reporter::sideBySide() const {
  return options_.format == OutputFormat::table && shape_ != RunShape::single &&
         !options_.response && !options_.build.wanted;
}

// Whether a --plot chart on standard output takes the place of the results there.
bool Reporter::chartHere() const {
  return options_.plot && options_.plot->empty() && outputs_.resultsOnStandardOutput();
}

// The CSV header, once, before the first row (none where the report or the
// chart stands in for the results).
bool Reporter::start() {
  if (started_) return true;
  started_ = true;
  if (options_.format != OutputFormat::csv || outputs_.report() == outputs_.results() ||
      chartHere())
    return true;
  return outputs_.write(outputs_.results(), csvHeader(columns_));
}

// The design's warnings said, its report printed, then the report to its
// file (or standard output) and the results to theirs unless the report or
// the chart took their place; text designs separated by an empty line.
bool Reporter::report(ComputedDesign design, const std::string& where, const std::string& label) {
  warn(where, design.number, design.warnings);
  for (std::string& warning : design.warnings) warning.insert(0, where);
  print(design.record, where);
  if (!start() || outputs_.failed()) return false;
  if (outputs_.report() != nullptr &&
      !outputs_.write(outputs_.report(), reportBytes(design.record)))
    return false;
  if (writesFilePerDesign(options_)) {
    if (!writeDesignFile(design)) return false;
  } else if (outputs_.report() != outputs_.results() && !chartHere() && sideBySide()) {
    if (!table_) table_.emplace(tableWidth(outputs_.results()));
    const std::string heading =
        !design.name.empty() ? design.name : where.substr(0, where.size() - 2);
    if (const std::string block = table_->add(design, heading);
        !block.empty() && !outputs_.write(outputs_.results(), block))
      return false;
  } else if (outputs_.report() != outputs_.results() && !chartHere()) {
    const bool blocks =
        options_.format == OutputFormat::text || options_.format == OutputFormat::table;
    if (blocks && !first_ && !outputs_.write(outputs_.results(), "\n")) return false;
    if (!outputs_.write(outputs_.results(), formatted(options_.format, design, columns_)))
      return false;
  }
  first_ = false;
  if (design.build && !planned(*design.build, design.name, where)) return false;
  if (sweepChart_) sweepChart_->add(design);
  if (options_.plot && options_.response && shape_ == RunShape::single) {
    responseChart_ = std::move(design.simulation);
  } else if (options_.plot && options_.response && design.simulation) {
    overlay_.push_back(std::move(*design.simulation));
    overlayLabels_.push_back(label);
  }
  return true;
}

// The box's drawing to its file; a plan that could not be made is a failed
// design, said after its results.
bool Reporter::planned(const BuiltBox& box, const std::string& name, const std::string& where) {
  if (!box.plan) {
    messages_.fail(where, designFailure(box.fault));
    planFailed_ = true;
    outputs_.dropDrawing();
    return true;
  }
  return !options_.build.drawing || outputs_.writeDrawing(buildDrawing(box, name));
}

// The design's FRD or ZMA file in the -o folder, whole or not at all.
bool Reporter::writeDesignFile(const ComputedDesign& design) {
  if (!design.simulation) return true;  // a batch row without a driver has no response
  const std::string path = *options_.output + responseFileName(options_.format, design);
  const Status written = [&]() -> Status {
    auto file = outlets_.files.replace(path);
    if (!file) return std::move(file).failure();
    std::FILE* const to = (*file)->stream();
    const std::string bytes = formatted(options_.format, design, columns_);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), to) != bytes.size() || std::ferror(to))
      return deviceFailure(std::strerror(errno != 0 ? errno : EIO));
    return (*file)->commit();
  }();
  if (written) return true;
  messages_.say("", filled("cannot write the results to '{}': {}",
                           {visibleText(path), written.failure().message}));
  outputs_.stop();
  return false;
}

void Reporter::missed(const std::string& sweptValue) {
  if (shape_ != RunShape::sweep) return;
  if (sweepChart_) sweepChart_->gap(sweptValue);
}

// The report on paper. A printer fault is said once and ends the printing
// for the rest of the run; the designs go on. Never inlined: the web page's
// module lets only the functions that it names catch (src/web/web.cmake).
[[gnu::noinline]] void Reporter::print(const DesignRecord& record, const std::string& where) {
  if (!options_.print || printerFailed_) return;
  // A reader gone (a closed pipe) stops the run before the printer gets
  // another report.
  if (!outputs_.flushed()) return;
  try {
    PrinterOutput paper(outlets_.printer);
    printReport(paper, record);
  } catch (const RunError& e) {
    printerFailed_ = true;
    messages_.say(where, messages_.describe(e) +
                             (shape_ != RunShape::single ? "; no more reports are printed" : ""));
  }
}

void Reporter::warn(const std::string& where, int number,
                    const std::vector<std::string>& warnings) {
  if (shape_ != RunShape::sweep) {
    for (const std::string& warning : warnings) messages_.say(where, "warning: " + warning);
    return;
  }
  const std::string place = where.substr(0, where.size() - 2);  // without ": "
  for (const std::string& warning : warnings) {
    WarningKind kind = WarningKind::of(warning);
    const auto same = [&](const HeldWarning& held) { return held.kind.sameKind(kind); };
    if (const auto held = std::find_if(held_.begin(), held_.end(), same); held != held_.end()) {
      held->kind.merge(kind);
      held->last = place;
      held->lastNumber = number;
      ++held->designs;
    } else if (held_.size() < kMostHeldKinds) {
      held_.push_back({std::move(kind), place, place, number, number, 1});
    } else {
      messages_.say(where, "warning: " + warning);  // past what is held: said as it comes
    }
  }
}

// "--d 4 to --d 6 (3 designs): ", or "(3 of 5 designs)" when designs
// between them do not have it.
void Reporter::say(const HeldWarning& held) const {
  const std::uint64_t between = static_cast<std::uint64_t>(held.lastNumber) -
                                static_cast<std::uint64_t>(held.firstNumber) + 1;
  const std::string where =
      held.designs == 1
          ? held.first + ": "
          : filled("{} to {} ({}{} designs): ",
                   {held.first, held.last, std::to_string(held.designs),
                    (between != held.designs ? " of " + std::to_string(between) : "")});
  messages_.say(where, "warning: " + held.kind.words());
}

void Reporter::sayHeldWarnings() {
  for (const HeldWarning& held : held_) say(held);
  held_.clear();
}

// The overlaid designs' responses on one chart, each drawn from what its
// own chart would be; the drivers' Xmax only when they share it.
ResponseOverlay Reporter::overlayOf() const {
  ResponseOverlay overlay;
  overlay.legendTitle = legendTitle_;
  for (std::size_t k = 0; k < overlay_.size(); ++k) {
    // A batch's designs have names of their own: the legend says them.
    ResponsePlot plot =
        responsePlotOf(overlay_[k], shape_ == RunShape::batch ? std::string() : options_.name);
    if (k == 0) {
      overlay.title = std::move(plot.title);
      overlay.xmax = plot.xmax;
      overlay.portLimit = plot.portLimit;
    } else if (overlay.xmax != plot.xmax) {
      overlay.xmax.reset();
    }
    overlay.designs.push_back({overlayLabels_[k], std::move(plot.rows), plot.F1, plot.F2});
  }
  return overlay;
}

// The chart, then every output put in place; a printer fault makes the
// status 1 although every design was written.
int Reporter::finish(int status) {
  sayHeldWarnings();
  messages_.flush();
  if (table_ && !outputs_.stopped()) outputs_.write(outputs_.results(), table_->finish());
  if (responseChart_ && !outputs_.stopped()) {
    const ResponsePlot plot = responsePlotOf(*responseChart_, options_.name);
    outputs_.writeChart(options_.plot->empty() ? responseTextChart(plot, utf8Terminal())
                                               : responseSvgChart(plot));
  }
  const bool overlaying = options_.plot && options_.response && shape_ != RunShape::single;
  if (overlaying && overlay_.empty() && !outputs_.stopped()) {
    // Every design failed or had no driver: said, and the chart's file left as it was.
    messages_.say("", "no design with a response to chart");
    outputs_.dropChart();
    if (status == 0) status = 1;
  }
  if (!overlay_.empty() && !outputs_.stopped()) {
    const ResponseOverlay overlay = overlayOf();
    outputs_.writeChart(options_.plot->empty() ? responseTextChart(overlay, utf8Terminal())
                                               : responseSvgChart(overlay));
  }
  if (sweepChart_ && !outputs_.stopped())
    outputs_.writeChart(options_.plot->empty() ? sweepChart_->text(utf8Terminal())
                                               : sweepChart_->svg());
  if (printerFailed_ || planFailed_) status = 1;
  return outputs_.finish(status);
}

}  // namespace dualreflex
