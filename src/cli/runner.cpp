#include "cli/runner.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"
#include "chart/response_chart.h"
#include "cli/align_run.h"
#include "cli/batch_columns.h"
#include "cli/batch_reader.h"
#include "cli/design_request.h"
#include "cli/designer.h"
#include "cli/messages.h"
#include "cli/quantities.h"
#include "cli/reporter.h"
#include "cli/sweep_product.h"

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

// More designs than one chart overlays: a usage error that says why.
Failure overlayFailure(const std::string& how) {
  return usageFailure("'--plot' with '--response' overlays at most {} designs; {}",
                      {std::to_string(kMaxOverlay), how});
}

UnitSystem unitsOf(const Options& options) {
  return options.imperial ? UnitSystem::imperial : UnitSystem::metric;
}

// One design of the command line's values.
int runOne(const Options& options, const Outlets& outlets, const Messages& messages,
           const RunSettings& settings, const SweepProduct& product, const Name& name) {
  Reporter reporter(options, outlets, messages, settings.columns, RunShape::single);
  if (Status opened = reporter.open(); !opened) return messages.fail("", opened.failure());
  const Designer designer(settings, messages);
  auto design = designer.design(product.request(product.values(0), name, unitsOf(options)),
                                Naming::option, "", 1);
  if (!design) {
    messages.fail("", design.failure());
    reporter.stop();
    return reporter.finish(1);
  }
  return reporter.finish(reporter.report(std::move(*design), "") ? 0 : 1);
}

// The designs of a sweep, one for each combination of the axes' values, each
// a row of the output as a batch row is.
int runSweep(const Options& options, const Outlets& outlets, const Messages& messages,
             const RunSettings& settings, const SweepProduct& product, const Name& name) {
  Reporter reporter(options, outlets, messages, settings.columns, RunShape::sweep);
  if (Status opened = reporter.open(); !opened) return messages.fail("", opened.failure());
  const std::optional<Given> swept = product.sweptQuantity();
  if (options.plot && !options.response && swept) reporter.chartSweep(*swept, unitsOf(options));
  const bool overlaid = options.plot && options.response;
  if (overlaid && product.count() > kMaxOverlay) {
    reporter.stop();
    return reporter.finish(
        messages.fail("", overlayFailure("the sweep has " + std::to_string(product.count()))));
  }
  if (overlaid && swept) {
    const QuantityRow& row = quantityOf(*swept);
    reporter.overlayLegend(filled("{} ({})", {row.label, unitOf(row, unitsOf(options))}));
  }
  if (!reporter.start()) return reporter.finish(1);
  const Designer designer(settings, messages);
  bool failed = false;
  for (std::uint64_t n = 0; n < product.count(); ++n) {
    const auto values = product.values(n);
    const std::string where = product.where(values) + ": ";
    auto design = designer.design(product.request(values, name, unitsOf(options)), Naming::option,
                                  where, static_cast<int>(n + 1));
    if (!design) messages.fail(where, design.failure());
    const std::string label =
        swept ? values.of(*swept) : product.where(values);  // several swept: all their values
    if (reporter.writeFailed() || (design && !reporter.report(std::move(*design), where, label)))
      return reporter.finish(1);
    if (!design) {
      failed = true;
      reporter.missed(swept ? values.of(*swept) : std::string());
    }
  }
  return reporter.finish(failed ? 1 : 0);
}

// The designs of --vb, --f1 and --d (or --slot): one, or a sweep. Never
// inlined into runDesigns, whose every call goes through JavaScript in the
// web page (it catches: src/web/web.cmake); nor is runBatch.
[[gnu::noinline]] int runCommandLine(const Options& options, const Outlets& outlets,
                                     const Messages& messages) {
  const auto name = readName(options.name);
  if (!name) return messages.fail("", name.failure());
  const auto product = SweepProduct::of(options);
  if (!product) return messages.fail("", product.failure());
  auto settings = RunSettings::read(options, outlets.files, outlets.in, messages);
  if (!settings) return messages.fail("", settings.failure());
  if (const Status read = settings->readDriver(false); !read)
    return messages.fail("", read.failure());
  settings->columns.slot = options.slot.has_value();
  return product->swept() ? runSweep(options, outlets, messages, *settings, *product, *name)
                          : runOne(options, outlets, messages, *settings, *product, *name);
}

