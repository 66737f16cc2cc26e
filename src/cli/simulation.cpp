/*
 * Turns driver parameters, drive options and a computed design into a simulated response, and
 * writes that response as plain text, CSV, JSON, plot data and a readable table.
 * readSimulationSettings checks the options and prepares the frequency grid; readDriverReading
 * completes the parameter texts into a driver; simulate joins both with a design into a
 * Simulation. The writers after it only read that Simulation. Two lists, summaryValues and
 * kColumns, fix the keys and their order for headers and rows alike. simulate refuses a result
 * whose numbers cannot be written, so the writers do not check for that again.
 */
#include "cli/simulation.h"

#include "cli/options.h"
#include "cli/simulation_forms.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "acoustics/si_units.h"
#include "base/ascii_case.h"
#include "base/physical.h"
#include "base/portable_math.h"
#include "base/printed_number.h"
#include "base/text.h"
#include "calculator/arithmetic.h"
#include "calculator/port_choices.h"
#include "cli/design_request.h"
#include "cli/driver_input.h"
#include "cli/excerpt.h"
#include "cli/quantities.h"

namespace dualreflex {

namespace {

using acoustics::Row;

constexpr double kTwoPi = 6.28318530717958647692528676655900577;

// The most points of a response's grid, and of an octave.
constexpr std::size_t kMostFrequencies = 100000;
constexpr int kMostPerOctave = 1000;

std::optional<double> positiveNumber(const std::string& text) {
  const auto value = readDecimalDouble(text);
  // Written as !(x > 0) so that NaN, which compares false with everything, is turned away along
  // with zero and negatives.
  if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
  return value;
}

Failure invalid(const std::string& text, const char* option, const std::string& what) {
  // 1E-400 is a number, too small for a double: not "not positive".
  return usageFailure(
      "invalid value '{}' for {}: {}",
      {excerpt(text), option, (underflowsToZero(text) ? "too small a number" : what)});
}

// A loss as a Q: a positive number, or inf for none.
Status readQ(const std::optional<std::string>& text, const char* option, double& Q) {
  // An option that was not given leaves Q as the caller set it.
  if (!text) return {};
  // Tested before positiveNumber, which refuses infinities.
  if (equalInAnyCase(trimBlanks(*text), "inf")) {
    Q = acoustics::kLossless;
    return {};
  }
  const auto value = positiveNumber(*text);
  if (!value) return invalid(*text, option, "a positive number, or inf for no loss");
  Q = *value;
  return {};
}

// A length of the design's unit in metres, and back.
double lengthInMetres(double x, UnitSystem units) {
  // The inverse of lengthOfMetres: 10 cm becomes 0.1 m and 4 in becomes 0.1016 m, and back.
  return units == UnitSystem::metric ? acoustics::centimetres(x) : acoustics::inches(x);
}
double lengthOfMetres(double metres, UnitSystem units) {
  return units == UnitSystem::metric ? metres * 100 : metres / physical::kMetresPerInch;
}
const char* lengthUnit(UnitSystem units) { return units == UnitSystem::metric ? "cm" : "in"; }

// A frequency in hertz with `decimals`, or two significant digits below
// 10^(1 - decimals) Hz: "0.0012", not "0.00".
std::string hertzText(double f, int decimals) {
  return fixedText(f, decimalsKeepingTwoDigits(f, decimals));
}

// Where the level falls to `drop` below the passband ("-3 dB at 45.0 Hz"),
// or on which side of the range the corner lies.
std::string levelPoint(const char* drop, const acoustics::Corner& corner,
                       const acoustics::Range& range) {
  switch (corner.side) {
    // Leaves the switch for the return below, the one case in which the corner has a frequency to
    // print.
    case acoustics::CornerSide::inRange: break;
    case acoustics::CornerSide::belowRange:
      return filled("{} below the range (under {} Hz)", {drop, hertzText(range.low, 1)});
    case acoustics::CornerSide::aboveRange:
      return filled("{} above the range (over {} Hz)", {drop, hertzText(range.high, 1)});
  }
  return filled("{} at {} Hz", {drop, hertzText(corner.f.value_or(0), 1)});
}

// A level re L0 with its sign ("+1.2 dB", "-8.4 dB").
std::string signedDecibels(double dB) {
  return filled("{}{} dB", {(dB >= 0 ? "+" : ""), fixed(dB, 1)});
}

// A number with its sign, one decimal ("+6.3", "-2.1").
std::string signedNumber(double x) { return (x >= 0 ? "+" : "") + fixedText(x, 1); }

// The built tunings may lie this far off the design's before a warning.
constexpr double kBuiltTuningTolerance = 0.02;

// Whether f is the range's low end (a peak there rises on below it).
bool atRangeLow(double f, const acoustics::Range& range) { return f <= range.low * (1 + 1e-9); }

// The summary's values, in the order of its CSV columns and JSON keys: the
// key, the value's digits (empty when it has none), and the unit.
struct SummaryValue {
  const char* key;
  // Two different things must stay apart here: no value at all is nullopt, while the text "null"
  // is what printable takes for a number that cannot be written.
  std::optional<std::string> digits;
  std::string unit;
};

// The one source of the summary's text, CSV and JSON, so a value added or moved here changes all
// three. A figure without a value keeps its entry with empty digits: the number of entries depends
// on freeBox alone, which keeps CSV rows in step with their header.
std::vector<SummaryValue> summaryValues(const Simulation& s, bool freeBox) {
  const acoustics::Figures& m = s.figures;
  const auto some = [](const std::optional<double>& v, int decimals) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    return fixedText(*v, decimals);
  };
  const auto hertz = [](const std::optional<double>& f) -> std::optional<std::string> {
    if (!f) return std::nullopt;
    return hertzText(*f, 2);
  };
  const auto length = [&](const std::optional<double>& metres) -> std::optional<std::string> {
    if (!metres) return std::nullopt;
    return fixedText(lengthOfMetres(*metres, s.units), 2);
  };
  std::vector<SummaryValue> values = {
      {"L0", fixedText(m.L0, 2), "dB"},
      {"F3", hertz(m.F3.f), "Hz"},
      {"F6", hertz(m.F6.f), "Hz"},
      {"DIP", some(m.DIP, 2), "dB"},
      {"DIP_F", hertz(m.DIP_F), "Hz"},
      {"PEAK", fixedText(m.PEAK, 2), "dB"},
      {"PEAK_F", hertzText(m.PEAK_F, 2), "Hz"},
      {"RIPPLE", some(m.RIPPLE, 2), "dB"},
      {"XPEAK", fixedText(m.XPEAK, 3), "mm"},
      {"XPEAK_F", hertzText(m.XPEAK_F, 2), "Hz"},
      {"VPPEAK", fixedText(m.VPPEAK, 2), "m/s"},
      {"VPPEAK_PORT", std::to_string(m.VPPEAK_PORT), ""},
      {"VPPEAK_F", hertzText(m.VPPEAK_F, 2), "Hz"},
      {"VMAX_X", some(m.VMAX_X, 2), "V"},
      {"VMAX_X_F", hertz(m.VMAX_X_F), "Hz"},
      {"VMAX_VP", some(m.VMAX_VP, 2), "V"},
      {"VMAX_P", some(m.VMAX_P, 2), "V"},
      {"DMIN_VP", length(m.DMIN_VP), lengthUnit(s.units)},
      {"F1_BUILT", hertz(m.F1_BUILT), "Hz"},
      {"F2_BUILT", hertz(m.F2_BUILT), "Hz"},
  };
  // Taken from the parameter and not from s.freeBox, because the CSV header is made from an empty
  // Simulation and printable asks for the lengths in either case.
  if (freeBox) {
    const char* names[] = {"LVD1", "LVD2", "LVD3"};
    for (int port = 0; port < 3; ++port)
      values.push_back({names[port], fixedText(s.LVD[port], 2), lengthUnit(s.units)});
  }
  return values;
}

// The response's columns: key, unit, decimals, the row's member.
struct Column {
  const char* key;
  const char* unit;
  int decimals;
  // A pointer to the member lets the same loop print, check and label each column.
  double Row::*value;
};
// The order here is the order of the columns in the text, the CSV and the JSON. decimalsOf finds
// the frequency by its member, not by its place, so F need not stay first for its digits to be
// right.
constexpr Column kColumns[] = {
    {"F", "Hz", 2, &Row::F},          {"SPL", "dB", 2, &Row::SPL},
    {"PHASE", "deg", 1, &Row::PHASE}, {"GD", "ms", 2, &Row::GD},
    {"X", "mm", 3, &Row::X},          {"VP1", "m/s", 2, &Row::VP1},
    {"VP2", "m/s", 2, &Row::VP2},     {"VP3", "m/s", 2, &Row::VP3},
    {"Z", "ohm", 3, &Row::Z},         {"ZPHASE", "deg", 1, &Row::ZPHASE},
};

// The decimals of a row's value in column `c`: the column's own, but a
// frequency below 0.1 Hz keeps two significant digits (0.0012 Hz, not 0.00).
int decimalsOf(const Column& c, const Row& row) {
  return c.value == &Row::F ? decimalsKeepingTwoDigits(row.F, c.decimals) : c.decimals;
}

// Whether every number of the drive, the response and its summary can be
// written with its digits: a driver or a box far outside any loudspeaker's
// (Fs = 1E300, Le = 1E300 H) or a drive of 1E20 V takes the circuit beyond
// double's range or the numbers beyond what the digits hold.
bool printable(const Simulation& s);

// Tries each number with the decimals that the writers use, Xmax in millimetres as the warning
// prints it. The summary is asked for with the free box's port lengths, so lengths out of range
// are caught for the design's own box as well.
bool printable(const Simulation& s) {
  if (!fitsFixed(s.V, 2)) return false;
  if (s.driver.Xmax && !fitsFixed(*s.driver.Xmax * 1000, 3)) return false;
  for (const Row& row : s.rows)
    for (const Column& c : kColumns)
      if (!fitsFixed(row.*c.value, c.decimals)) return false;
  for (const acoustics::LimitRow& limit : s.limits)
    if (limit.MAXSPL && !fitsFixed(*limit.MAXSPL, 2)) return false;
  for (const SummaryValue& v : summaryValues(s, true))
    if (v.digits == "null") return false;
  return s.figures.VPPEAK_PORT != 0;  // some port's air moves
}

// The response's columns after the rows' own: the highest level at each
// frequency and the limit that holds it.
constexpr const char* kLimitColumns[][2] = {{"MAXSPL", "dB"}, {"LIMIT", ""}};
constexpr int kMaxSplDecimals = 2;

// A response's row made in a buffer of its own and appended to the text
// at once (flush), each number written in place by the integer path; a
// number past that path's digits, or a row longer than the buffer, goes to
// the text as it comes, after what the buffer holds.
class RowBuffer {
 public:
  // Keeps a reference: the text must outlive the buffer, and whoever appends to the text directly
  // must flush first, or the bytes end up in the wrong order.
  explicit RowBuffer(std::string& text) : text_(text) {}
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;
  // Hands over what is left if the owner goes out of scope without a flush.
  ~RowBuffer() { flush(); }

