#include "cli/runner.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "base/run_error.h"
#include "base/utf8.h"
#include "calculator/program.h"
#include "calculator/results.h"
#include "cli/batch_reader.h"
#include "cli/design_request.h"
#include "cli/formats.h"
#include "cli/plot.h"
#include "cli/sweep.h"
#include "cli/atomic_file.h"
#include "printer/printer_output.h"

namespace dualreflex {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool writeAll(std::FILE* to, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size();
}

std::string describe(const BadValue& bad) {
  return "invalid value '" + excerpt(bad.text) + "' for " + bad.what + ": not a number";
}

// The descriptor under `from` when reading it may wait for a writer (a
// pipe, a terminal); -1 for a file, whose bytes are all there.
int waitingDescriptor(std::FILE* from) {
  const int fd = fileno(from);
  struct stat status;
  if (fd < 0 || ::fstat(fd, &status) != 0 || S_ISREG(status.st_mode)) return -1;
  return fd;
}

// Whether the next read of `from` would wait right now; `fd` is from
// waitingDescriptor.
bool wouldWait(std::FILE* from, int fd) {
  if (fd < 0) return false;
#ifdef __GLIBC__
  if (from->_IO_read_ptr < from->_IO_read_end) return false;  // bytes still buffered
#endif
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 0;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The columns of a batch file, found by their names in any case and order.
struct BatchColumns {
  std::size_t count = 0;  // fields in the header
  std::map<std::string, std::size_t> at;  // lower-case name -> index
  std::vector<std::string> names;          // lower-case, in the header's order
  bool has(const char* name) const { return at.count(name) != 0; }
  bool slot() const { return has("w") && has("h"); }
};

// The quantities of the command line that may be swept, in the order of the
// product: VB, F1, then D or the slot's W and H.
enum Swept { kVB, kF1, kD, kW, kH, kSweptCount };
constexpr const char* kSweptOptions[kSweptCount] = {"--vb", "--f1", "--d", "--slot W", "--slot H"};

// The one value of a quantity that the plot shows: its stored value.
float plotValue(const ComputedDesign& design, int quantity) {
  switch (quantity) {
    case kVB: return design.record.VB;
    case kF1: return design.record.F1;
    case kD: return design.record.D;
    case kW: return *design.W;
    default: return *design.H;
  }
}

// The designs of one run: where they go, and how it went so far.
class Runner {
 public:
  Runner(const Options& options, const Outlets& outlets) : options_(options), outlets_(outlets) {}

  int run();
  /// Hands what was written so far on; false (said) when that fails.
  bool flushed();

 private:
  struct Produced {
    std::string results;
    std::string report;
    std::optional<ComputedDesign> design;
  };

  void message(const std::string& where, const std::string& what) const {
    std::fprintf(outlets_.err, "dualreflex: %s%s\n", where.c_str(), what.c_str());
  }
  void warnBeyondLimits(const std::string& where, const Value& value, const char* name) const;
  int usageError(const std::string& what) const {
    std::fputs(usageErrorText(what).c_str(), outlets_.err);
    return 2;
  }
  std::string describe(const RunError& e) const;
  std::optional<std::string> readSettings();
  std::optional<Produced> produce(const DesignRequest& request, const ValueNames& names,
                                  const std::string& where);
  bool deliver(const Produced& produced);
  bool startResults();
  bool write(std::FILE* to, std::string_view bytes);
  void writeFailed(std::FILE* to);
  std::optional<int> openOutputs();
  int finish(int status);
  int runCommandLine();
  int runSweep(const Name& name, UnitSystem units, const std::vector<SweepAxis>& axes,
               const std::vector<int>& quantities, std::uint64_t designs);
  int runBatch();
  std::optional<DesignRequest> requestOfRecord(const BatchRecord& record,
                                               const BatchColumns& columns,
                                               const std::string& where) const;

  const Options& options_;
  const Outlets& outlets_;
  PortSettings settings_;
  CsvColumns columns_;
  std::FILE* out_ = nullptr;     // the results: standard output or the -o file
  std::FILE* report_ = nullptr;  // nullptr without --report; out_ with --report -
  std::unique_ptr<AtomicFile> outFile_, reportFile_;
  bool stopped_ = false;  // the run ended before its designs did: no file is replaced
  bool writeFailed_ = false;  // said once; nothing more is written or printed
  bool first_ = true;
  // A sweep with --plot: the swept quantity and each design's point.
  int plotted_ = -1;
  std::vector<PlotPoint> points_;
};

// A write to `to` failed: said once, and the run ends without replacing a
// file.
void Runner::writeFailed(std::FILE* to) {
  const std::string why = std::strerror(errno);
  std::string what = "write error: " + why;
  if (outFile_ && to == outFile_->stream()) {
    what = "cannot write the results to '" + visibleText(*options_.output) + "': " + why;
  } else if (reportFile_ && to == reportFile_->stream()) {
    what = "cannot write the report to '" + visibleText(*options_.report) + "': " + why;
  }
  writeFailed_ = true;
  stopped_ = true;
  // Neither file will replace its old one: gone first, so that the message
  // finds room when they filled the disk that standard error is on.
  outFile_.reset();
  reportFile_.reset();
  out_ = report_ = nullptr;
  message("", what);
}

bool Runner::write(std::FILE* to, std::string_view bytes) {
  if (writeFailed_) return false;
  if (writeAll(to, bytes) && !std::ferror(to)) return true;
  writeFailed(to);
  return false;
}

bool Runner::flushed() {
  for (std::FILE* to : {outlets_.out, out_, report_}) {
    if (to == nullptr || writeFailed_) continue;
    if (std::fflush(to) != 0 || std::ferror(to)) writeFailed(to);
  }
  return !writeFailed_;
}

// A value past the number reader's limits is read as 0, as the dialogue
// reads it; said, as it is rarely what was meant.
void Runner::warnBeyondLimits(const std::string& where, const Value& value,
                              const char* name) const {
  if (!value.beyondLimits) return;
  message(where, "warning: the value '" + excerpt(value.text) + "' for " + name +
                     " passes the number reader's limits (18 digits, 10^306, &HFFFF):"
                     " read as 0, as the dialogue reads it");
}

std::string Runner::describe(const RunError& e) const {
  std::string words = outlets_.printerWords ? outlets_.printerWords(e.number) : std::string();
  if (words.empty()) words = describeRunError(e.number);
  return "error " + std::to_string(e.number) + ": " + words;
}

// The end correction and the temperature, the same for every design; the
// usage error's words when one of them is not a number.
std::optional<std::string> Runner::readSettings() {
  if (options_.endCorrection) {
    settings_.K = readEndCorrection(*options_.endCorrection);
    warnBeyondLimits("", *settings_.K, "--end-correction");
    if (!settings_.K->number) {
      return "invalid value '" + excerpt(*options_.endCorrection) +
             "' for --end-correction: a number, free, mixed or flanged";
    }
  }
  if (options_.temperature) {
    settings_.T = Value::read(*options_.temperature);
    warnBeyondLimits("", *settings_.T, "--temperature");
    if (!settings_.T->number) return dualreflex::describe(BadValue{"--temperature", settings_.T->text});
    const auto T = storeSingle(*settings_.T->number);
    if (T && *T <= -273.15f)
      return "invalid value '" + excerpt(settings_.T->text) +
             "' for --temperature: at or below absolute zero (-273.15)";
  }
  columns_.K = settings_.K.has_value();
  columns_.T = settings_.T.has_value();
  return std::nullopt;
}

// One design: its results in the chosen format, its report's bytes, and the
// report on paper when asked. A failure is said after `where`, and nothing
// of the design is kept; a warning is said and kept with the design.
std::optional<Runner::Produced> Runner::produce(const DesignRequest& request,
                                                const ValueNames& names,
                                                const std::string& where) {
  warnBeyondLimits(where, request.VB, names.VB);
  warnBeyondLimits(where, request.F1, names.F1);
  if (request.W) {
    warnBeyondLimits(where, *request.W, names.W);
    warnBeyondLimits(where, *request.H, names.H);
  } else {
    warnBeyondLimits(where, request.D, names.D);
  }
  try {
    ComputedDesign design = computeRequest(request, settings_, names);
    for (std::string& warning : design.warnings) {
      message(where, "warning: " + warning);
      warning.insert(0, where);
    }
    // A reader gone (a closed pipe) stops the run before the printer gets
    // another report.
    if (options_.print && flushed()) {
      PrinterOutput paper(outlets_.printer);
      printReport(paper, design.record);
    }
    Produced produced;
    produced.results = formatted(options_.format, design, columns_);
    if (options_.report) produced.report = reportBytes(design.record);
    if (plotted_ >= 0) produced.design = std::move(design);
    return produced;
  } catch (const RunError& e) {
    message(where, describe(e));
  } catch (const BadValue& bad) {
    message(where, dualreflex::describe(bad));
  }
  return std::nullopt;
}

// The CSV header, once, before the first row.
bool Runner::startResults() {
  if (options_.format != OutputFormat::csv || report_ == out_) return true;
  return write(out_, csvHeader(columns_));
}

// The report to its file (or standard output), the results to theirs unless
// the report took it; text designs separated by an empty line. A --plot
// chart on standard output takes the place of the results there.
bool Runner::deliver(const Produced& produced) {
  if (writeFailed_) return false;
  if (report_ != nullptr && !write(report_, produced.report)) return false;
  const bool chartHere = options_.plot && options_.plot->empty() && out_ == outlets_.out;
  if (report_ != out_ && !chartHere) {
    if (options_.format == OutputFormat::text && !first_ && !write(out_, "\n")) return false;
    if (!write(out_, produced.results)) return false;
  }
  first_ = false;
  return true;
}

// Opens the -o and --report files; the status when one cannot be.
std::optional<int> Runner::openOutputs() {
  out_ = outlets_.out;
  std::string error;
  if (options_.output && *options_.output != "-") {
    outFile_ = AtomicFile::open(*options_.output, error);
    if (!outFile_) {
      message("", "cannot write the results to '" + visibleText(*options_.output) + "': " + error);
      return 1;
    }
    out_ = outFile_->stream();
  }
  if (options_.report) {
    if (*options_.report == "-") {
      report_ = out_;
    } else {
      reportFile_ = AtomicFile::open(*options_.report, error);
      if (!reportFile_) {
        message("", "cannot write the report to '" + visibleText(*options_.report) + "': " + error);
        return 1;
      }
      report_ = reportFile_->stream();
    }
  }
  return std::nullopt;
}

// The chart, then every output flushed and the files put in place; the
// old files stay when the run stopped or a write failed.
int Runner::finish(int status) {
  if (plotted_ >= 0 && !stopped_) {
    const bool metric = !options_.imperial;
    static const char* const kNames[kSweptCount] = {"VB", "F1", "D", "W", "H"};
    const char* length = metric ? "cm" : "in";
    const char* const units[kSweptCount] = {metric ? "l" : "cu ft", "Hz", length, length, length};
    const PlotSweep sweep{kNames[plotted_], units[plotted_], length, std::move(points_)};
    if (options_.plot->empty()) {
      const char* codeset = nl_langinfo(CODESET);
      writeAll(outlets_.out, textChart(sweep, std::strcmp(codeset, "UTF-8") == 0));
    } else {
      std::string error;
      auto svg = AtomicFile::open(*options_.plot, error);
      if (svg) writeAll(svg->stream(), svgChart(sweep));
      if (!svg || !svg->commit(error)) {
        message("", "cannot write the chart to '" + visibleText(*options_.plot) + "': " + error);
        status = 1;
      }
    }
  }
  // Each file is a whole of its own: a report written in full stays, even
  // when standard output failed.
  std::string error;
  errno = 0;
  if (!writeFailed_ && (std::fflush(outlets_.out) != 0 || std::ferror(outlets_.out))) {
    message("", std::string("write error: ") + std::strerror(errno));
    status = 1;
  }
  if (writeFailed_) status = 1;
  const struct {
    std::unique_ptr<AtomicFile>& file;
    const std::optional<std::string>& path;
    const char* what;
  } files[] = {{outFile_, options_.output, "the results"}, {reportFile_, options_.report, "the report"}};
  for (const auto& f : files) {
    if (!f.file) continue;
    if (stopped_) {
      f.file.reset();  // the old file stays as it was
    } else if (!f.file->commit(error)) {
      message("", std::string("cannot write ") + f.what + " to '" + visibleText(*f.path) + "': " + error);
      status = 1;
    }
  }
  return status;
}

// The designs of --vb, --f1 and --d (or --slot): one, or a sweep.
int Runner::runCommandLine() {
  std::string problem;
  auto name = readName(options_.name, problem);
  if (!name) return usageError(problem);
  const std::string* texts[kSweptCount] = {&*options_.VB, &*options_.F1, nullptr, nullptr,
                                           nullptr};
  std::string W, H;
  if (options_.slot) {
    const std::size_t x = options_.slot->find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 == options_.slot->size())
      return usageError("invalid slot '" + excerpt(*options_.slot) + "' for --slot: WxH, such as 10x2.5");
    W = options_.slot->substr(0, x);
    H = options_.slot->substr(x + 1);
    texts[kW] = &W;
    texts[kH] = &H;
  } else {
    texts[kD] = &*options_.D;
  }
  // Garbage on the command line is a usage error: read as 0 it would give
  // a plainly wrong design without a word.
  std::vector<SweepAxis> axes;
  std::vector<int> quantities;
  std::vector<const SweepAxis*> product;
  for (int q = 0; q < kSweptCount; ++q) {
    if (texts[q] == nullptr) continue;
    auto axis = SweepAxis::parse(*texts[q], problem);
    if (!axis) return usageError("invalid sweep '" + excerpt(*texts[q]) + "' for " + kSweptOptions[q] + ": " + problem);
    if (!axis->swept() && !Value::read(*texts[q]).number) {
      const std::string what = q >= kW ? "--slot" : kSweptOptions[q];
      return usageError(dualreflex::describe(BadValue{what, *texts[q]}));
    }
    if (axis->swept()) plotted_ = options_.plot ? q : -1;
    axes.push_back(std::move(*axis));
    quantities.push_back(q);
  }
  for (const SweepAxis& axis : axes) product.push_back(&axis);
  const auto designs = sweepSize(product, problem);
  if (!designs) return usageError(problem);
  const bool sweep = std::any_of(axes.begin(), axes.end(), [](const SweepAxis& a) { return a.swept(); });
  if (const auto bad = readSettings()) return usageError(*bad);
  columns_.slot = options_.slot.has_value();
  if (const auto status = openOutputs()) return *status;

  const UnitSystem units = options_.imperial ? UnitSystem::imperial : UnitSystem::metric;
  if (!sweep) {
    DesignRequest request{std::move(*name), units, Value::read(*options_.VB),
                          Value::read(*options_.F1), Value::read(options_.D.value_or("")),
                          std::nullopt, std::nullopt};
    if (options_.slot) request.W = Value::read(W), request.H = Value::read(H);
    const auto produced = produce(request, kOptionNames, "");
    if (!produced) {
      stopped_ = true;
      return finish(1);
    }
    return finish(startResults() && deliver(*produced) ? 0 : 1);
  }
  return runSweep(*name, units, axes, quantities, *designs);
}

// Where a design of a sweep is in it: its swept values as options, "--d 1"
// or "--vb 50 --slot 8x2".
std::string sweptValues(const std::vector<SweepAxis>& axes, const std::vector<int>& quantities,
                        const std::string (&values)[kSweptCount]) {
  std::string where;
  bool slotSwept = false;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    if (!axes[a].swept()) continue;
    const int q = quantities[a];
    if (q >= kW) {
      slotSwept = true;
    } else {
      where += std::string(where.empty() ? "" : " ") + kSweptOptions[q] + " " + values[q];
    }
  }
  if (slotSwept) where += std::string(where.empty() ? "" : " ") + "--slot " + values[kW] + "x" + values[kH];
  return where;
}

