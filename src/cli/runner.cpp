#include "cli/runner.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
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
#include "printer/printer_output.h"

namespace dualreflex {

namespace {

constexpr const char* kOptionNames[3] = {"--vb", "--f1", "--d"};
constexpr const char* kColumnNames[3] = {"VB", "F1", "D"};
const std::vector<std::string> kBatchHeader{"name", "units", "VB", "F1", "D"};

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

// Whether a read of `fd` (from waitingDescriptor) would wait right now.
bool wouldWait(int fd) {
  if (fd < 0) return false;
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 0;
}

// The designs of one run: where they go, and how it went so far.
class Runner {
 public:
  Runner(const Options& options, const Outlets& outlets, std::FILE* report)
      : options_(options), outlets_(outlets), report_(report) {}

  int runSingle();
  int runBatch();
  /// Hands what was written so far on; false (said) when that fails.
  bool flushed();
  /// A write failed, and was said: nothing more is written or printed.
  bool writeFailed() const { return writeFailed_; }

 private:
  struct Produced {
    std::string results;
    std::string report;
  };

  void message(const std::string& where, const std::string& what) const {
    std::fprintf(outlets_.err, "dualreflex: %s%s\n", where.c_str(), what.c_str());
  }
  int usageError(const std::string& what) const {
    std::fputs(usageErrorText(what).c_str(), outlets_.err);
    return 2;
  }
  std::string describe(const RunError& e) const;
  std::optional<Produced> produce(const DesignRequest& request, const char* const names[3],
                                  const std::string& where);
  bool deliver(const Produced& produced);
  bool startResults();
  bool write(std::FILE* to, std::string_view bytes);
  std::optional<DesignRequest> requestOfRecord(const BatchRecord& record,
                                               const std::string& where) const;