  void put(char c) {
    // After a flush the whole buffer is free, so one character is sure to fit.
    if (room() < 1) flush();
    *end_++ = c;
  }
  void put(std::string_view words) {
    if (room() < words.size()) flush();
    // Still too long for the empty buffer: the words go straight to the text, in order, because
    // the flush above has already sent what came before.
    if (room() < words.size()) {
      text_ += words;
      return;
    }
    std::memcpy(end_, words.data(), words.size());
    end_ += words.size();
  }
  void number(double x, int decimals) {
    // writeFixed is not told where the buffer ends, so the room for its longest result has to be
    // there before the call.
    if (room() < kMostFixedChars) flush();
    if (char* written = writeFixed(end_, x, decimals)) {
      end_ = written;
      return;
    }
    // end_ has not moved, so digits from the failed attempt are not part of the buffer; flushing
    // first keeps the earlier cells ahead of this number.
    flush();
    appendFixed(text_, x, decimals);
  }
  // x at the right of a cell of `width`, after at least one blank.
  void rightAligned(double x, int decimals, std::size_t width) {
    // Written aside first, as the number of blanks depends on the length: "-8.41" in a cell of 9
    // gets 4 blanks.
    char digits[kMostFixedChars];
    if (const char* written = writeFixed(digits, x, decimals)) {
      rightAligned(std::string_view(digits, static_cast<std::size_t>(written - digits)), width);
      return;
    }
    std::string wide;
    appendFixed(wide, x, decimals);
    rightAligned(wide, width);
  }
  void rightAligned(std::string_view words, std::size_t width) {
    // Words as wide as the cell or wider still get one blank, so a long value shifts its row but
    // never runs into its neighbour.
    blanks(words.size() < width ? width - words.size() : 1);
    put(words);
  }
  void blanks(std::size_t count) {
    if (room() < count) flush();
    // Same fallback as for words: a run longer than the empty buffer goes directly to the text.
    if (room() < count) {
      text_.append(count, ' ');
      return;
    }
    std::memset(end_, ' ', count);
    end_ += count;
  }
  void flush() {
    text_.append(buffer_, static_cast<std::size_t>(end_ - buffer_));
    // Back to the start, so a second flush in a row appends nothing.
    end_ = buffer_;
  }