// The designs of a sweep, one for each combination of the axes' values (the
// last axis turning fastest), each a row of the output as a batch row is.
int Runner::runSweep(const Name& name, UnitSystem units, const std::vector<SweepAxis>& axes,
                     const std::vector<int>& quantities, std::uint64_t designs) {
  if (!startResults()) return finish(1);
  bool failed = false;
  std::vector<std::uint64_t> index(axes.size(), 0);
  for (std::uint64_t n = 0; n < designs; ++n) {
    std::string values[kSweptCount];
    for (std::size_t a = 0; a < axes.size(); ++a) values[quantities[a]] = axes[a].valueText(index[a]);
    DesignRequest request{name, units, Value::read(values[kVB]), Value::read(values[kF1]),
                          Value::read(values[kD]), std::nullopt, std::nullopt};
    if (options_.slot) request.W = Value::read(values[kW]), request.H = Value::read(values[kH]);
    const auto produced = produce(request, kOptionNames, sweptValues(axes, quantities, values) + ": ");
    if (writeFailed_ || (produced && !deliver(*produced))) return finish(1);
    if (produced) {
      if (plotted_ >= 0) {
        const ComputedDesign& d = *produced->design;
        points_.push_back({plotValue(d, plotted_), d.record.LVD});
      }
    } else {
      failed = true;
      if (plotted_ >= 0) {  // a gap in the curve
        const auto x = storeSingle(*readWholeNumber(values[plotted_]));
        points_.push_back({x ? static_cast<double>(*x) : NAN, NAN});
      }
    }
    for (std::size_t a = axes.size(); a-- > 0;) {
      if (++index[a] < axes[a].count()) break;
      index[a] = 0;
    }
  }
  return finish(failed ? 1 : 0);
}