// The rows of --batch: status 0, or 1 when a row or the file failed.
[[gnu::noinline]] int runBatch(const Options& options, const Outlets& outlets,
                               const Messages& messages) {
  auto settings = RunSettings::read(options, outlets.files, outlets.in, messages);
  if (!settings) return messages.fail("", settings.failure());
  const std::string& path = *options.batch;
  const bool fromInput = path == "-";
  const auto cannotRead = [&](const Failure& failure) {
    return deviceFailure("cannot read '{}': {}", {visibleText(path), failure.message});
  };
  InputFile file(nullptr, std::fclose);
  if (!fromInput) {
    auto opened = outlets.files.openToRead(path);
    if (!opened) return messages.fail("", cannotRead(opened.failure()));
    file = std::move(*opened);
  }
  std::FILE* const input = fromInput ? outlets.in : file.get();
  BatchReader reader(input);
  const std::string source = fromInput ? "standard input" : visibleText(path);
  const auto header = reader.next();
  // A file that cannot be read says so before anything is asked of its columns.
  if (!header) return messages.fail("", cannotRead(header.failure()));
  const BatchColumns columns =
      *header ? BatchColumns(**header, unitsOf(options), reader.separator() == ';')
              : BatchColumns();
  settings->columns.slot = columns.slot();
  if (const Status read = settings->readDriver(columns.hasDriver()); !read)
    return messages.fail("", read.failure());
  if (const char* option = simulationOption(options);
      option && !settings->simulation.hasDriver() && !columns.hasDriver())
    return messages.fail(
        "", usageFailure(
                "'{}{}--vas, --re, --sd, --driver FILE, or columns of the same names",
                {option, (option == std::string("--response")
                              ? "' needs the driver: --fs, --qes, --qms (or --qts), "
                              : "' is for a driver's simulation: give the driver: --fs, --qes, "
                                "--qms (or --qts), ")}));
  Reporter reporter(options, outlets, messages, settings->columns, RunShape::batch);
  if (Status opened = reporter.open(); !opened) return messages.fail("", opened.failure());
  const auto readFailure = [&](const Failure& failure) {
    const int status = messages.fail("", cannotRead(failure));
    reporter.stop();
    return reporter.finish(status);
  };
  if (*header && (*header)->endless) {
    messages.say(source + ":1: ", filled("the header is longer than {} bytes: no CSV file",
                                         {std::to_string(BatchRecord::kLongestRecord)}));
    reporter.stop();
    return reporter.finish(1);
  }
  if (const std::string missing = columns.missing(); !missing.empty()) {
    messages.say(source + ":1: ",
                 "the first line must be the header with the columns name, VB, F1 and D (or W "
                 "and H), and units where rows differ from the run's; missing: " +
                     missing);
    reporter.stop();
    return reporter.finish(1);
  }
  // Two columns of one quantity: which holds is not for the program to guess.
  if (const std::string twice = columns.twice(); !twice.empty()) {
    messages.say(source + ":1: ", filled("the header has {}: give each quantity once", {twice}));
    reporter.stop();
    return reporter.finish(1);
  }
  if (!reporter.start()) return reporter.finish(1);
  const Designer designer(*settings, messages);
  bool failed = false;
  // Each row goes out as soon as it is computed, at the latest when the
  // input makes the batch wait; the first failed write ends the batch.
  for (int rows = 1;; ++rows) {  // each row keeps its place, whether it fails or not
    if (wouldWait(reader, input) && !reporter.flushed()) return reporter.finish(1);
    const auto next = reader.next();
    if (!next) return readFailure(next.failure());
    if (!*next) break;
    const BatchRecord& record = **next;
    const std::string where = filled("{}:{}: ", {source, std::to_string(record.line)});
    const auto request = columns.requestOf(record);
    auto design =
        request ? designer.design(*request, Naming::column, where, rows) : request.failure();
    if (!design) messages.fail(where, design.failure());
    // A row whose driver columns are empty, in a run without a driver of its own.
    const bool noResponse = design && options.response && !design->simulation;
    if (noResponse) messages.say(where, "no driver; no response");
    failed = failed || noResponse;
    // The overlay's designs are counted as they come: the 13th with a
    // response is a usage error, and no chart is drawn.
    if (design && design->simulation && options.plot && options.response &&
        reporter.overlaid() == kMaxOverlay) {
      reporter.stop();
      return reporter.finish(messages.fail("", overlayFailure(where.substr(0, where.size() - 2) +
                                                              " is the 13th row with a driver")));
    }
    const std::string label =
        design && !design->name.empty() ? design->name : where.substr(0, where.size() - 2);
    if (reporter.writeFailed() || (design && !reporter.report(std::move(*design), where, label)))
      return reporter.finish(1);
    failed = failed || !design;
  }
  return reporter.finish(failed ? 1 : 0);
}

}  // namespace

// Never inlined: the web page's module lets only the functions that it names
// catch (src/web/web.cmake).
[[gnu::noinline]] int runDesigns(const Options& options, const Outlets& outlets) {
  const Messages messages(outlets.err, outlets.printerWords);
  try {
    if (options.align) return runAlign(options, outlets);
    return options.batch ? runBatch(options, outlets, messages)
                         : runCommandLine(options, outlets, messages);
  } catch (const std::bad_alloc&) {
    // What went to standard output so far still goes out; no file is replaced.
    messages.flush();
    std::fputs("dualreflex: out of memory\n", outlets.err);
    std::fflush(outlets.out);
    return 1;
  }
}

}  // namespace dualreflex