 private:
  std::size_t room() const { return static_cast<std::size_t>(buffer_ + sizeof buffer_ - end_); }

  std::string& text_;
  // Roomy for a usual row: the text form has 12 cells of 9 and a line end, 109 bytes. Longer rows
  // still work, in several appends.
  char buffer_[512];
  char* end_ = buffer_;
};

}  // namespace

bool SimulationSettings::hasDriver() const {
  // A file counts as a driver even if it sets no parameter; without one, a single given parameter
  // is enough.
  if (driverFile) return true;
  for (const auto& p : driver)
    if (p) return true;
  return false;
}

// Merges parameter by parameter: if under has Fs and Qes and over has only Fs, the result takes Fs
// from over and keeps Qes from under.
DriverTexts overlaid(const DriverTexts& under, const DriverTexts& over) {
  DriverTexts texts = under;
  for (int p = 0; p < kDriverParameterCount; ++p)
    if (over[p]) texts[p] = over[p];
  return texts;
}

// Stops at the first option that is wrong. What is not given keeps the default of
// SimulationSettings or of the grid.
Result<SimulationSettings> readSimulationSettings(const Options& options, FileSystem& files,
                                                  std::FILE* standardInput) {
  SimulationSettings settings;
  if (options.driverFile) {
    const auto file =
        readDriverFile(files, *options.driverFile, &settings.driverVolume, standardInput);
    // Whatever kind of failure reading the file gave, it is reported as a usage error of --driver.
    if (!file) return usageFailure("--driver: {}", {file.failure().message});
    settings.driver = file->texts;
    settings.driverNames = file->names;
    settings.driverFile = true;
  }
  // Options go over the file's values, so the file has to be read first.
  settings.driver = overlaid(settings.driver, options.driver);
  // A value that an option replaced no longer comes from the file; with the file's name cleared,
  // nameOf falls back to the option's own name in messages.
  for (int p = 0; p < kDriverParameterCount; ++p)
    if (options.driver[p]) settings.driverNames[p].clear();
  // Both the voltage and the power may be set; simulate then uses the power.
  if (options.voltage) {
    settings.voltage = positiveNumber(*options.voltage);
    if (!settings.voltage)
      return invalid(*options.voltage, "--voltage", "a positive number of volts (RMS)");
  }
  if (options.power) {
    settings.power = positiveNumber(*options.power);
    if (!settings.power) return invalid(*options.power, "--power", "a positive number of watts");
  }
  if (Status read = readQ(options.ql, "--ql", settings.Ql); !read) return std::move(read).failure();
  if (Status read = readQ(options.qp, "--qp", settings.Qp); !read) return std::move(read).failure();
  acoustics::Grid grid;
  if (options.freq) {
    // "10:500" splits into 10 and 500. Without a colon both ends stay empty and fail the check
    // below, as does "500:10"; equal ends are accepted.
    const std::size_t colon = options.freq->find(':');
    const auto low =
        colon == std::string::npos ? std::nullopt : positiveNumber(options.freq->substr(0, colon));
    const auto high =
        colon == std::string::npos ? std::nullopt : positiveNumber(options.freq->substr(colon + 1));
    if (!low || !high || *high < *low)
      return invalid(*options.freq, "--freq", "LOW:HIGH in hertz, 0 < LOW <= HIGH, such as 10:500");
    grid.low = *low;
    grid.high = *high;
  }
  if (options.perOctave) {
    const auto n = readDecimalDouble(*options.perOctave);
    // Compares as a double before the cast, since casting a value outside int's range is
    // undefined. "12.0" passes as 12; NaN fails the comparison with its own floor.
    if (!n || *n != std::floor(*n) || *n < 1 || *n > kMostPerOctave)
      return invalid(*options.perOctave, "--per-octave",
                     "a whole number from 1 to " + std::to_string(kMostPerOctave));
    grid.perOctave = static_cast<int>(*n);
  }
  // The number of points before making them: log2(HIGH / LOW) octaves, by
  // the portable logarithm, so that the limit falls alike on every machine.
  const double octaves = portableLn(grid.high / grid.low) / physical::kLn2;
  // 1:1024 at 1000 an octave is 10 octaves, 10 * 1000 + 1 = 10001 points, which passes. Checked
  // before gridFrequencies so that a huge grid is refused and not allocated.
  if (octaves * grid.perOctave + 1 > kMostFrequencies)
    return usageFailure("the response's grid (--freq, --per-octave) has more than {} frequencies",
                        {std::to_string(kMostFrequencies)});
  // Grid and scan depend on the options and not on a design, so they are made once here and
  // simulate reuses them for each design.
  settings.frequencies = acoustics::gridFrequencies(grid);
  settings.range = {grid.low, grid.high};
  // simulate uses this scan only while its range equals settings.range, so code that changes the
  // range later should renew the scan too.
  settings.scan = acoustics::scanOf(settings.range);
  auto box = readBoxSettings(options);
  if (!box) return std::move(box).failure();
  settings.box = *box;
  settings.response = options.response;
  return settings;
}

