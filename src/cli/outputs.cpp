#include "cli/outputs.h"

#include <langinfo.h>

#include "base/text.h"
#include "base/utf8.h"
#include "cli/excerpt.h"
#include "cli/frd_zma.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dualreflex {

#ifdef __EMSCRIPTEN__
bool utf8Terminal() { return true; }
#else
bool utf8Terminal() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }
#endif

namespace {

bool writeAll(std::FILE* to, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size() && !std::ferror(to);
}

}  // namespace

// -o X with --report X (or --plot=X, or the --paper that the report is
// appended to): one of them would be lost; and an output that names the
// batch or the driver file read would replace it.
Status Outputs::sameFile() const {
  struct Path {
    const char* option;
    const std::optional<std::string>& path;
    bool input = false;
  };
  const Path given[] = {{"-o", options_.output},
                        {"--report", options_.report},
                        {"--plot", options_.plot},
                        {"--drawing", options_.build.drawing},
                        {"--paper", options_.paper},
                        {"--batch", options_.batch, true},
                        {"--driver", options_.driverFile, true}};
  for (std::size_t i = 0; i < std::size(given); ++i) {
    for (std::size_t j = i + 1; j < std::size(given); ++j) {
      const auto& a = given[i].path;
      const auto& b = given[j].path;
      if (!a || !b || a->empty() || b->empty() || *a == "-" || *b == "-") continue;
      if (given[i].input && given[j].input) continue;  // a file read twice
      if (files_.sameFile(*a, *b)) {
        return usageFailure("'{}' and '{}' name the same file '{}'",
                            {given[i].option, given[j].option, excerpt(*b)});
      }
    }
  }
  return {};
}

std::array<Outputs::Named, 4> Outputs::files() {
  return {{{&options_.output, &resultsFile_, "the results"},
           {&options_.report, &reportFile_, "the report"},
           {&options_.plot, &chartFile_, "the chart"},
           {&options_.build.drawing, &drawingFile_, "the drawing"}}};
}

Status Outputs::open() {
  if (Status distinct = sameFile(); !distinct) return distinct;
  results_ = standardOutput_;
  for (const Named& named : files()) {
    const std::optional<std::string>& path = *named.path;
    if (!path || path->empty() || *path == "-") continue;
    if (named.file == &resultsFile_ && writesFilePerDesign(options_)) continue;  // a folder
    auto file = files_.replace(*path);
    if (!file) {
      return deviceFailure("cannot write {} to '{}': {}",
                           {named.what, visibleText(*path), file.failure().message});
    }
    *named.file = std::move(*file);
  }
  if (resultsFile_) results_ = resultsFile_->stream();
  if (options_.report) report_ = reportFile_ ? reportFile_->stream() : results_;
  return {};
}

// A write to `to` failed: said once, and the run ends without replacing a
// file.
void Outputs::writeFailed(std::FILE* to) {
  const std::string why = std::strerror(errno);
  std::string what = "write error: " + why;
  for (const Named& named : files()) {
    if (*named.file && to == (*named.file)->stream())
      what = filled("cannot write {} to '{}': {}", {named.what, visibleText(**named.path), why});
  }
  writeFailed_ = true;
  stopped_ = true;
  // No file will replace its old one: gone first, so that the message finds
  // room when they filled the disk that standard error is on.
  resultsFile_.reset();
  reportFile_.reset();
  chartFile_.reset();
  drawingFile_.reset();
  results_ = report_ = nullptr;
  messages_.say("", what);
}

// Standard output failed while a file of the run is still to be written:
// said once, and the run goes on for the file, which is whole at the end
// whether the failure showed at once or at the last flush.
bool Outputs::standardOutputLost(std::FILE* to) {
  if (to != standardOutput_ || (!reportFile_ && !chartFile_)) return false;
  standardOutputFailed_ = true;
  messages_.say("", std::string("write error: ") + std::strerror(errno));
  return true;
}

bool Outputs::write(std::FILE* to, std::string_view bytes) {
  if (writeFailed_) return false;
  if (to == standardOutput_ && standardOutputFailed_) return true;
  errno = 0;
  if (writeAll(to, bytes)) return true;
  if (errno == 0) errno = EIO;
  if (standardOutputLost(to)) return true;
  writeFailed(to);
  return false;
}

bool Outputs::writeChart(std::string_view bytes) {
  return write(chartFile_ ? chartFile_->stream() : standardOutput_, bytes);
}

bool Outputs::flushed() {
  for (std::FILE* to : {standardOutput_, results_, report_}) {
    if (to == nullptr || writeFailed_ || (to == standardOutput_ && standardOutputFailed_)) continue;
    errno = 0;
    if (std::fflush(to) != 0 || std::ferror(to)) {
      if (errno == 0) errno = EIO;
      if (!standardOutputLost(to)) writeFailed(to);
    }
  }
  return !writeFailed_;
}

int Outputs::finish(int status) {
  // Each file is a whole of its own: a report written in full stays, even
  // when standard output failed (standardOutputLost).
  if (standardOutputFailed_) status = 1;
  if (!writeFailed_ && !standardOutputFailed_) {
    errno = 0;
    if (std::fflush(standardOutput_) != 0 || std::ferror(standardOutput_)) {
      messages_.say("", std::string("write error: ") + std::strerror(errno != 0 ? errno : EIO));
      status = 1;
    }
  }
  if (writeFailed_) status = 1;
  for (const Named& named : files()) {
    std::unique_ptr<ReplacingFile>& file = *named.file;
    if (!file) continue;
    if (stopped_) {
      file.reset();  // the old file stays as it was
    } else if (const Status committed = file->commit(); !committed) {
      messages_.say("",
                    filled("cannot write {} to '{}': {}",
                           {named.what, visibleText(**named.path), committed.failure().message}));
      status = 1;
    }
  }
  return status;
}

}  // namespace dualreflex
