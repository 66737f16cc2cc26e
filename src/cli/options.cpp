/*
 * Turns the argument vector into the options of a run, a text to print (help, version), or a usage
 * error with status 2. One table describes the options; getopt_long's arrays, the help's option
 * lines and the search for ambiguous abbreviations are all made from it. parseCommandLine() hands
 * each argument to its option's row, then checks that the options go together. Quantities are kept
 * here as the text given, not read as numbers. The helpers that word an error read getopt's
 * globals (optind, optopt), so they must run before the next getopt_long call.
 */
#include "cli/options.h"

#include <getopt.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/align_run.h"
#include "cli/build_output.h"
#include "cli/design_request.h"
#include "cli/excerpt.h"
#include "cli/frd_zma.h"
#include "cli/limits.h"

namespace dualreflex {

namespace {

constexpr const char* kProgram = "dualreflex";

// getopt_long accepts '--paper=' and hands over an argument of no characters, so that is refused
// here. The argument is read without a test for null: only rows whose argument is required may
// call this.
Status needsText(const char* argument, const char* what, const char* option) {
  if (*argument != '\0') return {};
  return usageFailure("option '--{}' needs {}", {option, what});
}

// The index is a template parameter so that each driver option has a plain function of its own,
// with nothing captured, as the constant table's rows need.
template <int P>
Status takeDriver(Options& o, const char* a) {
  o.driver[P] = a;
  return {};
}

// The same P picks the name and help in kDriverParameters and the slot of o.driver that
// takeDriver() fills, so whoever reads o.driver must index it in the order of kDriverParameters.
template <int P>
constexpr OptionRow driverRow() {
  const DriverParameterRow& p = kDriverParameters[P];
  return {p.name, 0, "VALUE", p.help, Completion::none, true, takeDriver<P>};
}

// clang-format off
constexpr OptionRow kOptionTable[] = {
    {"printer", 'P', "DEST", "print reports on CUPS destination DEST (before LPDEST,\nPRINTER and the default)",
     Completion::destination, false,
     [](Options& o, const char* a) -> Status {
       if (Status given = needsText(a, "a destination", "printer"); !given) return given;
       o.printer = a;
       return {};
     }},
    {"paper", 0, "FILE", "append each printed report to FILE instead of sending it\nto the printer, byte for byte; in the dialogue too",
     Completion::file, false,
     [](Options& o, const char* a) -> Status {
       if (Status given = needsText(a, "a file name", "paper"); !given) return given;
       o.paper = a;
       return {};
     }},
    {quantityOf(Given::VB).option, 0, quantityOf(Given::VB).label, "total box volume (litres, or cubic feet with --imperial)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.VB = a; return {}; }},
    {quantityOf(Given::F1).option, 0, quantityOf(Given::F1).label, "lower tuning frequency in hertz",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.F1 = a; return {}; }},
    {quantityOf(Given::D).option, 0, quantityOf(Given::D).label, "port diameter (centimetres, or inches with --imperial)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.D = a; return {}; }},
    {"imperial", 0, nullptr, "cubic feet and inches instead of litres and centimetres",
     Completion::none, true, [](Options& o, const char*) -> Status { o.imperial = true; return {}; }},
    {"name", 0, "TEXT", "the system name (at most " DUALREFLEX_TEXT(DUALREFLEX_LONGEST_NAME) " characters)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.name = a; return {}; }},
    {"format", 0, "FORMAT", "text (the results screen, the default), csv, json\n(JSON Lines with --batch), table (rounded for the saw);\nwith --response frd or zma (the response, the impedance)",
     Completion::formats, true,
     [](Options& o, const char* a) -> Status {
       // The position of the name becomes the enumerator, so kFormatNames must list the formats in
       // the order of OutputFormat. The case of the letters does not matter: 'CSV' and 'csv' give
       // the same format.
       for (std::size_t f = 0; f < std::size(kFormatNames); ++f) {
         if (equalInAnyCase(a, kFormatNames[f])) {
           o.format = static_cast<OutputFormat>(f);
           return {};
         }
       }
       return usageFailure("invalid format '{}' for '--format': text, csv, json, table, frd or zma", {excerpt(a)});
     }},
    {"report", 0, "FILE", "write the printed report's bytes to FILE, or with -\nto standard output instead of the results",
     Completion::file, true,
     [](Options& o, const char* a) -> Status {
       if (Status given = needsText(a, "a file name or -", "report"); !given) return given;
       o.report = a;
       return {};
     }},
    {"print", 0, nullptr, "send the report to the printer",
     Completion::none, true, [](Options& o, const char*) -> Status { o.print = true; return {}; }},
    {"batch", 0, "FILE", "read designs from FILE, or with - from standard input",
     Completion::file, true,
     [](Options& o, const char* a) -> Status {
       if (Status given = needsText(a, "a file name or -", "batch"); !given) return given;
       o.batch = a;
       return {};
     }},
    {"end-correction", 0, "K", "the vent's end correction in port diameters: a number,\nfree (0.614), mixed (0.732) or flanged (0.850); default 1",
     Completion::endCorrections, true,
     [](Options& o, const char* a) -> Status { o.endCorrection = a; return {}; }},
    {"temperature", 0, "T", "the air's temperature in degrees Celsius, for the vent\nconstant; default: 29290 or 2628 (about 15 C)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.temperature = a; return {}; }},
    {"slot", 0, "WxH", "a slot port of W by H in place of --d (centimetres, or\ninches with --imperial)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.slot = a; return {}; }},
    {"output", 'o', "FILE", "write the results to FILE, whole or not at all",
     Completion::file, true,
     [](Options& o, const char* a) -> Status {
       if (Status given = needsText(a, "a file name or -", "output"); !given) return given;
       o.output = a;
       return {};
     }},
    {"plot", 0, "FILE", "with a sweep of one quantity: a chart of LVD against it\non standard output, or as SVG in FILE",
     Completion::file, true,
     [](Options& o, const char* a) -> Status {
       // The argument is optional (the row's last member), so null means a bare '--plot'.
       // '--plot=' has an argument, but one of no characters; it is refused here, since it would
       // otherwise be stored just as the bare form is.
       if (a != nullptr && *a == '\0') return usageFailure("option '--plot=' needs a file name");
       o.plot = a != nullptr ? a : "";
       return {};
     }, true},
    driverRow<0>(), driverRow<1>(), driverRow<2>(), driverRow<3>(), driverRow<4>(),
    driverRow<5>(), driverRow<6>(), driverRow<7>(), driverRow<8>(), driverRow<9>(),
    {"driver", 0, "FILE", "the driver's parameters from FILE, or with - from\nstandard input: 'name = value' lines (fs = 38,\nvas = 95L; # comments)",
     Completion::file, true,
     [](Options& o, const char* a) -> Status {
       if (Status given = needsText(a, "a file name", "driver"); !given) return given;
       o.driverFile = a;
       return {};
     }},
    {"voltage", 0, "V", "the drive in RMS volts (default 2.83)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.voltage = a; return {}; }},
    {"power", 0, "W", "the drive as W watts into Re, in place of --voltage",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.power = a; return {}; }},
    {"ql", 0, "Q", "the box's leak losses as a Q (default 10; inf for none)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.ql = a; return {}; }},
    {"qp", 0, "Q", "the ports' losses as a Q (default 100; inf for none)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.qp = a; return {}; }},
    {"response", 0, nullptr, "with a driver: the response of the box, one row a\nfrequency (SPL, phase, excursion, port air, impedance)",
     Completion::none, true, [](Options& o, const char*) -> Status { o.response = true; return {}; }},
    {"freq", 0, "LOW:HIGH", "the response's range in hertz (default 10:500)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.freq = a; return {}; }},
    {"per-octave", 0, "N", "the response's points per octave (default 24)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.perOctave = a; return {}; }},
    {"highpass", 0, "F[:ORDER]", "a Butterworth high-pass at F hertz on the\ndriver's drive, of ORDER 1 to 8 (default 2)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.highpass = a; return {}; }},
    {"qa", 0, "Q", "the chambers' absorption (fibre fill) as a Q\n(default inf: none)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.qa = a; return {}; }},
    {"share", 0, "S", "with a driver: V1's part of VB, 0 < S < 1, for a free box\n(the design's is 2/3)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.share = a; return {}; }},
    {"tune", 0, "FP1,FP2,FP3", "with a driver: each port's tuning with its chamber in\nhertz, for a free box (port 1 with V1, 2 and 3 with V2)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.tune = a; return {}; }},
    {"build", 0, nullptr, "with the design, the box to cut: its sizes, the\npartition, the chambers' volumes, the cut list, the ports",
     Completion::none, true, [](Options& o, const char*) -> Status { o.build.wanted = true; return {}; }},
    {"wall", 0, "T", "with --build: the panels' thickness with its unit (18mm,\n1.8cm, 0.75in; default 18mm, or 0.75in with --imperial)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.build.wall = a; return {}; }},
    {"shape", 0, "W:H:D", "with --build: the inside's width, height and depth in\nproportion (default 0.62:1:0.38)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.build.shape = a; return {}; }},
    {"inside", 0, "W:H:D", "with --build: the inside's size, one side ? to compute\n(30:?:25, in the design's length unit or with one)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.build.inside = a; return {}; }},
    {"outside", 0, "W:H:D", "with --build: the outside's size, one side ? to compute",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.build.outside = a; return {}; }},
    {"brace", 0, "P", "with --build: the percent of VB that bracing takes\n(default 0)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.build.brace = a; return {}; }},
    {"vd", 0, "V", "with --build: the driver's own volume in litres (or\n0.05ft3), in V1; a driver file's vd too (default 0)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.build.vd = a; return {}; }},
    {"drawing", 0, "FILE", "with --build and one design: the box drawn and\ndimensioned, as SVG in FILE",
     Completion::file, true,
     [](Options& o, const char* a) -> Status {
       if (Status given = needsText(a, "a file name", "drawing"); !given) return given;
       o.build.drawing = a;
       return {};
     }},
    {"align", 0, "free", "with a driver: find the box that suits it: the design's\nbox (VB, F1, D), or with =free the free box (also V1's\nshare and the three ports' tunings); --vb MIN:MAX bounds\nVB",
     Completion::none, true,
     [](Options& o, const char* a) -> Status {
       // Whatever the spelling, one of two fixed words is stored: '--align', '--align=design' and
       // '--align=DESIGN' all give "design", so later code can compare exactly.
       if (a == nullptr || equalInAnyCase(a, "design")) {
         o.align = "design";
       } else if (equalInAnyCase(a, "free")) {
         o.align = "free";
       } else {
         return usageFailure("invalid value '{}' for '--align': free, or none for the design's box", {excerpt(a)});
       }
       return {};
     }, true},
    {"ripple", 0, "R", "with --align: the level within +-R dB of L0 from F3 up\nto --up-to (default 1)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.ripple = a; return {}; }},
    {"up-to", 0, "F", "with --align: the top of that passband in hertz (default\n200)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.upTo = a; return {}; }},
    {"max-port", 0, "L", "with --align: the longest port (centimetres, or inches\nwith --imperial; default the depth of a cube of VB)",
     Completion::none, true, [](Options& o, const char* a) -> Status { o.maxPort = a; return {}; }},
    {"help", 'h', nullptr, "display this help and exit", Completion::none, false, nullptr},
    {"version", 'V', nullptr, "output version information and exit", Completion::none, false, nullptr},
};
// clang-format on

// getopt_long's value for an option without a letter: past every character.
constexpr int kFirstLongOnly = 256;

// The number getopt_long returns for a row: its letter, or 256 plus its place in the table.
// '--printer' gives 'P', while '--paper', the second row, gives 256 + 1 = 257. Starting at 256
// keeps the long-only options apart from every letter and from getopt's own ':' and '?'.
int valueOf(std::size_t index) {
  const OptionRow& row = kOptionTable[index];
  return row.letter != 0 ? row.letter : kFirstLongOnly + static_cast<int>(index);
}

// The inverse of valueOf(). No row has '?' or ':' as its letter, so getopt's error values give
// null, which is how parseCommandLine() notices an option that is not in the table.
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
      // The argument's name in the help also decides the parsing: a row without one is a plain
      // switch. argumentOptional counts only for rows that have such a name.
      const int has = row.argument == nullptr ? no_argument
                      : row.argumentOptional  ? optional_argument
                                              : required_argument;
      // With a null flag pointer getopt_long returns the row's value instead of storing it. The
      // name is not copied: it points to the text that the constant table points to, so it stays
      // valid.
      longOptions.push_back({row.name, has, nullptr, valueOf(i)});
      if (row.letter != 0) {
        // With the table as it is, the string becomes ":P:o:hV". The rows with an optional
        // argument have no letter; one that had a letter would need two colons here, not one.
        shortOptions += row.letter;
        if (row.argument != nullptr) shortOptions += ':';
      }
    }
    // getopt_long finds the end of the array by an entry of zeros, so this one must stay last.
    longOptions.push_back({nullptr, 0, nullptr, 0});
  }
};

// The first character of `text`, whole when it is UTF-8, else its first byte.
std::string firstCharacter(const char* text) {
  // For an e with an acute accent (bytes C3 A9) the first byte is pending and the second completes
  // it, so both are returned. A malformed or cut-off sequence gives the first byte alone, and an
  // empty text gives an empty string.
  Utf8Decoder decoder;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const Utf8Step step = decoder.feed(static_cast<std::uint8_t>(text[i]));
    if (step == Utf8Step::complete) return std::string(text, i + 1);
    if (step != Utf8Step::pending) break;
  }
  return std::string(text, text[0] != '\0' ? 1 : 0);
}

// A short option whose letter is no ASCII (-\u00e9): glibc stops at its first
// byte (a negative optopt), musl at the whole character (or, in its C
// locale, at the byte as U+DF80 and up); either way, the argument that holds
// it is the one still being read (argv[optind]), or the one just finished
// (argv[optind - 1]) when nothing follows the letter.
std::string spelledLetter(int argc, char** argv) {
  // What getopt stopped at: a byte (glibc: a signed char where char is
  // signed, an unsigned one where it is not, as on arm64) or a character
  // (musl). From 0x80 to 0xFF it may be either: the argument tells which.
  std::vector<std::string> units;
  // The candidates for what stood in the argument, as bytes. A negative optopt is a signed char,
  // and the cast gives the byte back: -61 becomes C3.
  if (optopt < 0) {
    units.emplace_back(1, static_cast<char>(optopt));
  } else if (optopt >= 0xDF80 && optopt <= 0xDFFF) {
    // The byte is the distance from U+DF00: U+DFC3 stands for the byte C3.
    units.emplace_back(1, static_cast<char>(optopt - 0xDF00));
  } else if (optopt <= 0x10FFFF) {
    // Here both readings become candidates, the byte first. With optopt C3 and an argument that
    // starts with C3 A9, the byte C3 matches, while the character U+00C3 (C3 83) does not.
    if (optopt >= 0x80 && optopt <= 0xFF) units.emplace_back(1, static_cast<char>(optopt));
    std::string character;
    appendUtf8(character, static_cast<char32_t>(optopt));
    units.push_back(std::move(character));
  }
  // Tells whether argument `at` is a cluster of short options that begins with `unit`. `more` says
  // whether something must follow the unit: yes in the argument still being read, no in one that
  // is finished. The bounds keep out the program's name and places past the end, as optind - 1 may
  // be 0 and optind may be argc.
  const auto holds = [&](const std::string& unit, int at, bool more) {
    if (unit.empty() || at < 1 || at >= argc || argv[at][0] != '-' || argv[at][1] == '-')
      return false;
    const std::string_view rest = argv[at] + 1;
    return rest.starts_with(unit) && (rest.size() > unit.size()) == more;
  };
  for (const std::string& unit : units) {
    const int at = holds(unit, optind, true)        ? optind
                   : holds(unit, optind - 1, false) ? optind - 1
                                                    : -1;
    // The character is taken from the argument and not from the unit, so that the message shows it
    // whole even where getopt stopped at its first byte.
    if (at >= 0) return "-" + firstCharacter(argv[at] + 1);
  }
  // No argument begins with a candidate: the last one is shown, which is the character form
  // wherever there is one. A value past 0x10FFFF gives no candidate, and only the dash is left.
  return "-" + (units.empty() ? std::string() : units.back());
}

// How the user spelled the option that getopt_long stopped at.
std::string spelledOption(int argc, char** argv) {
  // A value of 256 or more is first looked up as a long-only option: a '--vb' without its argument
  // leaves 258 here, as the third row. If no row has the value, it may still be a character, so
  // the search goes on to spelledLetter().
  if (optopt >= kFirstLongOnly) {
    if (const OptionRow* row = rowOf(optopt)) return std::string("--") + row->name;
  }
  // An option that has a letter is shown by it, even when its long name was typed: its value in
  // getopt's table is that letter.
  if (optopt > 0 && optopt < 0x80) return std::string("-") + static_cast<char>(optopt);
  if (optopt != 0) return spelledLetter(argc, argv);
  // optopt is 0 for a long option that getopt_long does not know or finds ambiguous. It has
  // stepped past the argument by then, so the user's text is the one before optind, with any
  // '=value' still on it.
  return argv[optind - 1];
}

// Only the error text and the status are filled in. The options read so far are dropped, so a
// caller has to look at the status before it uses the options.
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
    // The six spaces are as wide as "  -P, ", so the long names line up whether or not there is a
    // letter.
    std::string line = row.letter != 0 ? filled("  -{}, ", {std::string(1, row.letter)}) : "      ";
    line += std::string("--") + row.name;
    if (row.argument != nullptr) {
      line +=
          row.argumentOptional ? filled("[={}]", {row.argument}) : std::string("=") + row.argument;
    }
    // At least two spaces part the name from its help. "  -P, --printer=DEST" has 20 characters
    // and is filled up to 23; "      --end-correction=K" has 24, so its help begins at 26 instead,
    // while its further lines still begin at 23.
    line.resize(std::max(kHelpColumn, line.size() + 2), ' ');
    for (const char* c = row.help; *c != '\0'; ++c) {
      line += *c;
      // A line break in a help text is written by hand in the table; the padding brings the next
      // line back under the help's column.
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
    // A colon anywhere is enough to count as a sweep; whether the text is a proper START:STOP:STEP
    // is not looked at here.
    if (*value && (*value)->find(':') != std::string::npos) ++swept;
  }
  if (options.slot) {
    // A slot can hold two sweeps, one for each side: '--slot 10:20:5x3' counts one and '--slot
    // 10:20:5x3:6:1' counts two, each comparison adding 0 or 1. A slot that cannot be split still
    // counts as one sweep if it has a colon.
    if (const auto slot = splitSlot(*options.slot)) {
      swept += slot->W.find(':') != std::string_view::npos;
      swept += slot->H.find(':') != std::string_view::npos;
    } else {
      swept += options.slot->find(':') != std::string::npos;
    }
  }
  return swept;
}

}  // namespace

// The first simulation option that was given, in this fixed order and not in that of the command
// line: with '--ql 7 --power 5' it is "--power". Null means that there is none.
// checkDesignOptions() puts the name in its message.
const char* simulationOption(const Options& options) {
  if (options.voltage) return "--voltage";
  if (options.power) return "--power";
  if (options.ql) return "--ql";
  if (options.qp) return "--qp";
  if (options.freq) return "--freq";
  if (options.perOctave) return "--per-octave";
  if (options.response) return "--response";
  if (options.highpass) return "--highpass";
  if (options.qa) return "--qa";
  if (options.share) return "--share";
  if (options.tune) return "--tune";
  return nullptr;
}

namespace {

// Whether the options given go together; a usage error if not.
Status checkDesignOptions(const Options& options) {
  // The order of the checks decides which message the user sees, as the first failure ends them.
  // The conflicts that hold for every kind of run come first; then --align and --batch each return
  // with their own checks, and the rest is for designs given by --vb, --f1 and --d or --slot.
  if (options.voltage && options.power)
    return usageFailure("'--voltage' and '--power' cannot go together: one drive");
  if (options.batch && *options.batch == "-" && options.driverFile && *options.driverFile == "-")
    return usageFailure("'--batch -' and '--driver -' cannot both read standard input");
  // This has to come before the missing quantities are reported: with --align the box is what is
  // looked for, and --vb may be a range.
  if (options.align) return checkAlignOptions(options);
  if (options.batch) {
    if (options.VB || options.F1 || options.D || options.slot || !options.name.empty())
      return usageFailure("'--batch' takes the values and names from its file");
    // (With --response, the batch's designs are overlaid: at most
    // kMaxOverlay, counted as the rows come.)
    if (options.plot && !options.response)
      return usageFailure("'--plot' needs a sweep of one quantity, not a batch");
    // The false stands where a run without --batch passes whether nothing is swept: a batch does
    // not count as a single design.
    if (Status build = checkBuildOptions(options, false); !build) return build;
    if (Status files = checkResponseFileOptions(options, false); !files) return files;
    return checkAlignOnly(options);
  }
  if (options.D && options.slot)
    return usageFailure("'--d' and '--slot' cannot go together: one port");
  if (!options.VB)
    return usageFailure("missing '--vb': a design needs --vb, --f1 and --d (or --slot)");
  if (!options.F1)
    return usageFailure("missing '--f1': a design needs --vb, --f1 and --d (or --slot)");
  if (!options.D && !options.slot)
    return usageFailure("missing '--d': a design needs --vb, --f1 and --d (or --slot)");
  // simulationOption() knows --response too, but it would name --voltage first if both were given.
  // Checking here gives --response its own message in any case.
  if (options.response && !options.batch && !options.hasDriver())
    return usageFailure(
        "'--response' needs the driver: --fs, --qes, --qms (or --qts), --vas, --re, --sd, or "
        "--driver FILE");
  // (A batch's rows may bring the driver as columns.)
  if (const char* option = simulationOption(options);
      option && !options.batch && !options.hasDriver())
    return usageFailure(
        "'{}' is for a driver's simulation: give the driver (--fs, --qes, --qms (or --qts), "
        "--vas, --re, --sd, or --driver FILE)",
        {option});
  // True when no quantity is swept, so that there is exactly one design; --drawing, for one, is
  // described as needing that.
  if (Status build = checkBuildOptions(options, sweptQuantities(options) == 0); !build)
    return build;
  if (Status files = checkResponseFileOptions(options, sweptQuantities(options) == 0); !files)
    return files;
  // (With --response, a sweep's designs are overlaid: at most kMaxOverlay,
  // counted once the sweep's values are read.)
  if (options.plot && !options.response && sweptQuantities(options) != 1) {
    // No sweep and several sweeps are both refused, since the chart shows LVD against one
    // quantity.
    return usageFailure("'--plot' needs a sweep of one quantity (START:STOP:STEP)");
  }
  // Reached only without --align, as a run with it has returned above.
  return checkAlignOnly(options);
}

// The options whose names begin with `typed` ("--f" for --f1 and --format),
// when there are several and none is exactly that.
std::vector<std::string> possibilities(std::string_view argument) {
  std::vector<std::string> found;
  // Only long options can be abbreviated; a short one such as '-x' gives no names.
  if (argument.substr(0, 2) != "--") return found;
  // The part between the dashes and the '=': '--f=3' has its '=' at 3, so one character is taken,
  // "f". Without an '=' the count is huge, and substr stops at the end of the text.
  const std::string_view typed = argument.substr(2, argument.find('=') - 2);
  for (const OptionRow& row : kOptionTable) {
    const std::string_view name = row.name;
    // An exact name is never ambiguous, even if it also begins a longer one, so whatever was found
    // before it is dropped.
    if (name == typed) return {};
    if (name.substr(0, typed.size()) == typed) found.push_back(std::string("--") + row.name);
  }
  // One match is no ambiguity, as getopt_long takes a unique abbreviation itself. An empty result
  // makes parseCommandLine() report an unrecognized option instead.
  if (found.size() < 2) found.clear();
  return found;
}

}  // namespace

// A view of the constant table itself, not a copy, so it stays valid for the whole run.
std::span<const OptionRow> optionTable() { return kOptionTable; }

// Both the parser's errors and Messages::usageError() take their two lines from here, so they look
// the same before and during a run.
std::string usageErrorText(const std::string& message) {
  return filled("{}: {}\nTry 'dualreflex --help'.\n", {kProgram, message});
}

std::string versionText() {
  // DUALREFLEX_VERSION has to be a string literal: it is joined to its neighbours by standing
  // beside them.
  return std::string(kProgram) + " " DUALREFLEX_VERSION
                                 "\n"
                                 R"(Copyright (C) 2026 The dualreflex developers
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

std::string usageText() {
  // The synopsis and the prose are written by hand, while the list between them comes from the
  // table: a new option appears in the list by itself but has to be added to the synopsis here.
  // The limit on designs is set in by DUALREFLEX_TEXT, which expands the macro before quoting it,
  // so that the text reads 1000000 and not the macro's name.
  return R"(Usage: dualreflex [-P DEST | --paper FILE]
  or:  dualreflex --vb VB --f1 F1 (--d D | --slot WxH) [--imperial] [--name TEXT]
                  [--end-correction K] [--temperature T]
                  [--format text|csv|json|table] [-o FILE] [--report FILE|-]
                  [--print] [-P DEST | --paper FILE] [--plot[=FILE]]
  or:  dualreflex --batch FILE|- [--end-correction K] [--temperature T]
                  [--format text|csv|json|table] [-o FILE] [--report FILE|-]
                  [--print] [-P DEST | --paper FILE]
  or:  dualreflex --vb VB --f1 F1 --d D (--driver FILE | --fs FS --qts QTS ...)
                  [--response] [--freq LOW:HIGH] [--voltage V | --power W]
                  [--highpass F[:ORDER]] [--qa Q] [--share S] [--tune FP1,FP2,FP3]
                  [--format frd|zma [-o FILE|DIR/]]
  or:  dualreflex --vb VB --f1 F1 --d D --build [--wall T] [--brace P] [--vd V]
                  [--shape W:H:D | --inside W:H:D | --outside W:H:D]
                  [--drawing=FILE]
  or:  dualreflex --align[=free] (--driver FILE | --fs FS --qts QTS ...)
                  [--vb [MIN:]MAX] [--d D] [--ripple R] [--up-to F] [--max-port L]
                  [--format text|csv|json|table] [-o FILE] [--plot[=FILE]]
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
combination of the swept quantities, at most )" DUALREFLEX_TEXT(
             DUALREFLEX_MOST_DESIGNS) R"( designs.

A design whose vent length is not positive cannot be built: a warning on
standard error says so, with the port size that would give a positive length.

With a driver (its parameters in datasheet units, a value perhaps with its
unit: 95L, 3.35ft3, 51in2, 0.3in, 0.9mH), each design gets a summary of how
the driver sounds in the box, and --response its response on a logarithmic
grid of frequencies; batch files may give the parameters as columns. The
driver's values and those of --voltage, --power, --ql, --qp, --freq,
--per-octave, --highpass, --qa, --share and --tune are decimal numbers (38,
1.2E-4), not the dialogue's. The summary is the design's, found on the
continuous model over --freq's range whatever the grid; the box is simulated
as built, its ports' air moving with their real end corrections unless
--end-correction is given.

With --align and a driver, find the box with the lowest F3 whose level stays
within +-R dB of L0 from F3 up to F Hz, the cone within Xmax and the ports'
air under 5 % of the speed of sound at the drive, each port at most L long:
the design's box, or with --align=free the free one; beside it the best
vented and the sealed box of its volume and the best F3 at ten volumes.

Exit status: 0 on success, 1 when a design or the printer failed, 2 on a
usage error.
)";
}

ParsedCommandLine parseCommandLine(int argc, char** argv) {
  // Built at the first call and used again by later ones, as the option table cannot change. The
  // options themselves start afresh in each call. getopt keeps its place in globals, so two calls
  // must not overlap.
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
    // getopt_long may reorder argv to bring the operands to the end, so the array must be
    // writable, and places in it count only as getopt leaves them.
    const int value =
        getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), &index);
    if (value == -1) break;
    if (value == ':')
      return usageError(
          filled("option '{}' requires an argument", {excerpt(spelledOption(argc, argv))}));
    // optopt tells two errors apart: it holds the option's value when a known option was given an
    // argument it does not take, and 0 when the long name is unknown. The test for the dashes
    // leaves unknown letters to the code below.
    if (value == '?' && optopt != 0 && std::strncmp(argv[optind - 1], "--", 2) == 0) {
      // A long option without an argument given one (--imperial=yes).
      if (const OptionRow* given = rowOf(optopt))
        return usageError(filled("option '--{}' doesn't allow an argument", {given->name}));
    }
    const OptionRow* row = rowOf(value);
    if (row == nullptr) {
      const std::string spelled = spelledOption(argc, argv);
      if (const auto names = possibilities(spelled); !names.empty()) {
        // Only the part before '=' is repeated: '--f=3' is reported as '--f', followed by the
        // names that begin so, '--f1' and '--format' among them.
        std::string message = filled("option '{}' is ambiguous; possibilities:",
                                     {excerpt(spelled.substr(0, spelled.find('=')))});
        for (const std::string& name : names) appendFilled(message, " '{}'", {name});
        return usageError(message);
      }
      return usageError(filled("unrecognized option '{}'", {excerpt(spelled)}));
    }
    // Help and version end the parse at once, so later arguments and the checks of the whole line
    // no longer matter; a mistake before them is still reported. They must be caught before take
    // is called, as their rows have none.
    if (row->letter == 'h') return printing(usageText());
    if (row->letter == 'V') return printing(versionText());
    // The pointers are equal only when the value was a word of its own. So '--vb --f1 40' is
    // caught, while '--name=--x' points into the middle of its word and passes: that is the way to
    // give a value that begins with two dashes. A bare '--' is left as a value.
    if (optarg != nullptr && optarg == argv[optind - 1] && std::strncmp(optarg, "--", 2) == 0 &&
        optarg[2] != '\0') {
      // The value left out, the next option taken for it (--vb --f1 40); a
      // negative number (-5) stays a value.
      const std::string option = argv[optind - 2][1] == '-' ? std::string("--") + row->name
                                                            : std::string("-") + row->letter;
      // Cut at its '=', so that '--vb --f1=40' names '--f1' and not the value with it.
      const std::string_view next = optarg;
      return usageError(filled("option '{}' requires an argument; '{}' is an option",
                               {option, excerpt(next.substr(0, next.find('=')))}));
    }
    // optarg is null for a switch and for an optional argument left out. The functions of the
    // table assign and do not add, so of an option given twice the last one counts: '--vb 50 --vb
    // 60' keeps 60.
    if (Status taken = row->take(options, optarg); !taken)
      return usageError(taken.failure().message);
    // One design option is enough, and later ones cannot undo it. --printer and --paper are not
    // design options, so with these alone the dialogue is still run.
    options.designMode = options.designMode || row->design;
  }
  if (optind < argc) return usageError(filled("extra operand '{}'", {excerpt(argv[optind])}));
  // An empty printer can stand for an option not given, because needsText() refuses an empty
  // destination.
  if (options.paper && !options.printer.empty())
    return usageError("options '--paper' and '--printer' both say where reports go");
  // Without a design option these checks are skipped: the dialogue prints its own reports, so
  // --paper and --printer need no --print there.
  if (options.designMode) {
    if (Status checked = checkDesignOptions(options); !checked)
      return usageError(checked.failure().message);
    // Where reports go matters only when they are printed.
    if (!options.print && (options.paper || !options.printer.empty()))
      return usageError(
          filled("'{}' says where printed reports go: it needs '--print' with designs",
                 {(options.paper ? "--paper" : "--printer")}));
  }
  // Only the options are filled in; the texts and the status keep the values they start with.
  ParsedCommandLine parsed;
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace dualreflex