// Why a field that the designs read is no text: the first that is not UTF-8.
std::string badField(const BatchRecord& record, const BatchColumns& columns) {
  for (std::size_t i = 0; i < columns.names.size(); ++i) {
    const std::string& name = columns.names[i];
    if (const std::size_t bad = invalidUtf8At(record.fields[i]); bad != std::string::npos) {
      static const std::map<std::string, std::string> kSpelled = {
          {"vb", "VB"}, {"f1", "F1"}, {"d", "D"}, {"w", "W"}, {"h", "H"}};
      const auto spelled = kSpelled.find(name);
      if (spelled == kSpelled.end() && name != "name" && name != "units") continue;  // not read
      return "the " + (spelled != kSpelled.end() ? spelled->second : name) +
             " field is not valid UTF-8 at byte " + std::to_string(bad + 1);
    }
  }
  return {};
}

// The design of one batch row, or the row's fault said after `where`.
std::optional<DesignRequest> Runner::requestOfRecord(const BatchRecord& record,
                                                     const BatchColumns& columns,
                                                     const std::string& where) const {
  std::string problem;
  std::optional<Name> name;
  auto field = [&](const char* column) -> const std::string& {
    static const std::string kNone;
    const auto at = columns.at.find(column);
    return at == columns.at.end() ? kNone : record.fields[at->second];
  };
  const std::string units = lowerCase(field("units"));
  if (record.broken) {
    problem = "a quoted field is not closed";
  } else if (record.overlong) {
    problem = "a field is longer than " + std::to_string(BatchRecord::kLongestField) + " bytes";
  } else if (record.fieldCount != columns.count) {
    problem = "expected " + std::to_string(columns.count) + " fields as in the header, found " +
              std::to_string(record.fieldCount);
  } else if (const std::string bad = badField(record, columns); !bad.empty()) {
    problem = bad;
  } else if (name = readName(field("name"), problem); !name) {
    // the problem is said
  } else if (units != "metric" && units != "imperial") {
    problem = "invalid units '" + excerpt(field("units")) + "': metric or imperial";
  }
  if (!problem.empty()) {
    message(where, problem);
    return std::nullopt;
  }
  DesignRequest request{std::move(*name), units == "metric" ? UnitSystem::metric : UnitSystem::imperial,
                        Value::read(field("vb")), Value::read(field("f1")), Value::read(field("d")),
                        std::nullopt, std::nullopt};
  // A row with W and H is a slot; its D (the equivalent diameter of the
  // program's own output) is not read.
  if (columns.slot() && !(field("w").empty() && field("h").empty())) {
    request.W = Value::read(field("w"));
    request.H = Value::read(field("h"));
  }
  return request;
}