namespace {

// Shared by readDriverReading and checkDriverValues, so that both refuse a Pe in the same words,
// with its name in brackets between the two parts.
constexpr const char* kPeMustBePositive = "the driver's Pe";
constexpr const char* kPeMustBePositiveEnd = " must be positive";

std::string nameOf(const DriverParameterRow& row, bool asColumns, const DriverNames& names) {
  // The index comes from the row's address, so row must be an element of kDriverParameters itself;
  // a copy would give a meaningless index. The name given with the value wins, then the column's,
  // then the option's.
  const std::string& given = names[static_cast<std::size_t>(&row - kDriverParameters)];
  if (!given.empty()) return given;
  return asColumns ? filled("the {} column", {row.name}) : std::string("--") + row.name;
}

// The datasheet of the parameters as typed; a usage error when one is not
// a value.
Result<acoustics::Datasheet> readDatasheet(const DriverTexts& texts, bool asColumns,
                                           const DriverNames& names) {
  std::optional<double> values[kDriverParameterCount];
  // Runs over Pe too, which catches a Pe that is not a value, although the datasheet has no place
  // for it; the callers read it again to get its number.
  for (int p = 0; p < kDriverParameterCount; ++p) {
    if (!texts[p]) continue;
    const DriverParameterRow& row = kDriverParameters[p];
    // The loop's index serves as row, text and enumerator at once, so DriverParameter and
    // kDriverParameters must keep the same order.
    auto value =
        readDriverValue(static_cast<DriverParameter>(p), *texts[p], nameOf(row, asColumns, names));
    if (!value) return std::move(value).failure();
    values[p] = *value;
  }
  using P = DriverParameter;
  const auto at = [&](P p) { return values[static_cast<int>(p)]; };
  // Filled by position: the order here has to follow that of the Datasheet's members.
  return acoustics::Datasheet{at(P::Fs), at(P::Qes), at(P::Qms), at(P::Qts), at(P::Vas),
                              at(P::Re), at(P::Le),  at(P::Sd),  at(P::Xmax)};
}

std::string wordsOf(const acoustics::DatasheetError& error, bool asColumns,
                    const DriverNames& names) {
  const auto parameter = driverParameterNamed(error.parameter);
  // The brackets tell the user which option, column or file entry to change; they are left out
  // when the parameter has no row of its own.
  return filled(
      "the driver's {}{} {}",
      {error.parameter,
       (parameter ? filled(" ({})", {nameOf(rowOf(*parameter), asColumns, names)}) : std::string()),
       error.problem});
}

}  // namespace

// For callers that need just the driver: drops Pe and the Qts implied by Qes and Qms, which the
// full reading carries.
Result<acoustics::Driver> readDriver(const DriverTexts& texts, bool asColumns,
                                     const DriverNames& names) {
  auto reading = readDriverReading(texts, asColumns, names);
  if (!reading) return std::move(reading).failure();
  return reading->driver;
}

Result<DriverReading> readDriverReading(const DriverTexts& texts, bool asColumns,
                                        const DriverNames& names) {
  // Values from a batch's columns fail that row's design, while values from options are a usage
  // error; each failure below is given this kind.
  const FailureKind kind = asColumns ? FailureKind::design : FailureKind::usage;
  auto sheet = readDatasheet(texts, asColumns, names);
  if (!sheet) return std::move(sheet).failure().as(kind);
  const auto completed = acoustics::completeDatasheetLeniently(*sheet);
  // The result holds either an error or a completed sheet, so once the error has returned, the
  // std::get below cannot throw.
  if (const auto* error = std::get_if<acoustics::DatasheetError>(&completed))
    return Failure{kind, wordsOf(*error, asColumns, names)};
  const auto& done = std::get<acoustics::CompletedDatasheet>(completed);
  DriverReading reading{done.driver, done.impliedQts, std::nullopt};
  // Pe is optional and takes no part in completing the datasheet; left out, reading.pe stays
  // empty.
  if (const auto& pe = texts[static_cast<int>(DriverParameter::Pe)]) {
    const std::string name = nameOf(rowOf(DriverParameter::Pe), asColumns, names);
    auto value = readDriverValue(DriverParameter::Pe, *pe, name);
    if (!value) return std::move(value).failure().as(kind);
    if (!(*value > 0))
      return Failure{kind, filled("{} ({}){}", {kPeMustBePositive, name, kPeMustBePositiveEnd})};
    reading.pe = *value;
  }
  return reading;
}