  const Options& options_;
  const Outlets& outlets_;
  std::FILE* report_;  // nullptr without --report; outlets_.out with --report -
  bool first_ = true;
  bool writeFailed_ = false;
};

// Writes everything, or says once why not.
bool Runner::write(std::FILE* to, std::string_view bytes) {
  if (writeFailed_) return false;
  if (writeAll(to, bytes) && !std::ferror(to)) return true;
  message("", std::string("write error: ") + std::strerror(errno));
  writeFailed_ = true;
  return false;
}

bool Runner::flushed() {
  for (std::FILE* to : {outlets_.out, report_}) {
    if (to == nullptr || writeFailed_) continue;
    if (std::fflush(to) != 0 || std::ferror(to)) {
      message("", std::string("write error: ") + std::strerror(errno));
      writeFailed_ = true;
    }
  }
  return !writeFailed_;
}

std::string Runner::describe(const RunError& e) const {
  std::string words = outlets_.printerWords ? outlets_.printerWords(e.number) : std::string();
  if (words.empty()) words = describeRunError(e.number);
  return "error " + std::to_string(e.number) + ": " + words;
}

// One design: its results in the chosen format, its report's bytes, and the
// report on paper when asked. A failure is said after `where`, and nothing
// of the design is kept.
std::optional<Runner::Produced> Runner::produce(const DesignRequest& request,
                                                const char* const names[3],
                                                const std::string& where) {
  const Value* values[] = {&request.VB, &request.F1, &request.D};
  for (int i = 0; i < 3; ++i) {
    if (values[i]->beyondLimits)
      message(where, "warning: the value '" + excerpt(values[i]->text) + "' for " + names[i] +
                         " passes the number reader's limits (18 digits, 10^306, &HFFFF):"
                         " read as 0, as the dialogue reads it");
  }
  try {
    const DesignRecord design = computeRequest(request, names);
    // A reader gone (a closed pipe) stops the run before the printer gets
    // another report.
    if (options_.print && flushed()) {
      PrinterOutput paper(outlets_.printer);
      printReport(paper, design);
    }
    Produced produced;
    produced.results = formatted(options_.format, design, request.units, request.name.utf8);
    if (options_.report) produced.report = reportBytes(design);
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
  if (options_.format != OutputFormat::csv || report_ == outlets_.out) return true;
  return write(outlets_.out, csvHeader());
}

// The report to its file (or standard output), the results to standard
// output unless the report took it; text designs separated by an empty line.
bool Runner::deliver(const Produced& produced) {
  if (report_ != nullptr && !write(report_, produced.report)) return false;
  if (report_ != outlets_.out) {
    if (options_.format == OutputFormat::text && !first_ && !write(outlets_.out, "\n"))
      return false;
    if (!write(outlets_.out, produced.results)) return false;
  }
  first_ = false;
  return true;
}

// The one design of --vb, --f1 and --d: status 0, 1 or 2.
int Runner::runSingle() {
  std::string problem;
  auto name = readName(options_.name, problem);
  if (!name) return usageError(problem);
  DesignRequest request{
      std::move(*name), options_.imperial ? UnitSystem::imperial : UnitSystem::metric,
      Value::read(*options_.VB), Value::read(*options_.F1), Value::read(*options_.D)};
  // Garbage on the command line is a usage error: read as 0 it would give
  // a plainly wrong design without a word.
  const Value* values[] = {&request.VB, &request.F1, &request.D};
  for (int i = 0; i < 3; ++i) {
    if (!values[i]->number)
      return usageError(dualreflex::describe(BadValue{kOptionNames[i], values[i]->text}));
  }
  const auto produced = produce(request, kOptionNames, "");
  if (!produced) return 1;
  return startResults() && deliver(*produced) ? 0 : 1;
}

// Why a field of a record is no text: the first that is not UTF-8.
std::string badField(const BatchRecord& record) {
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (const std::size_t at = invalidUtf8At(record.fields[i]); at != std::string::npos)
      return "the " + kBatchHeader[i] + " field is not valid UTF-8 at byte " +
             std::to_string(at + 1);
  }
  return {};
}

// The design of one batch row, or the row's fault said after `where`.
std::optional<DesignRequest> Runner::requestOfRecord(const BatchRecord& record,
                                                     const std::string& where) const {
  std::string problem;
  std::optional<Name> name;
  if (record.broken) {
    problem = "a quoted field is not closed";
  } else if (record.overlong) {
    problem = "a field is longer than " + std::to_string(BatchRecord::kLongestField) + " bytes";
  } else if (record.fieldCount != kBatchHeader.size()) {
    problem = "expected 5 fields (name,units,VB,F1,D), found " + std::to_string(record.fieldCount);
  } else if (const auto bad = badField(record); !bad.empty()) {
    problem = bad;
  } else if (name = readName(record.fields[0], problem); !name) {
    // the problem is said
  } else if (record.fields[1] != "metric" && record.fields[1] != "imperial") {
    problem = "invalid units '" + excerpt(record.fields[1]) + "': metric or imperial";
  }
  if (!problem.empty()) {
    message(where, problem);
    return std::nullopt;
  }
  return DesignRequest{
      std::move(*name), record.fields[1] == "metric" ? UnitSystem::metric : UnitSystem::imperial,
      Value::read(record.fields[2]), Value::read(record.fields[3]), Value::read(record.fields[4])};
}

// The rows of --batch: status 0, or 1 when a row or the file failed.
int Runner::runBatch() {
  const std::string& path = *options_.batch;
  const bool fromInput = path == "-";
  File file(nullptr, std::fclose);
  if (!fromInput) {
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) {
      message("", "cannot read '" + path + "': " + std::strerror(errno));
      return 1;
    }
  }
  BatchReader reader(fromInput ? outlets_.in : file.get());
  const auto readFailure = [&] {
    message("", "cannot read '" + path + "': " + std::strerror(errno));
    return 1;
  };
  const std::string source = fromInput ? "standard input" : path;
  const auto header = reader.next();
  if (reader.failed()) return readFailure();
  if (!header || header->fields != kBatchHeader) {
    message(source + ":1: ", "the first line must be the header name,units,VB,F1,D");
    return 1;
  }
  if (!startResults()) return 1;
  bool failed = false;
  // Each row goes out as soon as it is computed, at the latest when the
  // input makes the batch wait; the first failed write ends the batch.
  const int waitingFd = waitingDescriptor(fromInput ? outlets_.in : file.get());
  for (;;) {
    if (wouldWait(waitingFd) && !flushed()) return 1;
    const auto record = reader.next();
    if (!record) break;
    const std::string where = source + ":" + std::to_string(record->line) + ": ";
    const auto request = requestOfRecord(*record, where);
    const auto produced = request ? produce(*request, kColumnNames, where) : std::nullopt;
    if (writeFailed_ || (produced && !deliver(*produced))) return 1;
    failed = failed || !produced;
  }
  if (reader.failed()) return readFailure();
  return failed ? 1 : 0;
}

}  // namespace

int runDesigns(const Options& options, const Outlets& outlets) {
  std::FILE* report = nullptr;
  File reportFile(nullptr, std::fclose);
  if (options.report) {
    if (*options.report == "-") {
      report = outlets.out;
    } else {
      reportFile.reset(std::fopen(options.report->c_str(), "wb"));
      if (!reportFile) {
        std::fprintf(outlets.err, "dualreflex: cannot write the report to '%s': %s\n",
                     options.report->c_str(), std::strerror(errno));
        return 1;
      }
      report = reportFile.get();
    }
  }
  Runner runner(options, outlets, report);
  int status;
  try {
    status = options.batch ? runner.runBatch() : runner.runSingle();
  } catch (const std::bad_alloc&) {
    // What was written so far still goes out.
    std::fputs("dualreflex: out of memory\n", outlets.err);
    status = 1;
  }
  if (runner.writeFailed()) return 1;
  return runner.flushed() ? status : 1;
}

}  // namespace dualreflex