// The rows of --batch: status 0, or 1 when a row or the file failed.
int Runner::runBatch() {
  if (const auto bad = readSettings()) return usageError(*bad);
  const std::string& path = *options_.batch;
  const bool fromInput = path == "-";
  File file(nullptr, std::fclose);
  if (!fromInput) {
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) {
      message("", "cannot read '" + visibleText(path) + "': " + std::strerror(errno));
      return 1;
    }
  }
  BatchReader reader(fromInput ? outlets_.in : file.get());
  const auto readFailure = [&] {
    message("", "cannot read '" + visibleText(path) + "': " + std::strerror(errno));
    stopped_ = true;
    return finish(1);
  };
  const std::string source = fromInput ? "standard input" : visibleText(path);
  const auto header = reader.next();
  BatchColumns columns;
  if (header) {
    columns.count = header->fieldCount;
    for (std::size_t i = 0; i < header->fields.size(); ++i)
      columns.names.push_back(lowerCase(header->fields[i]));
    for (std::size_t i = 0; i < columns.names.size(); ++i) columns.at.emplace(columns.names[i], i);
  }
  std::string missing;
  for (const char* needed : {"name", "units", "vb", "f1"})
    if (!columns.has(needed)) missing += std::string(missing.empty() ? "" : ", ") + needed;
  if (!columns.has("d") && !columns.slot()) missing += std::string(missing.empty() ? "" : ", ") + "D (or W and H)";
  columns_.slot = columns.slot();
  if (const auto status = openOutputs()) return *status;
  if (reader.failed()) return readFailure();
  if (!missing.empty()) {
    message(source + ":1: ",
            "the first line must be the header with the columns name, units, VB, F1 and D "
            "(or W and H); missing: " + missing);
    stopped_ = true;
    return finish(1);
  }
  if (!startResults()) return finish(1);
  bool failed = false;
  // Each row goes out as soon as it is computed, at the latest when the
  // input makes the batch wait; the first failed write ends the batch.
  std::FILE* const input = fromInput ? outlets_.in : file.get();
  const int waitingFd = waitingDescriptor(input);
  for (;;) {
    if (wouldWait(input, waitingFd) && !flushed()) return finish(1);
    const auto record = reader.next();
    if (!record) break;
    const std::string where = source + ":" + std::to_string(record->line) + ": ";
    const auto request = requestOfRecord(*record, columns, where);
    const auto produced = request ? produce(*request, kColumnNames, where) : std::nullopt;
    if (writeFailed_ || (produced && !deliver(*produced))) return finish(1);
    failed = failed || !produced;
  }
  if (reader.failed()) return readFailure();
  return finish(failed ? 1 : 0);
}

int Runner::run() { return options_.batch ? runBatch() : runCommandLine(); }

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