// Checks the values given without completing them into a driver. Names are those of the options or
// the file, never of columns, and each failure of its own is a usage error.
Status checkDriverValues(const DriverTexts& texts, const DriverNames& names) {
  auto sheet = readDatasheet(texts, false, names);
  if (!sheet) return std::move(sheet).failure();
  if (const auto error = acoustics::valueProblem(*sheet))
    return usageFailure(wordsOf(*error, false, names));
  if (const auto& pe = texts[static_cast<int>(DriverParameter::Pe)]) {
    const std::string name = nameOf(rowOf(DriverParameter::Pe), false, names);
    auto value = readDriverValue(DriverParameter::Pe, *pe, name);
    if (!value) return std::move(value).failure();
    if (!(*value > 0))
      return usageFailure("{} ({}){}", {kPeMustBePositive, name, kPeMustBePositiveEnd});
  }
  return {};
}

Result<Simulation> simulate(const ComputedDesign& design, const DriverReading& reading,
                            const SimulationSettings& settings) {
  const DesignRecord& r = design.record;
  const UnitSystem units = design.units;
  const bool metric = units == UnitSystem::metric;
  const acoustics::Driver& driver = reading.driver;
  // Everything in box is in SI units, converted from the record's units, whereas s.D, s.LVD and
  // the record itself stay in the design's unit.
  acoustics::Box box;
  box.V1 = metric ? acoustics::litres(r.V1) : acoustics::cubicFeet(r.V1);
  box.V2 = metric ? acoustics::litres(r.V2) : acoustics::cubicFeet(r.V2);
  box.A = metric ? acoustics::squareCentimetres(r.A) : acoustics::squareInches(r.A);
  box.LVD = lengthInMetres(r.LVD, units);
  box.D = lengthInMetres(r.D, units);
  box.K = design.K ? *design.K : 1.0;
  box.F1 = r.F1;
  box.Ql = settings.Ql;
  box.Qp = settings.Qp;
  const BoxSettings& choices = settings.box;
  // The design's own box must have ports; the free box's are its own.
  if (!choices.freeBox()) {
    if (const auto bad = acoustics::boxProblem(box))
      return designFailure("no simulation: {}", {*bad});
  }
  Simulation s;
  s.driver = driver;
  s.pe = reading.pe;
  s.impliedQts = reading.impliedQts;
  // The air that the vent length was computed for, so that the ports are
  // cut where the design says.
  s.air = design.T ? acoustics::airAtTemperature(*design.T)
                   : acoustics::airAtSpeed(speedOfVentConstant(units));
  // A power takes precedence and is turned into volts with the driver's Re, so the same watts give
  // another voltage for another driver; with neither option the default voltage holds.
  s.V = settings.power ? acoustics::voltageForPower(*settings.power, driver.Re)
                       : settings.voltage.value_or(acoustics::kDefaultVoltage);
  s.highpass = choices.highpass;
  s.range = settings.range;
  s.D = r.D;
  s.units = units;
  s.F1 = r.F1;
  s.F2 = r.F2;
  s.freeBox = choices.freeBox();
  // As built: the ports cut with the design's K, their air moving with
  // their real ends, unless the builder gave K (then it holds for both).
  s.realEnds = !design.K;
  const acoustics::EndCorrections ends =
      design.K ? acoustics::sameEnds(box.K) : acoustics::kRealEnds;
  // Given the total volume and F1, and so gives a full set of chambers and tunings, which the next
  // steps replace where the design or the user says otherwise.
  acoustics::BoxDesign built =
      acoustics::designBox(box.V1 + box.V2, box.F1, box.A, box.D, box.K, ends);
  if (!choices.freeBox()) {
    // The ports cut to the design's own LVD: the tunings that the vent
    // formula turns back into it (the design's FV and sqrt 2 FV, but for
    // the design's rounding of LVD).
    const double mass = box.A * s.air.c * s.air.c / (box.LVD + box.K * box.D);
    built.FP1 = std::sqrt(mass / box.V1) / kTwoPi;
    built.FP2 = built.FP3 = std::sqrt(mass / box.V2) / kTwoPi;
  }
  // Comes after the tunings above, which would otherwise overwrite the user's choices.
  built = withFreeChoices(built, choices);
  // The losses are set on the result of withFreeChoices, so they hold whatever it returned.
  built.Ql = settings.Ql;
  built.Qp = settings.Qp;
  built.Qa = choices.Qa;
  // The design's own box is simulated as designed, its ports' air told by
  // the design's warning; a free box must leave its chambers room.
  if (const auto bad = acoustics::boxDesignProblem(built, s.air, !choices.freeBox()))
    return designFailure("no simulation: {}", {*bad});
  const auto lengths = acoustics::portLengths(built, s.air);
  for (int port = 0; port < 3; ++port) s.LVD[port] = lengthOfMetres(lengths[port], units);
  const acoustics::BoxCircuit circuit = acoustics::boxCircuitOf(driver, built, s.air, s.highpass);
  s.rows.reserve(settings.frequencies.size());
  s.limits.reserve(settings.frequencies.size());
  // One solution of the circuit serves both lists. They grow together, so the same index means the
  // same frequency in rows and limits, and the writers count on that.
  for (const double f : settings.frequencies) {
    const acoustics::State state = acoustics::solveBox(circuit, f, s.V);
    s.rows.push_back(acoustics::boxRowOf(circuit, state, s.V));
    s.limits.push_back(acoustics::limitOf(circuit, state, s.V, s.pe));
  }
  // The settings' scan, unless they were made without it.
  const bool scanned = settings.scan.range == s.range && !settings.scan.f.empty();
  s.figures = scanned ? acoustics::figuresOfScan(circuit, settings.scan, s.V, s.pe)
                      : acoustics::figuresOf(circuit, s.range, s.V, s.pe);
  // Comes last because it looks at the rows, the limits, the figures and the port lengths
  // together.
  if (!printable(s)) {
    return designFailure(
        "no simulation: the driver in this box at this drive gives numbers too large to write or "
        "no "
        "numbers at all (a parameter far outside any loudspeaker's)");
  }
  return s;
}

