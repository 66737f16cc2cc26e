#include "cli/options.h"

#include <getopt.h>

#include <cstring>

namespace dualreflex {

namespace {

constexpr const char* kProgram = "dualreflex";

enum LongOnly : int {
  kVB = 256,
  kF1,
  kD,
  kImperial,
  kName,
  kFormat,
  kReport,
  kPrint,
  kBatch,
};

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"printer", required_argument, nullptr, 'P'},
    {"vb", required_argument, nullptr, kVB},
    {"f1", required_argument, nullptr, kF1},
    {"d", required_argument, nullptr, kD},
    {"imperial", no_argument, nullptr, kImperial},
    {"name", required_argument, nullptr, kName},
    {"format", required_argument, nullptr, kFormat},
    {"report", required_argument, nullptr, kReport},
    {"print", no_argument, nullptr, kPrint},
    {"batch", required_argument, nullptr, kBatch},
    {nullptr, 0, nullptr, 0},
};

// How the user spelled the option that getopt_long stopped at.
std::string spelledOption(char** argv) {
  if (optopt >= kVB) {
    for (const option& o : kOptions)
      if (o.name != nullptr && o.val == optopt) return std::string("--") + o.name;
  }
  if (optopt > 0) return std::string("-") + static_cast<char>(optopt);
  return argv[optind - 1];
}

ParsedCommandLine usageError(const std::string& message) {
  ParsedCommandLine parsed;
  parsed.err = std::string(kProgram) + ": " + message + "\nTry 'dualreflex --help'.\n";
  parsed.exitStatus = 2;
  return parsed;
}

}  // namespace

std::string usageText() {
  return R"(Usage: dualreflex [-P DEST]
  or:  dualreflex --vb VB --f1 F1 --d D [--imperial] [--name TEXT]
                  [--format text|csv|json] [--report FILE|-] [--print] [-P DEST]
  or:  dualreflex --batch FILE|- [--format text|csv|json] [--report FILE|-]
                  [--print] [-P DEST]
Design a double-chamber reflex loudspeaker enclosure.

With no design options, run the interactive dialogue on the terminal. With
--vb, --f1 and --d, compute one design and write its results to standard
output; with --batch, compute one design for each row of a CSV file with the
header name,units,VB,F1,D.

  -P, --printer=DEST   print reports on CUPS destination DEST (before LPDEST,
                       PRINTER and the default)
      --vb=VB          total box volume (litres, or cubic feet with --imperial)
      --f1=F1          lower tuning frequency in hertz
      --d=D            port diameter (centimetres, or inches with --imperial)
      --imperial       cubic feet and inches instead of litres and centimetres
      --name=TEXT      the system name (at most 255 characters)
      --format=FORMAT  text (the results screen, the default), csv or json
                       (JSON Lines with --batch)
      --report=FILE    write the printed report's bytes to FILE, or with -
                       to standard output instead of the results
      --print          send the report to the printer
      --batch=FILE     read designs from FILE, or with - from standard input
  -h, --help           display this help and exit
  -V, --version        output version information and exit

Values are read as the dialogue reads them (1.5, 1E3, 1D3, &H1F, &O17, &B101),
but a value that is not a number as a whole is an error.

Exit status: 0 on success, 1 when a design or the printer failed, 2 on a
usage error.
)";
}

ParsedCommandLine parseCommandLine(int argc, char** argv) {
  Options options;
  bool dialogueOnly = true;
  opterr = 0;  // the messages are the program's own
  optind = 1;
  for (;;) {
    int index = 0;
    const int option = getopt_long(argc, argv, ":hVP:", kOptions, &index);
    if (option == -1) break;
    const char* argument = optarg;
    switch (option) {
      case 'h': {
        ParsedCommandLine parsed;
        parsed.out = usageText();
        return parsed;
      }
      case 'V': {
        ParsedCommandLine parsed;
        parsed.out = std::string(kProgram) + " " DUALREFLEX_VERSION "\n";
        return parsed;
      }
      case 'P':
        if (*argument == '\0') return usageError("option '--printer' needs a destination");
        options.printer = argument;
        break;
      case kVB: options.VB = argument; break;
      case kF1: options.F1 = argument; break;
      case kD: options.D = argument; break;
      case kImperial: options.imperial = true; break;
      case kName: options.name = argument; break;
      case kFormat:
        if (std::strcmp(argument, "text") == 0) {
          options.format = OutputFormat::text;
        } else if (std::strcmp(argument, "csv") == 0) {
          options.format = OutputFormat::csv;
        } else if (std::strcmp(argument, "json") == 0) {
          options.format = OutputFormat::json;
        } else {
          return usageError("invalid format '" + std::string(argument) +
                            "' for '--format': text, csv or json");
        }
        break;
      case kReport:
        if (*argument == '\0') return usageError("option '--report' needs a file name or -");
        options.report = argument;
        break;
      case kPrint: options.print = true; break;
      case kBatch:
        if (*argument == '\0') return usageError("option '--batch' needs a file name or -");
        options.batch = argument;
        break;
      case ':': return usageError("option '" + spelledOption(argv) + "' requires an argument");
      default: return usageError("unrecognized option '" + spelledOption(argv) + "'");
    }
    if (option != 'P') dialogueOnly = false;
  }
  if (optind < argc) return usageError("extra operand '" + std::string(argv[optind]) + "'");
  options.designMode = !dialogueOnly;
  if (!options.designMode) {
    ParsedCommandLine parsed;
    parsed.options = options;
    return parsed;
  }
  const bool anyValue = options.VB || options.F1 || options.D;
  if (options.batch) {
    if (anyValue || options.imperial || !options.name.empty()) {
      return usageError("'--batch' takes the values, units and names from its file");
    }
  } else {
    if (!options.VB) return usageError("missing '--vb': a design needs --vb, --f1 and --d");
    if (!options.F1) return usageError("missing '--f1': a design needs --vb, --f1 and --d");
    if (!options.D) return usageError("missing '--d': a design needs --vb, --f1 and --d");
  }
  ParsedCommandLine parsed;
  parsed.options = options;
  return parsed;
}

}  // namespace dualreflex
