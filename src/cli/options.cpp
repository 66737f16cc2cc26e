#include "cli/options.h"

#include <getopt.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "base/utf8.h"
#include "cli/design_request.h"
#include "cli/limits.h"

namespace dualreflex {

namespace {

constexpr const char* kProgram = "dualreflex";

using Taken = std::optional<std::string>;

Taken needsText(const char* argument, const char* what, const char* option) {
  if (*argument != '\0') return std::nullopt;
  return std::string("option '--") + option + "' needs " + what;
}

template <int P>
Taken takeDriver(Options& o, const char* a) {
  o.driver[P] = a;
  return std::nullopt;
}

template <int P>
constexpr OptionRow driverRow() {
  const DriverParameterRow& p = kDriverParameters[P];
  return {p.name, 0, "VALUE", p.help, Completion::none, true, takeDriver<P>};
}

// clang-format off
constexpr OptionRow kOptionTable[] = {
    {"printer", 'P', "DEST", "print reports on CUPS destination DEST (before LPDEST,\nPRINTER and the default)",
     Completion::destination, false,
     [](Options& o, const char* a) -> Taken {
       if (auto bad = needsText(a, "a destination", "printer")) return bad;
       o.printer = a;
       return std::nullopt;
     }},
    {quantityOf(Given::VB).option, 0, quantityOf(Given::VB).label, "total box volume (litres, or cubic feet with --imperial)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.VB = a; return std::nullopt; }},
    {quantityOf(Given::F1).option, 0, quantityOf(Given::F1).label, "lower tuning frequency in hertz",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.F1 = a; return std::nullopt; }},
    {quantityOf(Given::D).option, 0, quantityOf(Given::D).label, "port diameter (centimetres, or inches with --imperial)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.D = a; return std::nullopt; }},
    {"imperial", 0, nullptr, "cubic feet and inches instead of litres and centimetres",
     Completion::none, true, [](Options& o, const char*) -> Taken { o.imperial = true; return std::nullopt; }},
    {"name", 0, "TEXT", "the system name (at most " DUALREFLEX_TEXT(DUALREFLEX_LONGEST_NAME) " characters)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.name = a; return std::nullopt; }},
    {"format", 0, "FORMAT", "text (the results screen, the default), csv, json\n(JSON Lines with --batch) or table (rounded for the saw)",
     Completion::formats, true,
     [](Options& o, const char* a) -> Taken {
       for (std::size_t f = 0; f < std::size(kFormatNames); ++f) {
         if (equalInAnyCase(a, kFormatNames[f])) {
           o.format = static_cast<OutputFormat>(f);
           return std::nullopt;
         }
       }
       return "invalid format '" + excerpt(a) + "' for '--format': text, csv, json or table";
     }},
    {"report", 0, "FILE", "write the printed report's bytes to FILE, or with -\nto standard output instead of the results",
     Completion::file, true,
     [](Options& o, const char* a) -> Taken {
       if (auto bad = needsText(a, "a file name or -", "report")) return bad;
       o.report = a;
       return std::nullopt;
     }},
    {"print", 0, nullptr, "send the report to the printer",
     Completion::none, true, [](Options& o, const char*) -> Taken { o.print = true; return std::nullopt; }},
    {"batch", 0, "FILE", "read designs from FILE, or with - from standard input",
     Completion::file, true,
     [](Options& o, const char* a) -> Taken {
       if (auto bad = needsText(a, "a file name or -", "batch")) return bad;
       o.batch = a;
       return std::nullopt;
     }},
    {"end-correction", 0, "K", "the vent's end correction in port diameters: a number,\nfree (0.614), mixed (0.732) or flanged (0.850); default 1",
     Completion::endCorrections, true,
     [](Options& o, const char* a) -> Taken { o.endCorrection = a; return std::nullopt; }},
    {"temperature", 0, "T", "the air's temperature in degrees Celsius, for the vent\nconstant; default: 29290 or 2628 (about 15 C)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.temperature = a; return std::nullopt; }},
    {"slot", 0, "WxH", "a slot port of W by H in place of --d (centimetres, or\ninches with --imperial)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.slot = a; return std::nullopt; }},
    {"output", 'o', "FILE", "write the results to FILE, whole or not at all",
     Completion::file, true,
     [](Options& o, const char* a) -> Taken {
       if (auto bad = needsText(a, "a file name or -", "output")) return bad;
       o.output = a;
       return std::nullopt;
     }},
    {"plot", 0, "FILE", "with a sweep of one quantity: a chart of LVD against it\non standard output, or as SVG in FILE",
     Completion::file, true,
     [](Options& o, const char* a) -> Taken {
       if (a != nullptr && *a == '\0') return std::string("option '--plot=' needs a file name");
       o.plot = a != nullptr ? a : "";
       return std::nullopt;
     }, true},
    driverRow<0>(), driverRow<1>(), driverRow<2>(), driverRow<3>(), driverRow<4>(),
    driverRow<5>(), driverRow<6>(), driverRow<7>(), driverRow<8>(),
    {"driver", 0, "FILE", "the driver's parameters from FILE: 'name = value' lines\n(fs = 38, vas = 95L; # comments)",
     Completion::file, true,
     [](Options& o, const char* a) -> Taken {
       if (auto bad = needsText(a, "a file name", "driver")) return bad;
       o.driverFile = a;
       return std::nullopt;
     }},
    {"voltage", 0, "V", "the drive in RMS volts (default 2.83)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.voltage = a; return std::nullopt; }},
    {"power", 0, "W", "the drive as W watts into Re, in place of --voltage",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.power = a; return std::nullopt; }},
    {"ql", 0, "Q", "the box's leak losses as a Q (default 10; inf for none)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.ql = a; return std::nullopt; }},
    {"qp", 0, "Q", "the ports' losses as a Q (default 100; inf for none)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.qp = a; return std::nullopt; }},
    {"response", 0, nullptr, "with a driver: the response of the box, one row a\nfrequency (SPL, phase, excursion, port air, impedance)",
     Completion::none, true, [](Options& o, const char*) -> Taken { o.response = true; return std::nullopt; }},
    {"freq", 0, "LOW:HIGH", "the response's range in hertz (default 10:500)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.freq = a; return std::nullopt; }},
    {"per-octave", 0, "N", "the response's points per octave (default 24)",
     Completion::none, true, [](Options& o, const char* a) -> Taken { o.perOctave = a; return std::nullopt; }},
    {"help", 'h', nullptr, "display this help and exit", Completion::none, false, nullptr},
    {"version", 'V', nullptr, "output version information and exit", Completion::none, false, nullptr},
};
// clang-format on

// getopt_long's value for an option without a letter: past every character.
constexpr int kFirstLongOnly = 256;

int valueOf(std::size_t index) {
  const OptionRow& row = kOptionTable[index];
  return row.letter != 0 ? row.letter : kFirstLongOnly + static_cast<int>(index);
}

const OptionRow* rowOf(int value) {
  for (std::size_t i = 0; i < std::size(kOptionTable); ++i)
    if (valueOf(i) == value) return &kOptionTable[i];
  return nullptr;
}

// getopt_long's tables, made from the options' own.
struct GetoptTables {
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // ':' first: a missing argument is told apart
  GetoptTables() {
    for (std::size_t i = 0; i < std::size(kOptionTable); ++i) {
      const OptionRow& row = kOptionTable[i];
      const int has = row.argument == nullptr ? no_argument
                      : row.argumentOptional  ? optional_argument
                                               : required_argument;
      longOptions.push_back({row.name, has, nullptr, valueOf(i)});
      if (row.letter != 0) {
        shortOptions += row.letter;
        if (row.argument != nullptr) shortOptions += ':';
      }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
  }
};

// How the user spelled the option that getopt_long stopped at.
std::string spelledOption(char** argv) {
  if (optopt >= kFirstLongOnly) {
    if (const OptionRow* row = rowOf(optopt)) return std::string("--") + row->name;
  }
  if (optopt < 0 || optopt >= 0x80) {
    // A byte of a character beyond ASCII (a signed char to glibc, an
    // unsigned one elsewhere): the whole character, from the argument that
    // holds it, which getopt is still on or has just left.
    const char byte = static_cast<char>(optopt);
    for (const int at : {optind, optind - 1}) {
      if (at < 1 || argv[at] == nullptr || argv[at][0] != '-') continue;
      const std::string_view argument = argv[at];
      const std::size_t found = argument.find(byte, 1);
      if (found == std::string_view::npos) continue;
      const auto lead = static_cast<unsigned char>(byte);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      return "-" + std::string(argument.substr(found, length));
    }
    return std::string("-") + byte;
  }
  if (optopt > 0) return std::string("-") + static_cast<char>(optopt);
  return argv[optind - 1];
}

ParsedCommandLine usageError(const std::string& message) {
  ParsedCommandLine parsed;
  parsed.err = usageErrorText(message);
  parsed.exitStatus = 2;
  return parsed;
}

ParsedCommandLine printing(std::string text) {
  ParsedCommandLine parsed;
  parsed.out = std::move(text);
  return parsed;
}

// The option lines of the help: the names in one column, the help beside them.
std::string optionLines() {
  constexpr std::size_t kHelpColumn = 23;
  std::string lines;
  for (const OptionRow& row : kOptionTable) {
    std::string line = row.letter != 0 ? std::string("  -") + row.letter + ", " : "      ";
    line += std::string("--") + row.name;
    if (row.argument != nullptr) {
      line += row.argumentOptional ? std::string("[=") + row.argument + "]"
                                    : std::string("=") + row.argument;
    }
    line.resize(std::max(kHelpColumn, line.size() + 2), ' ');
    for (const char* c = row.help; *c != '\0'; ++c) {
      line += *c;
      if (*c == '\n') line.append(kHelpColumn, ' ');
    }
    lines += line + "\n";
  }
  return lines;
}

// How many of the quantities are given as sweeps (START:STOP:STEP).
int sweptQuantities(const Options& options) {
  int swept = 0;
  for (const auto* value : {&options.VB, &options.F1, &options.D}) {
    if (*value && (*value)->find(':') != std::string::npos) ++swept;
  }
  if (options.slot) {
    if (const auto slot = splitSlot(*options.slot)) {
      swept += slot->W.find(':') != std::string_view::npos;
      swept += slot->H.find(':') != std::string_view::npos;
    } else {
      swept += options.slot->find(':') != std::string::npos;
    }
  }
  return swept;
}

// Whether the options given go together; the usage error's words if not.
Taken checkDesignOptions(const Options& options) {
  if (options.voltage && options.power) return "'--voltage' and '--power' cannot go together: one drive";
  if (options.batch) {
    if (options.VB || options.F1 || options.D || options.slot || options.imperial ||
        !options.name.empty())
      return "'--batch' takes the values, units and names from its file";
    if (options.plot) {
      return options.response ? "'--plot' with '--response' needs one design, not a batch"
                              : "'--plot' needs a sweep of one quantity, not a batch";
    }
    return std::nullopt;
  }
  if (options.D && options.slot) return "'--d' and '--slot' cannot go together: one port";
  if (!options.VB) return "missing '--vb': a design needs --vb, --f1 and --d (or --slot)";
  if (!options.F1) return "missing '--f1': a design needs --vb, --f1 and --d (or --slot)";
  if (!options.D && !options.slot)
    return "missing '--d': a design needs --vb, --f1 and --d (or --slot)";
  if (options.response && !options.batch && !options.hasDriver())
    return "'--response' needs the driver: --fs, --qes, --qms (or --qts), --vas, --re, --sd, or --driver FILE";
  if (options.plot && options.response) {
    if (sweptQuantities(options) != 0) return "'--plot' with '--response' needs one design, not a sweep";
  } else if (options.plot && sweptQuantities(options) != 1) {
    return "'--plot' needs a sweep of one quantity (START:STOP:STEP)";
  }
  return std::nullopt;
}

// The options whose names begin with `typed` ("--f" for --f1 and --format),
// when there are several and none is exactly that.
std::vector<std::string> possibilities(std::string_view argument) {
  std::vector<std::string> found;
  if (argument.substr(0, 2) != "--") return found;
  const std::string_view typed = argument.substr(2, argument.find('=') - 2);
  for (const OptionRow& row : kOptionTable) {
    const std::string_view name = row.name;
    if (name == typed) return {};
    if (name.substr(0, typed.size()) == typed) found.push_back(std::string("--") + row.name);
  }
  if (found.size() < 2) found.clear();
  return found;
}

}  // namespace

std::span<const OptionRow> optionTable() { return kOptionTable; }

std::string usageErrorText(const std::string& message) {
  return std::string(kProgram) + ": " + message + "\nTry 'dualreflex --help'.\n";
}

std::string versionText() {
  return std::string(kProgram) + " " DUALREFLEX_VERSION
                                 "\n"
                                 R"(Copyright (C) 2026 The dualreflex developers
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

std::string excerpt(std::string_view text) {
  constexpr std::size_t kShown = 80;
  Utf8Decoder decoder;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    Utf8Step step = decoder.feed(byte);
    if (step == Utf8Step::cutShort) {
      // the unfinished character counts as one; this byte begins the next
      if (++characters == kShown) return visibleText(text.substr(0, i)) + "...";
      step = decoder.feed(byte);
    }
    if (step != Utf8Step::pending && ++characters == kShown && i + 1 < text.size())
      return visibleText(text.substr(0, i + 1)) + "...";
  }
  return visibleText(text);
}

std::string usageText() {
  return R"(Usage: dualreflex [-P DEST]
  or:  dualreflex --vb VB --f1 F1 (--d D | --slot WxH) [--imperial] [--name TEXT]
                  [--end-correction K] [--temperature T]
                  [--format text|csv|json|table] [-o FILE] [--report FILE|-]
                  [--print] [-P DEST] [--plot[=FILE]]
  or:  dualreflex --batch FILE|- [--end-correction K] [--temperature T]
                  [--format text|csv|json|table] [-o FILE] [--report FILE|-]
                  [--print] [-P DEST]
  or:  dualreflex --vb VB --f1 F1 --d D (--driver FILE | --fs FS --qts QTS ...)
                  [--response] [--freq LOW:HIGH] [--voltage V | --power W]
Design a double-chamber reflex loudspeaker enclosure.

With no design options, run the interactive dialogue on the terminal. With
--vb, --f1 and --d, compute one design and write its results to standard
output; with --batch, compute one design for each row of a CSV file with the
columns name, units, VB, F1 and D (or W and H for a slot) in any order.

)" + optionLines() +
         R"(
Values are read as the dialogue reads them (1.5, 1E3, 1D3, &H1F, &O17, &B101),
but a value that is not a number as a whole is an error. --vb, --f1, --d and
the W and H of --slot may be sweeps START:STOP:STEP of decimal numbers: one
design for each value (STOP included when a step lands on it), for every
combination of the swept quantities, at most )" DUALREFLEX_TEXT(DUALREFLEX_MOST_DESIGNS) R"( designs.

A design whose vent length is not positive cannot be built: a warning on
standard error says so, with the port size that would give a positive length.

With a driver (its parameters in datasheet units, a value perhaps with its
unit: 95L, 3.35ft3, 51in2, 0.3in, 0.9mH), each design gets a summary of how
the driver sounds in the box, and --response its response on a logarithmic
grid of frequencies; batch files may give the parameters as columns. The
driver's values and those of --voltage, --power, --ql, --qp, --freq and
--per-octave are decimal numbers (38, 1.2E-4), not the dialogue's.

Exit status: 0 on success, 1 when a design or the printer failed, 2 on a
usage error.
)";
}

ParsedCommandLine parseCommandLine(int argc, char** argv) {
  static const GetoptTables tables;
  Options options;
  opterr = 0;  // the messages are the program's own
  // A fresh start, also after a parse that stopped half-way: glibc's
  // documented reset is 0, POSIX's start is 1, and the BSDs and musl forget
  // the rest with optreset.
#ifdef __GLIBC__
  optind = 0;
#else
  optind = 1;
#ifdef DUALREFLEX_HAVE_OPTRESET
  optreset = 1;
#endif
#endif
  for (;;) {
    int index = 0;
    const int value =
        getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), &index);
    if (value == -1) break;
    if (value == ':')
      return usageError("option '" + excerpt(spelledOption(argv)) + "' requires an argument");
    if (value == '?' && optopt != 0 && std::strncmp(argv[optind - 1], "--", 2) == 0) {
      // A long option without an argument given one (--imperial=yes).
      if (const OptionRow* given = rowOf(optopt))
        return usageError(std::string("option '--") + given->name + "' doesn't allow an argument");
    }
    const OptionRow* row = rowOf(value);
    if (row == nullptr) {
      const std::string spelled = spelledOption(argv);
      if (const auto names = possibilities(spelled); !names.empty()) {
        std::string message = "option '" + excerpt(spelled.substr(0, spelled.find('='))) +
                              "' is ambiguous; possibilities:";
        for (const std::string& name : names) message += " '" + name + "'";
        return usageError(message);
      }
      return usageError("unrecognized option '" + excerpt(spelled) + "'");
    }
    if (row->letter == 'h') return printing(usageText());
    if (row->letter == 'V') return printing(versionText());
    if (optarg != nullptr && optarg == argv[optind - 1] && std::strncmp(optarg, "--", 2) == 0 &&
        optarg[2] != '\0') {
      // The value left out, the next option taken for it (--vb --f1 40); a
      // negative number (-5) stays a value.
      const std::string option = argv[optind - 2][1] == '-' ? std::string("--") + row->name
                                                            : std::string("-") + row->letter;
      const std::string_view next = optarg;
      return usageError("option '" + option + "' requires an argument; '" +
                        excerpt(next.substr(0, next.find('='))) + "' is an option");
    }
    if (const Taken bad = row->take(options, optarg)) return usageError(*bad);
    options.designMode = options.designMode || row->design;
  }
  if (optind < argc) return usageError("extra operand '" + excerpt(argv[optind]) + "'");
  if (options.designMode) {
    if (const Taken bad = checkDesignOptions(options)) return usageError(*bad);
  }
  ParsedCommandLine parsed;
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace dualreflex