// The warnings come in a fixed order: Qts, cone, port air, coil, tuning. A limit just equal to the
// drive gives no warning, as each comparison is strict.
std::vector<std::string> simulationWarnings(const Simulation& s) {
  std::vector<std::string> warnings;
  const acoustics::Figures& m = s.figures;
  if (s.impliedQts) {
    warnings.push_back(
        filled("the driver's Qts disagrees with its Qes and Qms by more than 1 %: they give {}, "
               "which is used",
               {fixed(*s.impliedQts, 4)}));
  }
  const std::string drive = fixedText(s.V, 2) + " V";
  // VMAX_X may be set only for a driver with an Xmax, because the text below reads Xmax without
  // asking.
  if (m.VMAX_X && *m.VMAX_X < s.V) {
    warnings.push_back(filled("at {} the cone passes Xmax ({} mm): {} mm at {} Hz; at most {} V",
                              {drive, fixed(*s.driver.Xmax * 1000, 3), fixed(m.XPEAK, 3),
                               hertzText(m.XPEAK_F, 2), fixed(*m.VMAX_X, 2)}));
  }
  if (m.VMAX_VP && *m.VMAX_VP < s.V) {
    const char* unit = lengthUnit(s.units);
    warnings.push_back(
        filled("at {} the air in port {} reaches {} m/s at {} Hz, more than {} % of the speed of "
               "sound ({} m/s): the port will be heard; at most {} V{}",
               {drive, std::to_string(m.VPPEAK_PORT), fixed(m.VPPEAK, 2), hertzText(m.VPPEAK_F, 2),
                std::to_string(acoustics::kPortSpeedLimitPercent),
                fixed(acoustics::kPortSpeedLimit * s.air.c, 2), fixed(*m.VMAX_VP, 2),
                (m.DMIN_VP ? filled(", or ports of at least {} {}",
                                    {fixed(lengthOfMetres(*m.DMIN_VP, s.units), 2), unit})
                           : std::string())}));
  }
  // Likewise VMAX_P goes with a known Pe, which the message prints.
  if (m.VMAX_P && *m.VMAX_P < s.V) {
    warnings.push_back(filled(
        "at {} the coil takes {} W at {} Hz, more than its rated {} W; at most {} V",
        {drive, fixed(m.PPEAK, 2), hertzText(m.PPEAK_F, 2), fixed(*s.pe, 2), fixed(*m.VMAX_P, 2)}));
  }
  // The design's box as built: its ports' real ends tune it off F1 and F2.
  const auto off = [](const std::optional<double>& built, double design) {
    // For a design of 40 Hz, 40.5 Hz is 1.25 % off and passes, 41 Hz is 2.5 % off and warns. A
    // missing tuning or a design value of 0 counts as not off, which also avoids the division.
    return built && design > 0 && std::fabs(*built / design - 1) > kBuiltTuningTolerance;
  };
  // A free box is left out, since its tunings are meant to differ from the design's; so is a
  // design with a K of its own, whose ends are the same for cutting and for moving air.
  if (s.realEnds && !s.freeBox && (off(m.F1_BUILT, s.F1) || off(m.F2_BUILT, s.F2))) {
    const auto percent = [](double built, double design) {
      // 38 Hz against 40 Hz gives "-5.0".
      return signedNumber(100 * (built / design - 1));
    };
    warnings.push_back(
        filled("as built, the ports' real ends ({} D, {} D through the partition) tune the box to "
               "{} Hz and {} Hz, {} % and {} % off F1 and F2: the lengths are cut for an end "
               "correction of 1 D (--end-correction cuts them for another)",
               {fixed(acoustics::kRealEnds.port1, 3), fixed(acoustics::kRealEnds.port2, 3),
                hertzText(*m.F1_BUILT, 2), hertzText(m.F2_BUILT.value_or(0), 2),
                percent(*m.F1_BUILT, s.F1), percent(m.F2_BUILT.value_or(0), s.F2)}));
  }
  return warnings;
}

std::string summaryText(const Simulation& s) {
  std::string text;
  for (const SummaryValue& v : summaryValues(s, s.freeBox)) {
    std::string unit = v.unit;
    // Units go out in capitals, "Hz" as "HZ" and "m/s" as "M/S". The test on a to z leaves other
    // characters alone, whatever the locale.
    for (char& c : unit) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // A figure without a value still has its unit: "F3 = NONE HZ".
    appendFilled(text, "{} = {}{}\n",
                 {v.key, (v.digits ? *v.digits : "NONE"), (unit.empty() ? "" : " " + unit)});
  }
  return text;
}

void appendResponseText(std::string& text, const Simulation& s) {
  constexpr std::size_t kWidth = 9;
  const auto cell = [](std::string_view words, std::string& line) {
    // The same rule as RowBuffer::rightAligned, so headings stand over their numbers. The empty
    // unit of LIMIT becomes 9 blanks and keeps the line's width.
    line.append(words.size() < kWidth ? kWidth - words.size() : 1, ' ');
    line += words;
  };
  std::string names, units;
  for (const Column& c : kColumns) {
    cell(c.key, names);
    cell(c.unit, units);
  }
  for (const auto& [key, unit] : kLimitColumns) {
    cell(key, names);
    cell(unit, units);
  }
  // Room for both heading lines and 12 cells of 9 plus a line end for each row; a wider cell only
  // makes the string grow.
  text.reserve(text.size() + names.size() + units.size() + 2 +
               s.rows.size() * ((std::size(kColumns) + std::size(kLimitColumns)) * kWidth + 1));
  text += names;
  text += '\n';
  text += units;
  text += '\n';
  // Made after the headings are in the text; from here on the text is written through the buffer
  // alone.
  RowBuffer line(text);
  for (std::size_t k = 0; k < s.rows.size(); ++k) {
    const Row& row = s.rows[k];
    for (const Column& c : kColumns) line.rightAligned(row.*c.value, decimalsOf(c, row), kWidth);
    const acoustics::LimitRow& limit = s.limits[k];
    if (limit.MAXSPL)
      line.rightAligned(*limit.MAXSPL, kMaxSplDecimals, kWidth);
    else
      line.rightAligned("-", kWidth);
    line.rightAligned(
        limit.LIMIT == acoustics::Limit::none ? "-" : acoustics::limitName(limit.LIMIT), kWidth);
    line.put('\n');
    line.flush();
  }
}

