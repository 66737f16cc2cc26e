/*
 * Turns the options of an --align run into a search problem in SI units, runs the search and
 * writes the answer, or says in words why the closest box fails. Control runs through runAlign:
 * the settings and the driver are read first, readAlignRun then fills both the problem and the
 * report's copy of its question, and the outputs are opened before the search starts. The boxes
 * that come back pass through alignedBox, which adds what the writers need. checkAlignOptions and
 * checkAlignOnly judge which options go together; the values themselves are checked in
 * readAlignRun, which relies on a driver and an --align value being there.
 */
#include "cli/align_run.h"

#include <cmath>
#include <string>
#include <string_view>

#include "acoustics/box.h"
#include "acoustics/figures.h"
#include "base/ascii_case.h"
#include "base/extended.h"
#include "base/physical.h"
#include "base/powers_of_ten.h"
#include "base/printed_number.h"
#include "base/text.h"
#include "calculator/port_choices.h"
#include "cli/align_output.h"
#include "cli/build_output.h"
#include "cli/design_request.h"
#include "cli/designer.h"
#include "cli/driver_input.h"
#include "cli/excerpt.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "search/align.h"

namespace dualreflex {

namespace {

Failure invalid(const std::string& text, const char* option, const std::string& what) {
  return usageFailure("invalid value '{}' for {}: {}", {excerpt(text), option, what});
}

// The test is written as !(x > 0) so that a NaN is refused along with zero and negative numbers;
// infinity passes that test and needs the one of its own. Callers can therefore use a negative
// number as a mark for "not valid".
std::optional<double> positiveNumber(std::string_view text) {
  const auto value = readDecimalDouble(text);
  if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
  return value;
}

double volumeInCubicMetres(double x, UnitSystem units) {
  return units == UnitSystem::metric ? x * 1e-3 : x * physical::kCubicMetresPerCubicFoot;
}

// Also called with 1 to get the size of the unit in metres, by which a stored length is divided to
// have it back in the unit it is printed in.
double lengthInMetres(double x, UnitSystem units) {
  return units == UnitSystem::metric ? x * 1e-2 : x * physical::kMetresPerInch;
}

// A length as typed: a number in the design's unit, or with its own (mm,
// cm, m, in).
std::optional<double> lengthOf(std::string_view text, UnitSystem units) {
  struct Unit {
    const char* suffix;
    double metres;
  };
  // The order matters: "m" comes last because "12mm" and "12cm" end in it too, and would leave
  // "12m" or "12c" to be read as a number.
  static const Unit kUnits[] = {
      {"mm", 1e-3}, {"cm", 1e-2}, {"in", physical::kMetresPerInch}, {"m", 1}};
  for (const Unit& unit : kUnits) {
    const std::string_view suffix = unit.suffix;
    if (text.size() > suffix.size() &&
        equalInAnyCase(text.substr(text.size() - suffix.size()), suffix)) {
      // The first suffix that matches decides, and an unreadable number before it is an error
      // rather than a reason to try the next unit. A unit typed with the number wins over the
      // design's: "5cm" is 0.05 m with --imperial too.
      const auto value = positiveNumber(text.substr(0, text.size() - suffix.size()));
      if (!value) return std::nullopt;
      return *value * unit.metres;
    }
  }
  const auto value = positiveNumber(text);
  if (!value) return std::nullopt;
  return lengthInMetres(*value, units);
}

// The drive's high-pass (--highpass), as the simulation reads it.
acoustics::Highpass highpassOf(const RunSettings& settings) {
  return settings.simulation.box.highpass;
}

// The range of frequencies of --freq (already checked), or the default.
acoustics::Range rangeOf(const Options& options) {
  acoustics::Range range;
  if (!options.freq) return range;
  // The colon and both numbers are used without a test here, so --freq must have passed its check
  // before this is called.
  const std::size_t colon = options.freq->find(':');
  range.low = *readDecimalDouble(options.freq->substr(0, colon));
  range.high = *readDecimalDouble(options.freq->substr(colon + 1));
  return range;
}

// The question in two copies: `problem` is what the search works on, `report` what the writers
// see. readAlignRun fills the question's part of the report, runAlign the answer's.
struct AlignRun {
  search::Problem problem;
  AlignReport report;
  std::vector<double> frequencies;  // the chart's grid
};

// The search's problem from the options and the run's settings; a usage
// error naming the value that cannot be.
Result<AlignRun> readAlignRun(const Options& options, const RunSettings& settings) {
  AlignRun run;
  search::Problem& p = run.problem;
  AlignReport& r = run.report;
  const UnitSystem units = options.imperial ? UnitSystem::imperial : UnitSystem::metric;
  r.units = units;
  // The design's own rule for a name: at most 255 characters, each with a
  // glyph, none a control (a bidi override would turn the terminal's line).
  const auto name = readName(options.name);
  if (!name) return name.failure();
  r.name = name->utf8;
  // The driver must have been read by now: runAlign calls readDriver before readAlignRun, and this
  // line doesn't test for it.
  p.driver = *settings.driver;
  p.mode = *options.align == "free" ? search::AlignMode::free : search::AlignMode::designBox;
  r.mode = p.mode;
  const PortSettings& ports = settings.ports;
  const std::optional<float> T = ports.T ? storeSingle(*ports.T->number) : std::nullopt;
  // Without a temperature the air is given by its speed of sound, taken from the vent constant of
  // the unit system, so --imperial can change the air and not only the units.
  p.air = T ? acoustics::airAtTemperature(*T) : acoustics::airAtSpeed(speedOfVentConstant(units));
  if (ports.K) {
    const std::optional<float> K = storeSingle(*ports.K->number);
    // Zero is allowed here, unlike for the lengths, so positiveNumber would not do; !(K >= 0) also
    // refuses a NaN. Without K the problem keeps its own default ends.
    if (!K || !(*K >= 0) || !std::isfinite(*K))
      return invalid(ports.K->text, "--end-correction", "a number of port diameters, 0 or more");
    p.ends = acoustics::sameEnds(*K);
  }
  const SimulationSettings& s = settings.simulation;
  p.losses.Ql = s.Ql;
  p.losses.Qp = s.Qp;
  // A power given takes precedence over a voltage and is turned into volts through the driver's
  // Re; with neither, the default voltage drives the box.
  p.drive.V = s.power ? acoustics::voltageForPower(*s.power, p.driver.Re)
                      : s.voltage.value_or(acoustics::kDefaultVoltage);
  p.drive.highpass = highpassOf(settings);
  p.losses.Qa = s.box.Qa;
  search::Constraints& c = p.constraints;
  c.range = rangeOf(options);
  if (options.ripple) {
    const auto R = positiveNumber(*options.ripple);
    if (!R || !(*R < 3))
      return invalid(*options.ripple, "--ripple", "a number of dB above 0 and under 3");
    c.ripple = *R;
  }
  if (options.upTo) {
    const auto F = positiveNumber(*options.upTo);
    if (!F) return invalid(*options.upTo, "--up-to", "a positive number of hertz");
    c.upTo = *F;
  }
  // This stands outside the test for --up-to because the default end of the passband must fit too:
  // a --freq that stops below it is refused even when --up-to was not typed. The passband may end
  // at the range's high end, but not at its low end, where it would be empty.
  if (!(c.upTo > c.range.low && c.upTo <= c.range.high))
    return usageFailure(
        "'--up-to' {} Hz lies outside the range {} to {} Hz (--freq): the passband must end "
        "inside it",
        {printedG(c.upTo, 6), printedG(c.range.low, 6), printedG(c.range.high, 6)});
  if (options.maxPort) {
    c.maxPort = lengthOf(*options.maxPort, units);
    if (!c.maxPort)
      return invalid(
          *options.maxPort, "--max-port",
          "a positive length (centimetres, or inches with --imperial; or with mm, cm, m, in)");
    // The length is turned back into the printed unit before the test: 30 cm is held as 0.3 m, and
    // 0.3 / 0.01 = 30 is what must fit with two decimals.
    if (!fitsFixed(*c.maxPort / lengthInMetres(1, units), 2))
      return invalid(*options.maxPort, "--max-port", "too long a port for the results' digits");
    // A port goes through a board: the search cuts none shorter than 1 cm.
    if (*c.maxPort < search::kShortestPort)
      return invalid(*options.maxPort, "--max-port",
                     "shorter than the shortest port, 1 cm (0.394 in), which no box can meet");
  }
  if (options.D) {
    c.D = lengthOf(*options.D, units);
    if (!c.D)
      return invalid(*options.D, "--d",
                     "a positive diameter (centimetres, or inches with --imperial)");
    if (!fitsFixed(*c.D / lengthInMetres(1, units), 2))
      return invalid(*options.D, "--d", "too wide a port for the results' digits");
  }
  if (options.VB) {
    const std::string& text = *options.VB;
    // "30:60" gives low 30 and high 60; "60" gives high 60 and leaves the lower bound to its
    // default. At most one colon can be here, as checkAlignOptions refuses a sweep.
    const std::size_t colon = text.find(':');
    const bool bounded = colon != std::string::npos;
    double low = 0;
    if (bounded) {
      const auto given = positiveNumber(text.substr(0, colon));
      // -1 marks a bound that could not be read; positiveNumber never returns a negative, so the
      // mark can't be mistaken for a value typed.
      low = given.value_or(-1);
    }
    const double high = positiveNumber(bounded ? text.substr(colon + 1) : text).value_or(-1);
    const char* unit = units == UnitSystem::metric ? "litres" : "cubic feet";
    // Equal bounds are accepted and leave the search a single volume. The lower bound is judged
    // only when one was typed, since a plain MAX leaves `low` at 0.
    if (high < 0 || (bounded && (low < 0 || low > high)))
      return invalid(
          text, "--vb",
          filled("with --align the largest volume MAX or the bounds MIN:MAX in {}, 0 < MIN <= MAX",
                 {unit}));
    // Testing the upper bound is enough, as the lower one is no larger.
    if (!fitsFixed(high, units == UnitSystem::metric ? 2 : 3))
      return invalid(text, "--vb", "too large a volume for the results' digits");
    c.VBmax = volumeInCubicMetres(high, units);
    if (bounded) c.VBmin = volumeInCubicMetres(low, units);
  }
  const double Vas = p.driver.Vas;
  // The upper bound is settled first because the default lower bound depends on it. With Vas = 50
  // L and no --vb the bounds are 5 L and 150 L. With --vb 4, 0.1 Vas = 5 L is not below 4 L, so
  // the lower bound becomes 4 / 30 = 0.133 L.
  if (!c.VBmax) c.VBmax = 3 * Vas;
  // The least volume unless given: 0.1 Vas, or for a --vb MAX below it the
  // same span of 30 to 1 under MAX.
  if (!c.VBmin) c.VBmin = 0.1 * Vas < *c.VBmax ? 0.1 * Vas : *c.VBmax / 30;
  // Copied only after the checks and the defaults, so that the report states the values the search
  // really used. The port length and diameter stay empty when they were not given, which tells the
  // writers that no such limit was set.
  r.V = p.drive.V;
  r.highpass = p.drive.highpass;
  r.ripple = c.ripple;
  r.upTo = c.upTo;
  r.VBmin = *c.VBmin;
  r.VBmax = *c.VBmax;
  r.maxPort = c.maxPort;
  r.D = c.D;
  r.range = c.range;
  run.frequencies = s.frequencies;
  return run;
}

// A box found, with its passband, ports, and (`full`) its figures and rows.
AlignedBox alignedBox(const search::Problem& p, const search::Candidate& c, bool full,
                      const std::vector<double>& frequencies) {
  AlignedBox box;
  box.candidate = c;
  box.lengths = acoustics::portLengths(c.box, p.air);
  // One circuit, high-pass included, serves the passband, the figures and the rows, so that they
  // all describe the same box at the same drive.
  const acoustics::BoxCircuit circuit =
      acoustics::boxCircuitOf(p.driver, c.box, p.air, p.drive.highpass);
  // The passband is judged only as far as --up-to, while the figures below cover the whole range
  // of --freq.
  box.band = acoustics::passbandOf(circuit, p.constraints.range.low, p.constraints.upTo,
                                   p.constraints.ripple, p.drive.V);
  // Boxes of the trade-off skip this: their figures stay empty and they have no rows, so a writer
  // must not expect either there.
  if (full) {
    box.figures = acoustics::figuresOf(circuit, p.constraints.range, p.drive.V);
    box.rows.reserve(frequencies.size());
    for (const double f : frequencies)
      box.rows.push_back(acoustics::boxRowAt(circuit, f, p.drive.V));
  }
  return box;
}

// A positive number that its decimals would show as 0 (a bound of 0.04 L as
// "0.0 L") with two significant digits, as far as six decimals, or past them
// in exponent form; any other with its decimals.
std::string wordsNumber(double x, int decimals) {
  // Zero, negative numbers and NaN leave here with the usual decimals, as does any number of at
  // least one unit in its last decimal: 0.25 with one decimal gives 2.5, not under 1.
  if (!(x > 0) || !(x * kDoublePowersOfTen[decimals] < 1)) return fixedText(x, decimals);
  int first = decimals;  // the decimal of the first significant digit
  while (first < 6 && x * kDoublePowersOfTen[first] < 1) ++first;
  // For 0.04 with one decimal, 0.4 is under 1, so `first` moves to 2, where 4 is not, and three
  // decimals give "0.040". The loop stops at 6 at the latest; a number still under 1 there, such
  // as 0.0000004, goes to the exponent form.
  if (x * kDoublePowersOfTen[first] < 1) return printedG(x, 2);
  return fixedText(x, first + 1);
}

// `finer` asks for decimals beyond the usual one for centimetres or two for inches; lengthTexts
// raises it until two lengths read differently.
std::string lengthText(double metres, UnitSystem units, int finer = 0) {
  return units == UnitSystem::metric
             ? wordsNumber(metres * 100, 1 + finer) + " cm"
             : wordsNumber(metres / physical::kMetresPerInch, 2 + finer) + " in";
}

// Two lengths compared, each with the digits that tell them apart (up to
// nine more than the usual, as far as the message's tolerance of 1e-9 of a
// length needs): "1.04 cm, longer than 1.00 cm", not "1.0 cm, longer than
// 1.0 cm".
std::pair<std::string, std::string> lengthTexts(double a, double b, UnitSystem units) {
  // The finished texts are compared, not the numbers, as only the texts show whether rounding made
  // them alike. Both lengths use the same `finer`, and at 9 the loop gives up even if they still
  // match.
  int finer = 0;
  while (finer < 9 && lengthText(a, units, finer) == lengthText(b, units, finer)) ++finer;
  return {lengthText(a, units, finer), lengthText(b, units, finer)};
}

// What keeps the box closest to the constraints from meeting them, in words.
std::string whatBinds(const search::Problem& p, const AlignReport& r, const AlignedBox& closest) {
  // Each constraint is tested again on the closest box, and each one broken adds its own reason,
  // so several can appear in one message. Most limits carry a relative tolerance of 1e-9, so that
  // a box lying right on a limit is not blamed for the last digits of the arithmetic.
  const search::Candidate& c = closest.candidate;
  const acoustics::BoxDesign& box = c.box;
  const search::Constraints& k = p.constraints;
  std::vector<std::string> reasons;
  const acoustics::Passband& band = closest.band;
  const std::string R = printedG(k.ripple, 6) + " dB";
  if (band.F3.side == acoustics::CornerSide::aboveRange || !band.FR) {
    reasons.push_back(filled("the level does not come within {} of L0 below {} Hz (--up-to)",
                             {R, printedG(k.upTo, 6)}));
  } else {
    // Both levels are in dB relative to L0, so a dip is negative: with a ripple of 1 dB, a lowest
    // level of -1.8 is reported as a dip of 1.8 dB.
    if (band.highest > k.ripple)
      reasons.push_back(filled("the level rises {} dB over L0, more than {} (--ripple)",
                               {fixed(band.highest, 1), R}));
    if (band.lowest < -k.ripple)
      reasons.push_back(filled("the level dips {} dB under L0 above F3, more than {} (--ripple)",
                               {fixed(-band.lowest, 1), R}));
  }
  const acoustics::BoxCircuit circuit =
      acoustics::boxCircuitOf(p.driver, box, p.air, p.drive.highpass);
  // The peaks are sought over the whole range of --freq, not just the passband, so the cone or the
  // air may pass its limit at a frequency outside the band up to --up-to.
  const acoustics::DrivePeaks peaks = acoustics::drivePeaks(circuit, k.range, p.drive.V);
  const std::string drive = fixedText(p.drive.V, 2) + " V";
  // A driver without an Xmax sets no limit on the cone's travel. X is in metres and is printed in
  // millimetres.
  if (p.driver.Xmax && peaks.X > *p.driver.Xmax * (1 + 1e-9))
    reasons.push_back(
        filled("at {} the cone reaches {} mm, past Xmax ({} mm): less drive (--voltage, --power) "
               "or a high-pass",
               {drive, fixed(peaks.X * 1000, 2), fixed(*p.driver.Xmax * 1000, 2)}));
  // A sealed box has no ports and skips every check on them.
  const int ports = acoustics::portCount(box.kind);
  if (ports > 0) {
    double fastest = 0;
    for (int port = 0; port < ports; ++port)
      fastest = peaks.U[port] > fastest ? peaks.U[port] : fastest;
    const double limit = acoustics::kPortSpeedLimit * p.air.c;
    // The ports share one area, so the largest flow divided by it is the highest air speed. With c
    // = 344 m/s the limit is 17.2 m/s. Only a diameter fixed by --d is blamed, and the message
    // reads it, so the test for k.D must stay first.
    if (k.D && fastest / box.A > limit * (1 + 1e-9))
      reasons.push_back(
          filled("at {} the ports' air reaches {} m/s with --d {}, more than 5 % of c ({} m/s)",
                 {drive, fixed(fastest / box.A, 1), lengthText(*k.D, r.units), fixed(limit, 1)}));
    if (box.A > p.driver.Sd * (1 + 1e-9))
      reasons.push_back(
          filled("ports of {} are wider than the cone", {lengthText(box.D, r.units)}));
    // Without --max-port the box itself sets the limit, so the longest port allowed grows with VB;
    // the message says which of the two limits applied.
    const double longest = k.maxPort ? *k.maxPort : search::cubeDepth(box.VB);
    for (int port = 1; port <= ports; ++port) {
      // Ports count from 1 in the messages and for tuningVolume, but from 0 in the array of
      // lengths.
      const double L = closest.lengths[port - 1];
      const std::string which = ports == 1 ? "the port" : "port " + std::to_string(port);
      if (L > longest * (1 + 1e-9)) {
        const auto [needs, longer] = lengthTexts(L, longest, r.units);
        reasons.push_back(
            filled("{} needs {}, longer than {}{}",
                   {which, needs, longer,
                    (k.maxPort ? " (--max-port)" : " (the depth of a cube of VB; --max-port)")}));
      } else if (L < search::kShortestPort * (1 - 1e-9))
        reasons.push_back(filled("{} is shorter than 1 cm ({})", {which, lengthText(L, r.units)}));
      // Tested apart from the length, since a port within its length limits can still take too
      // much of the chamber: 50 cm² by 20 cm holds 1 L of air, too much for a chamber of less than
      // 4 L.
      if (box.A * L > acoustics::kPortAirShare * acoustics::tuningVolume(box, port) * (1 + 1e-9))
        reasons.push_back(which + "'s air takes more than a quarter of its chamber");
    }
  }
  std::string words;
  for (const std::string& reason : reasons) words += (words.empty() ? "" : "; ") + reason;
  // Kept for a closest box that breaks none of the limits tested above, so that the message never
  // ends in an empty reason.
  if (words.empty()) words = "no box of the kind was found within the bounds";
  const auto volume = [&](double VB) {
    return r.units == UnitSystem::metric
               ? wordsNumber(VB * 1e3, 1) + " L"
               : wordsNumber(VB / physical::kCubicMetresPerCubicFoot, 2) + " cu ft";
  };
  return filled("no box from {} to {} meets the constraints; the closest (VB {}): {}",
                {volume(r.VBmin), volume(r.VBmax), volume(box.VB), words});
}

}  // namespace

// The first option that doesn't fit is the one reported. Only the presence and shape of the
// options are judged here; their numbers are read later, in readAlignRun.
Status checkAlignOptions(const Options& options) {
  if (options.batch)
    return usageFailure(
        "'--align' finds one box for the run's driver, not a batch: not with '--batch'");
  if (options.F1) return usageFailure("'--align' finds F1 itself: leave out '--f1'");
  if (options.slot) return usageFailure("'--align' sizes round ports: '--d', not '--slot'");
  if (options.response)
    return usageFailure("'--response' simulates a box of --vb, --f1 and --d: not with '--align'");
  if (options.format == OutputFormat::frd || options.format == OutputFormat::zma)
    return usageFailure(
        "'--format frd' and 'zma' write the response of --vb, --f1 and --d: not with '--align'");
  if (options.build.wanted)
    return usageFailure("'--build' cuts the box of --vb, --f1 and --d: not with '--align'");
  if (Status build = checkBuildOptions(options, true); !build)
    return build;  // its options without --build
  if (options.share || options.tune)
    return usageFailure(
        "'--align=free' finds the share and the tunings itself: leave out '--share' and '--tune'");
  if (options.report || options.print)
    return usageFailure(
        "'--report' and '--print' are for a design of --vb, --f1 and --d: not with '--align'");
  for (const auto* value : {&options.VB, &options.D}) {
    // The first and last colon differ only when there are two or more, which is a sweep. A value
    // without a colon gives npos for both and passes, as does MIN:MAX.
    if (*value && (*value)->find(':') != (*value)->rfind(':'))
      return usageFailure(
          "'--align' takes no sweep (START:STOP:STEP): --vb MAX or MIN:MAX, --d a diameter");
  }
  if (options.D && options.D->find(':') != std::string::npos)
    return usageFailure(
        "'--align' takes no sweep of '--d': one diameter, or none for the smallest");
  if (!options.hasDriver())
    return usageFailure(
        "missing '--driver' or the driver's parameters (--fs, --qes, --qms (or --qts), --vas, "
        "--re, "
        "--sd): '--align' finds the box for a driver");
  return {};
}

Status checkAlignOnly(const Options& options) {
  // Pointers to the options, so that a further option of the search needs only a line in this
  // table.
  const struct {
    const std::optional<std::string>* value;
    const char* name;
  } only[] = {
      {&options.ripple, "--ripple"}, {&options.upTo, "--up-to"}, {&options.maxPort, "--max-port"}};
  for (const auto& o : only)
    if (*o.value) return usageFailure("'{}' goes with '--align'", {o.name});
  return {};
}

int runAlign(const Options& options, const Outlets& outlets) {
  const Messages messages(outlets.err, outlets.printerWords);
  auto settings = RunSettings::read(options, outlets.files, outlets.in, messages);
  if (!settings) return messages.fail("", settings.failure());
  if (Status read = settings->readDriver(false); !read) return messages.fail("", read.failure());
  auto run = readAlignRun(options, *settings);
  if (!run) return messages.fail("", run.failure());
  Outputs outputs(options, outlets.out, outlets.files, messages);
  // Opened before the search, so that an output that cannot be written is reported without first
  // waiting for the search.
  if (Status opened = outputs.open(); !opened) return messages.fail("", opened.failure());
  const search::Problem& p = run->problem;
  const search::Result result = search::align(p);
  AlignReport& report = run->report;
  report.trials = result.trials;
  // This circuit is built without the high-pass, unlike the one in alignedBox, so that L0 is the
  // driver's own level and the filter's loss shows against it.
  report.L0 = acoustics::referenceLevel(acoustics::boxCircuitOf(p.driver, result.best.box, p.air),
                                        p.drive.V);
  // Filled even when the box fails the constraints: both alignWritable and whatBinds need it.
  report.best = alignedBox(p, result.best, true, run->frequencies);
  if (result.best.meets) {
    report.vented = alignedBox(p, result.vented, true, run->frequencies);
    report.sealed = alignedBox(p, result.sealed, true, run->frequencies);
    for (const search::Candidate& c : result.tradeoff)
      report.tradeoff.push_back(alignedBox(p, c, false, {}));
  }
  // A driver or a volume far outside any loudspeaker's gives numbers that
  // no form writes: said so, not printed as null, found a box or not.
  const bool writable = alignWritable(report);
  if (!result.best.meets || !writable) {
    // Unwritable numbers take precedence over the reasons, since whatBinds would have to print
    // them.
    messages.fail("", designFailure(writable ? whatBinds(p, report, report.best)
                                             : "no box: the search gives numbers too large to "
                                               "write or no numbers at all (a driver or a "
                                               "volume far outside any loudspeaker's)"));
    outputs.stop();
    return outputs.finish(1);
  }
  std::string text;
  switch (options.format) {
    case OutputFormat::text: text = alignText(report); break;
    case OutputFormat::table: text = alignTable(report); break;
    case OutputFormat::csv: text = alignCsv(report); break;
    case OutputFormat::json: text = alignJson(report); break;
    case OutputFormat::frd:
    case OutputFormat::zma: break;  // refused with the options: a response of --vb, --f1 and --d
  }
  // A chart on standard output takes the results' place there.
  const bool chartHere = options.plot && options.plot->empty() && outputs.resultsOnStandardOutput();
  if (!chartHere && !outputs.write(outputs.results(), text)) return outputs.finish(1);
  // The terminal gets the chart drawn in characters, a named file the SVG document.
  if (options.plot &&
      !outputs.writeChart(options.plot->empty() ? alignTextChart(report, utf8Terminal())
                                                : alignSvg(report)))
    return outputs.finish(1);
  return outputs.finish(0);
}

}  // namespace dualreflex
