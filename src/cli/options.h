#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/driver_parameters.h"
#include "cli/failure.h"

namespace dualreflex {

enum class OutputFormat { text, csv, json, table, frd, zma };

/// The build plan's options (--build), as typed.
struct BuildTexts {
  bool wanted = false;                         // --build
  std::optional<std::string> wall;             // --wall T, with its unit
  std::optional<std::string> shape;            // --shape W:H:D
  std::optional<std::string> inside, outside;  // W:H:D with one side '?'
  std::optional<std::string> brace;            // --brace P, percent of VB
  std::optional<std::string> vd;               // --vd V, the driver's own volume
  std::optional<std::string> drawing;          // --drawing=FILE
};

/// What the command line asks for.
struct Options {
  /// Set when a design option was given: the designs are computed without
  /// the dialogue. Otherwise the dialogue runs.
  bool designMode = false;
  std::optional<std::string> VB, F1, D;  // the values as typed
  bool imperial = false;
  std::string name;  // UTF-8, as typed
  OutputFormat format = OutputFormat::text;
  std::optional<std::string> report;  // a file, or "-" for standard output
  bool print = false;
  std::optional<std::string> batch;  // a file, or "-" for standard input
  std::string printer;               // the destination; empty for the default
  std::optional<std::string>
      paper;  // a file that the reports are appended to, in place of the printer
  // The builder's choices, as typed.
  std::optional<std::string> endCorrection;  // a number, free, mixed or flanged
  std::optional<std::string> temperature;    // degrees Celsius
  std::optional<std::string> slot;           // WxH, in place of D
  std::optional<std::string> output;         // a file for the results, or "-" for standard output
  std::optional<std::string> plot;           // empty for a chart on standard output, or an SVG file
  // The driver, and the response of the box with it, as typed.
  DriverTexts driver;                         // --fs, --qes, ... by DriverParameter
  std::optional<std::string> driverFile;      // --driver FILE
  std::optional<std::string> voltage, power;  // the drive: RMS volts, or watts into Re
  std::optional<std::string> ql, qp;          // the box's leak and port losses
  bool response = false;                      // --response
  std::optional<std::string> freq;            // LOW:HIGH in hertz
  std::optional<std::string> perOctave;       // the grid's points per octave
  BuildTexts build;                           // the box to cut
  // The box as the simulation takes it, as typed (cli/box_options.h reads them).
  std::optional<std::string> highpass;  // F[:ORDER], a high-pass on the drive
  std::optional<std::string> qa;        // the chambers' absorption as a Q
  std::optional<std::string> share;     // V1's part of VB, for the free box
  std::optional<std::string> tune;      // FP1,FP2,FP3, the free box's port tunings
  // The search for the box that suits the driver, as typed.
  std::optional<std::string> align;         // --align: "design" (the design's box) or "free"
  std::optional<std::string> ripple, upTo;  // the passband: +-R dB from F3 up to F Hz
  std::optional<std::string> maxPort;       // the longest port, in the design's unit
  /// Whether any driver parameter was given on the command line or by a file.
  bool hasDriver() const {
    if (driverFile) return true;
    for (const auto& p : driver)
      if (p) return true;
    return false;
  }
};

/// The first option given that only a driver's simulation reads (--voltage,
/// --ql, --response, ...); nullptr for none.
const char* simulationOption(const Options& options);

/// What the bash completion offers for an option's argument.
enum class Completion { none, file, destination, formats, endCorrections };

/// One option of the command line: the help text, the completion and the
/// parser all come from this.
struct OptionRow {
  const char* name;      // the long name, without "--"
  char letter;           // the short name, or 0 for none
  const char* argument;  // the argument's name in the help; nullptr for none
  const char* help;      // each "\n" starts a continuation line
  Completion completion;
  /// Whether the option asks for designs without the dialogue.
  bool design;
  /// Takes the argument (nullptr for none) into the options; a usage error
  /// when it cannot. nullptr for --help and --version.
  Status (*take)(Options& options, const char* argument);
  /// Whether the argument may be left out (given only as --name=ARGUMENT).
  bool argumentOptional = false;
};

/// Every option, in the order of the help text.
std::span<const OptionRow> optionTable();

/// The names of the output formats, in the order of `OutputFormat`.
inline constexpr const char* kFormatNames[] = {"text", "csv", "json", "table", "frd", "zma"};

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

/// The version, then the copyright and the licence, as GNU tools print them.
std::string versionText();

/// A usage error's two lines for standard error: the message and the hint.
std::string usageErrorText(const std::string& message);

}  // namespace dualreflex