std::string summaryCsvHeader(bool freeBox) {
  std::string header;
  // An empty Simulation is enough, as the keys do not depend on its figures. Each key has a comma
  // before it, so the header continues a line that already has columns.
  for (const SummaryValue& v : summaryValues(Simulation{}, freeBox))
    header += std::string(",") + v.key;
  return header;
}

std::string summaryCsv(const Simulation* s, bool freeBox) {
  std::string row;
  if (s == nullptr) {  // a design without a driver in a run with one: empty columns
    // One comma a value, 20 for the design's own box and 23 for a free one, so the columns after
    // these stay in place.
    return std::string(summaryValues(Simulation{}, freeBox).size(), ',');
  }
  // A figure without a value leaves its field empty. freeBox must be the one that the header was
  // made with.
  for (const SummaryValue& v : summaryValues(*s, freeBox)) row += "," + v.digits.value_or("");
  return row;
}

std::string responseCsvHeader() {
  std::string header = "DESIGN";
  for (const Column& c : kColumns) header += std::string(",") + c.key;
  for (const auto& [key, unit] : kLimitColumns) header += std::string(",") + key;
  return header + "\n";
}

void appendResponseCsv(std::string& text, int design, const Simulation& s) {
  char number[16];
  // The number is the same on each row, so it is turned into digits once. 16 characters hold any
  // 32-bit int with its sign, at most 11, so to_chars does not run out of room.
  const std::string_view designNumber(
      number,
      static_cast<std::size_t>(std::to_chars(number, number + sizeof number, design).ptr - number));
  // An estimate for the reservation, not a limit on a row's length.
  constexpr std::size_t kRowBytes = 96;
  text.reserve(text.size() + s.rows.size() * kRowBytes);
  RowBuffer row(text);
  for (std::size_t k = 0; k < s.rows.size(); ++k) {
    const Row& r = s.rows[k];
    row.put(designNumber);
    for (const Column& c : kColumns) {
      row.put(',');
      row.number(r.*c.value, decimalsOf(c, r));
    }
    const acoustics::LimitRow& limit = s.limits[k];
    row.put(',');
    if (limit.MAXSPL) row.number(*limit.MAXSPL, kMaxSplDecimals);
    // Both commas are written whether MAXSPL is there or not, so a row has 13 fields throughout.
    row.put(',');
    row.put(acoustics::limitName(limit.LIMIT));
    row.put('\n');
    row.flush();
  }
}

std::string summaryJson(const Simulation& s) {
  // A fragment, not a document: it starts with a comma and belongs inside an object that already
  // has a member.
  std::string json = ",\"summary\":{";
  bool first = true;
  for (const SummaryValue& v : summaryValues(s, s.freeBox)) {
    // Digits go out bare as JSON numbers, and a figure without a value as null.
    appendFilled(json, "{}\"{}\":{}", {(first ? "" : ","), v.key, v.digits.value_or("null")});
    first = false;
  }
  return json + "}";
}

void appendResponseJson(std::string& json, const Simulation& s) {
  constexpr std::size_t kRowBytes = 192;
  json += ",\"response\":[";
  json.reserve(json.size() + s.rows.size() * kRowBytes + 1);
  // Each column's key as its row writes it: "F": first, then ,"SPL": ...
  static const std::array<std::string, std::size(kColumns)> keys = [] {
    std::array<std::string, std::size(kColumns)> made;
    for (std::size_t k = 0; k < made.size(); ++k)
      made[k] = filled("{}{}\":", {(k == 0 ? "\"" : ",\""), kColumns[k].key});
    return made;
  }();
  RowBuffer row(json);
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    // The comma belongs to the later row, so none trails the last one, and no rows at all give an
    // empty array.
    row.put(i == 0 ? "{" : ",{");
    for (std::size_t k = 0; k < std::size(kColumns); ++k) {
      row.put(keys[k]);
      row.number(s.rows[i].*kColumns[k].value, decimalsOf(kColumns[k], s.rows[i]));
    }
    const acoustics::LimitRow& limit = s.limits[i];
    row.put(",\"MAXSPL\":");
    if (limit.MAXSPL)
      row.number(*limit.MAXSPL, kMaxSplDecimals);
    else
      row.put("null");
    row.put(",\"LIMIT\":");
    if (limit.LIMIT == acoustics::Limit::none) {
      row.put("null");
    } else {
      row.put('"');
      row.put(acoustics::limitName(limit.LIMIT));
      row.put('"');
    }
    row.put('}');
    row.flush();
  }
  // Written to the string past the buffer, which works because each row ends with a flush; without
  // it the bracket would land before buffered bytes.
  json += ']';
}

