#pragma once
#include <optional>
#include <string>
#include <vector>

namespace dualreflex {

enum class OutputFormat { text, csv, json };

/// What the command line asks for.
struct Options {
  /// Set when a design option was given: the designs are computed without
  /// the dialogue. Otherwise the dialogue runs.
  bool designMode = false;
  std::optional<std::string> VB, F1, D;  // the values as typed
  bool imperial = false;
  std::string name;
  OutputFormat format = OutputFormat::text;
  std::optional<std::string> report;  // a file, or "-" for standard output
  bool print = false;
  std::optional<std::string> batch;  // a file, or "-" for standard input
  std::string printer;               // the destination; empty for the default
};

/// The end of option parsing: either options to run, or what to print and
/// the exit status (help, version, a usage error).
struct ParsedCommandLine {
  std::optional<Options> options;
  std::string out;  // for standard output
  std::string err;  // for standard error
  int exitStatus = 0;
};

/// Parses the arguments with getopt_long, as GNU tools do.
ParsedCommandLine parseCommandLine(int argc, char** argv);

/// The help text.
std::string usageText();

}  // namespace dualreflex
