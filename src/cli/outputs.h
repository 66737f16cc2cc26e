#pragma once
// Where a run's results, report and chart go: standard output, or files that
// are replaced whole or not at all (-o, --report, --plot=FILE). Each file is
// opened before the first design is computed, so that a path that cannot be
// written fails at once; the first failed write is said once, and from then
// on nothing more is written and no file replaces its old one. Standard
// output alone failing, while --report or --plot writes a file, ends only
// what goes there: the files are written whole and put in place.
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/failure.h"
#include "cli/file_system.h"
#include "cli/messages.h"
#include "cli/options.h"

namespace dualreflex {

/// Whether the text charts may draw in UTF-8 (lines and braille dots): in a
/// UTF-8 locale, and always in the web page, which shows what the command
/// writes as UTF-8.
bool utf8Terminal();

class Outputs {
 public:
  Outputs(const Options& options, std::FILE* standardOutput, FileSystem& files,
          const Messages& messages)
      : options_(options), standardOutput_(standardOutput), files_(files), messages_(messages) {}

  /// Opens the files; a device failure when one cannot be, a usage error
  /// when two outputs name the same file. The caller says it.
  Status open();

  /// The results' stream: standard output or the -o file.
  std::FILE* results() const { return results_; }
  /// The report's stream; nullptr without --report, results() with --report -.
  std::FILE* report() const { return report_; }
  /// Whether the results go to standard output, where a chart of --plot
  /// takes their place.
  bool resultsOnStandardOutput() const { return results_ == standardOutput_; }

  /// Writes to one of the streams; false (said) when the write failed.
  bool write(std::FILE* to, std::string_view bytes);
  /// Writes the chart to its file, or to standard output for --plot alone.
  bool writeChart(std::string_view bytes);
  /// Writes the box's drawing to the --drawing file.
  bool writeDrawing(std::string_view bytes) {
    return drawingFile_ && write(drawingFile_->stream(), bytes);
  }
  /// There is no drawing: the --drawing file stays as it was.
  void dropDrawing() { drawingFile_.reset(); }
  /// No chart after all: the chart's file keeps what it held.
  void dropChart() { chartFile_.reset(); }
  /// Hands what was written so far on; false (said) when that fails.
  bool flushed();
  bool failed() const { return writeFailed_; }

  /// The run ended before its designs did: no file replaces its old one.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

  /// Every output flushed and the files put in place; `status`, or 1 when
  /// something could not be written. The old files stay when the run
  /// stopped or a write failed.
  int finish(int status);

 private:
  struct Named {
    const std::optional<std::string>* path;
    std::unique_ptr<ReplacingFile>* file;
    const char* what;
  };
  /// The files of -o, --report, --plot and --drawing, in that order.
  std::array<Named, 4> files();
  Status sameFile() const;
  void writeFailed(std::FILE* to);
  bool standardOutputLost(std::FILE* to);

  const Options& options_;
  std::FILE* const standardOutput_;
  FileSystem& files_;
  const Messages& messages_;
  std::FILE* results_ = nullptr;
  std::FILE* report_ = nullptr;
  std::unique_ptr<ReplacingFile> resultsFile_, reportFile_, chartFile_, drawingFile_;
  bool stopped_ = false;
  bool writeFailed_ = false;
  bool standardOutputFailed_ = false;  // and the run goes on for its files
};

}  // namespace dualreflex