ResponsePlot responsePlotOf(const Simulation& s, const std::string& name) {
  ResponsePlot plot;
  plot.title =
      filled("{} at {} V",
             {(name.empty() ? std::string("DOUBLE-CHAMBER REFLEX DESIGN") : name), fixed(s.V, 2)});
  for (std::size_t k = 0; k < s.rows.size(); ++k) {
    const Row& row = s.rows[k];
    const auto& most = s.limits[k].MAXSPL;
    // The plot's rows hold plain numbers, so NAN stands for a frequency without a MAXSPL.
    plot.rows.push_back(
        {row.F, row.SPL, row.X, row.VP1, row.VP2, row.VP3, row.Z, most ? *most : NAN});
  }
  // Xmax is in metres and the rows' X in millimetres: 0.006 becomes 6, on the same scale as the
  // curve.
  if (s.driver.Xmax) plot.xmax = *s.driver.Xmax * 1000;
  // The port limit is a fraction of the speed of sound in this simulation's air, so it moves with
  // the design's temperature.
  plot.portLimit = acoustics::kPortSpeedLimit * s.air.c;
  // The free box's tunings are its own as built, not the design's.
  plot.F1 = s.freeBox && s.figures.F1_BUILT ? *s.figures.F1_BUILT : s.F1;
  plot.F2 = s.freeBox && s.figures.F2_BUILT ? *s.figures.F2_BUILT : s.F2;
  return plot;
}

std::string summaryTable(const Simulation& s) {
  const acoustics::Figures& m = s.figures;
  const char* unit = lengthUnit(s.units);
  std::string table = filled(
      "with the driver, at {} V{}:\n",
      {fixed(s.V, 2),
       (s.highpass.order > 0 ? filled(" through a high-pass of order {} at {} Hz",
                                      {std::to_string(s.highpass.order), fixed(s.highpass.F, 1)})
                             : std::string())});
  appendFilled(table, "  level {} dB at 1 m (mass-controlled, half space)\n", {fixed(m.L0, 1)});
  appendFilled(table, "  {}, {}\n",
               {levelPoint("-3 dB", m.F3, s.range), levelPoint("-6 dB", m.F6, s.range)});
  if (m.DIP && m.DIP_F) {
    std::string where;
    // Says on which side of F3 the notch lies; without an F3 inside the range the words are left
    // out.
    if (m.F3.f) where = *m.DIP_F < *m.F3.f ? ", under F3" : ", above F3";
    appendFilled(table, "  a notch of {} at {} Hz{}\n",
                 {signedDecibels(*m.DIP), fixed(*m.DIP_F, 1), where});
  }
  appendFilled(
      table, "  highest {} at {} Hz{}\n",
      {signedDecibels(m.PEAK), fixed(m.PEAK_F, 1),
       (m.RIPPLE ? filled("; {} dB peak to peak {}",
                          {fixed(*m.RIPPLE, 1), (m.F3.f ? "from F3 up" : "across the range")})
                 : std::string())});
  // Kept apart from the table until its end is known, as the limit and the remark on the range may
  // follow on the same line.
  std::string cone = filled("  cone: {} mm at {} Hz", {fixed(m.XPEAK, 2), fixed(m.XPEAK_F, 1)});
  if (m.VMAX_X && m.VMAX_X_F) {
    appendFilled(cone, ", Xmax reached at {} V, at {} Hz",
                 {fixed(*m.VMAX_X, 1), fixed(*m.VMAX_X_F, 1)});
    // A limit at the range's lowest frequency may be set by where the range ends, so the line says
    // so, and suggests a high-pass only when there is none yet.
    if (atRangeLow(*m.VMAX_X_F, s.range))
      cone += s.highpass.order > 0 ? ", the range's lowest"
                                   : ", the range's lowest: a high-pass raises it";
  }
  table += cone + "\n";
  // The two tails are independent: the voltage at which the air reaches its speed limit, and the
  // diameter that would keep it below, each only when known.
  appendFilled(table, "  port {}: {} m/s at {} Hz{}{}\n",
               {std::to_string(m.VPPEAK_PORT), fixed(m.VPPEAK, 1), fixed(m.VPPEAK_F, 1),
                (m.VMAX_VP ? filled(", {} % of c at {} V",
                                    {std::to_string(acoustics::kPortSpeedLimitPercent),
                                     fixed(*m.VMAX_VP, 1)})
                           : std::string()),
                (m.DMIN_VP ? filled("; ports of {} {} or more stay quiet",
                                    {fixed(lengthOfMetres(*m.DMIN_VP, s.units),
                                           s.units == UnitSystem::metric ? 1 : 2),
                                     unit})
                           : std::string())});
  if (m.VMAX_P)
    appendFilled(
        table, "  coil: {} W at {} Hz, its rated {} W reached at {} V\n",
        {fixed(m.PPEAK, 1), fixed(m.PPEAK_F, 1), fixed(s.pe.value_or(0), 0), fixed(*m.VMAX_P, 1)});
  // F1_BUILT leads the line and F2_BUILT only adds to it, so a second tuning without a first is
  // not shown.
  if (m.F1_BUILT) {
    appendFilled(table, "  as built{}: tuned to {} Hz{}\n",
                 {(s.realEnds ? " (the ports' real ends)" : ""), fixed(*m.F1_BUILT, 1),
                  (m.F2_BUILT ? filled(" and {} Hz", {fixed(*m.F2_BUILT, 1)}) : "")});
  }
  if (s.freeBox) {
    // LVD is already in the design's unit, converted in simulate, and must not be converted again.
    appendFilled(table, "  ports cut to {}, {} and {} {} (ports 1, 2, 3)\n",
                 {fixed(s.LVD[0], s.units == UnitSystem::metric ? 1 : 2),
                  fixed(s.LVD[1], s.units == UnitSystem::metric ? 1 : 2),
                  fixed(s.LVD[2], s.units == UnitSystem::metric ? 1 : 2), unit});
  }
  return table;
}

}  // namespace dualreflex
