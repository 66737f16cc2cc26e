// The acoustics room from the command line, for the tests that compare it
// with the independent model (reference_model.py) and with another build:
//
//   response_tool KEY=VALUE...   one design, SI units: fs qes qms vas re le sd
//                                xmax, v1 v2 a lvd d k f1 ql qp, T or c, V,
//                                low high n (the grid); rows as CSV, a blank
//                                line, then the summary as NAME,VALUE lines
//   response_tool --random N     N designs made from a fixed seed, every
//                                number in hexadecimal (%a): the bits
//   response_tool --random-boxes N
//                                N free, vented and sealed boxes with a
//                                high-pass, their figures and limits, then
//                                the search's boxes for two drivers, in
//                                hexadecimal: the bits
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "acoustics/box.h"
#include "acoustics/figures.h"
#include "acoustics/model.h"
#include "acoustics/response.h"
#include "search/align.h"

using namespace dualreflex::acoustics;

namespace {

// Prints the header even when there are no rows. The format is a printf conversion for one double,
// chosen by the caller, and the values must stay in the order of the header's names, since nothing
// else ties a column to its name.
void printRows(const std::vector<Row>& rows, const char* format) {
  std::printf("F,SPL,PHASE,GD,X,VP1,VP2,VP3,Z,ZPHASE\n");
  for (const Row& r : rows) {
    const double values[] = {r.F, r.SPL, r.PHASE, r.GD, r.X, r.VP1, r.VP2, r.VP3, r.Z, r.ZPHASE};
    // The first value goes out bare and each later one with a comma put before its format, so no
    // line ends in a comma. The joined string is a temporary that lives until printf has returned.
    for (std::size_t k = 0; k < std::size(values); ++k)
      std::printf(k ? (std::string(",") + format).c_str() : format, values[k]);
    std::printf("\n");
  }
}

// Each name gets its line whether or not it has a value: an empty optional leaves nothing after
// the comma, as in "F3,", so a reader can tell no answer from a zero.
void printSummary(const Summary& s, const char* format) {
  auto line = [&](const char* name, std::optional<double> x) {
    std::printf("%s,", name);
    if (x) std::printf(format, *x);
    std::printf("\n");
  };
  line("L0", s.L0);
  line("F3", s.F3);
  line("F6", s.F6);
  line("XPEAK", s.XPEAK);
  line("XPEAK_F", s.XPEAK_F);
  line("VPPEAK", s.VPPEAK);
  line("VPPEAK_PORT", s.VPPEAK_PORT);
  line("VPPEAK_F", s.VPPEAK_F);
  line("VMAX_X", s.VMAX_X);
  line("VMAX_VP", s.VMAX_VP);
  line("DMIN_VP", s.DMIN_VP);
}

// Returns 2 for an argument without an equals sign or a datasheet that can't be completed, 1 for a
// box that boxProblem turns down, and 0 once the rows and summary are out. Messages go to stderr,
// which keeps stdout pure CSV.
int oneDesign(int argc, char** argv) {
  std::map<std::string, double> given;
  for (int k = 1; k < argc; ++k) {
    const char* equals = std::strchr(argv[k], '=');
    if (!equals) {
      std::fprintf(stderr, "response_tool: not KEY=VALUE: %s\n", argv[k]);
      return 2;
    }
    // The key is what stands before the first equals sign: in "fs=38" it is at offset 2, so the
    // key is "fs" and the number starts at offset 3. A repeated key keeps its last value.
    given[std::string(argv[k], static_cast<std::size_t>(equals - argv[k]))] =
        std::strtod(equals + 1, nullptr);
  }
  auto has = [&](const char* key) { return given.count(key) != 0; };
  auto get = [&](const char* key, double otherwise) { return has(key) ? given[key] : otherwise; };
  auto maybe = [&](const char* key) {
    return has(key) ? std::optional<double>(given[key]) : std::nullopt;
  };

  // A figure not given goes in as an empty optional, not as 0, so completeDatasheet can tell a
  // missing one from a given one. The order is positional, and qts is taken here too.
  const auto made =
      completeDatasheet({maybe("fs"), maybe("qes"), maybe("qms"), maybe("qts"), maybe("vas"),
                         maybe("re"), maybe("le"), maybe("sd"), maybe("xmax")});
  // The std::get<Driver> further down relies on this return, as it would throw if the variant held
  // the error.
  if (const auto* error = std::get_if<DatasheetError>(&made)) {
    std::fprintf(stderr, "response_tool: %s: %s\n", error->parameter.c_str(),
                 error->problem.c_str());
    return 2;
  }
  const Box box{get("v1", 0), get("v2", 0), get("a", 0),   get("lvd", 0), get("d", 0),
                get("k", 1),  get("f1", 0), get("ql", 10), get("qp", 100)};
  if (const auto problem = boxProblem(box)) {
    std::fprintf(stderr, "response_tool: %s\n", problem->c_str());
    return 1;
  }
  // A speed of sound given as c wins over a temperature T when both are there.
  const Air air = has("c") ? airAtSpeed(given["c"]) : airAtTemperature(get("T", 20));
  const Circuit circuit = circuitOf(std::get<Driver>(made), box, air);
  const double V = get("V", kDefaultVoltage);
  const Grid grid{get("low", 10), get("high", 500), static_cast<int>(get("n", 24))};
  const std::vector<Row> rows = response(circuit, gridFrequencies(grid), V);
  // Seventeen significant digits are enough to read back the same double.
  printRows(rows, "%.17g");
  std::printf("\n");
  printSummary(summarize(circuit, rows, V), "%.17g");
  return 0;
}

// A linear congruential generator of its own, the same on every library.
struct Seeded {
  std::uint64_t state;
  // Steps the state modulo 2^64, then scales its top 53 bits, as many as a double's significand
  // holds, to a fraction from 0 up to but not including 1. If those bits are 2^52, the fraction is
  // 0.5 and uniform(20, 80) gives 50.
  double uniform(double low, double high) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
  }
};

// The braces evaluate their draws from left to right, so the seed and the order of the calls fix
// each design. Adding, dropping or moving a draw changes every design after it and breaks
// comparison with output from another build.
int randomDesigns(long count) {
  Seeded random{20260101};
  for (long n = 0; n < count; ++n) {
    const Driver driver{random.uniform(15, 80),      random.uniform(0.2, 1.2),
                        random.uniform(2, 12),       random.uniform(0.005, 0.3),
                        random.uniform(3, 8),        random.uniform(0, 2e-3),
                        random.uniform(0.005, 0.12), random.uniform(2e-3, 15e-3)};
    const double VB = random.uniform(0.01, 0.3);
    const double F1 = random.uniform(20, 80);
    const double D = random.uniform(0.02, 0.12);
    const double A = 3.1416 * D * D / 4;
    const double c = random.uniform(330, 350);
    const double FV = F1 / 1.126;
    // The Helmholtz resonance solved for the port's length, with pi squared written out, less one
    // diameter. With D 0.1, c 340, FV 40 and VB 0.15, the chamber is 0.1 and the length about
    // 0.144 - 0.1 = 0.044.
    const double LVD = A * c * c / (4 * 9.8696044010893586 * FV * FV * (VB / 1.5)) - D;
    // A tuning that needs no positive length is skipped, so the printed design numbers can have
    // gaps and fewer than count may appear. The skip comes before the draws of the two losses and
    // V, so it also shifts the numbers later designs get.
    if (!(LVD > 0)) continue;
    const Box box{
        VB / 1.5, VB / 3, A, LVD, D, 1, F1, random.uniform(3, 30), random.uniform(20, 200)};
    const Circuit circuit = circuitOf(driver, box, airAtSpeed(c));
    const double V = random.uniform(1, 40);
    const std::vector<Row> rows = response(circuit, gridFrequencies({}), V);
    std::printf("design %ld\n", n);
    printRows(rows, "%a");
    printSummary(summarize(circuit, rows, V), "%a");
  }
  return 0;
}

// An empty optional prints as -1. Format and arguments have to be changed together: %d goes with
// the two sides and VPPEAK_PORT, %a with the doubles.
void printFigures(const Figures& g) {
  const auto some = [](const std::optional<double>& x) { return x.value_or(-1.0); };
  std::printf("figures %a %a %d %a %d %a %a %a %a %a %a %a %a %a %d %a %a %a %a %a %a %a %a %a\n",
              g.L0, some(g.F3.f), static_cast<int>(g.F3.side), some(g.F6.f),
              static_cast<int>(g.F6.side), some(g.F6_LOW), some(g.DIP), some(g.DIP_F), g.PEAK,
              g.PEAK_F, some(g.RIPPLE), g.XPEAK, g.XPEAK_F, g.VPPEAK, g.VPPEAK_PORT, g.VPPEAK_F,
              g.PPEAK, some(g.VMAX_X), some(g.VMAX_VP), some(g.VMAX_P), some(g.DMIN_VP),
              some(g.F1_BUILT), some(g.F2_BUILT), g.PPEAK_F);
}

void printCandidate(const char* name, const dualreflex::search::Candidate& c) {
  std::printf("%s %d %a %a %d %a %a %a %a %a %a\n", name, c.meets ? 1 : 0, c.F3.value_or(-1.0),
              c.violation, static_cast<int>(c.box.kind), c.box.VB, c.box.share, c.box.FP1,
              c.box.FP2, c.box.FP3, c.box.D);
}

// The kinds take turns by n, and every parameter is drawn whatever the kind, so a kind that has no
// use for one still leaves the sequence in step.
int randomBoxes(long count) {
  Seeded random{20270102};
  const BoxKind kinds[] = {BoxKind::doubleChamber, BoxKind::vented, BoxKind::sealed};
  for (long n = 0; n < count; ++n) {
    const Driver driver{random.uniform(15, 80),      random.uniform(0.2, 1.2),
                        random.uniform(2, 12),       random.uniform(0.005, 0.3),
                        random.uniform(3, 8),        random.uniform(0, 2e-3),
                        random.uniform(0.005, 0.12), random.uniform(2e-3, 15e-3)};
    BoxDesign box;
    box.kind = kinds[n % 3];
    box.VB = random.uniform(0.01, 0.3);
    box.share = random.uniform(0.2, 0.9);
    box.FP1 = random.uniform(15, 60);
    box.FP2 = random.uniform(15, 90);
    box.FP3 = random.uniform(15, 90);
    box.D = random.uniform(0.05, 0.15);
    box.A = 3.14159265358979 * box.D * box.D / 4;
    box.cutEnds = sameEnds(random.uniform(0.6, 1));
    box.Ql = random.uniform(3, 30);
    box.Qp = random.uniform(20, 200);
    box.Qa = random.uniform(1, 20);
    const Air air = airAtSpeed(random.uniform(330, 350));
    // The cast truncates, so the second number is a whole one from 0 to 8; the bound of 8.99 keeps
    // 9 out.
    const Highpass filter{random.uniform(5, 40), static_cast<int>(random.uniform(0, 8.99))};
    const double V = random.uniform(1, 40);
    // A box turned down here has used all its draws but the one inside the figuresOf call below.
    if (boxDesignProblem(box, air)) continue;
    const BoxCircuit circuit = boxCircuitOf(driver, box, air, filter);
    std::printf("box %ld\n", n);
    printFigures(figuresOf(circuit, {10, 500}, V, random.uniform(10, 500)));
    for (const double f : {12.5, 31.5, 80.0, 200.0}) {
      const Row r = boxRowAt(circuit, f, V);
      const LimitRow l = limitAt(circuit, f, V, 100.0);
      std::printf("%a %a %a %a %a %a %a %a %a %a %a %d\n", r.F, r.SPL, r.PHASE, r.GD, r.X, r.VP1,
                  r.VP2, r.VP3, r.Z, r.ZPHASE, l.MAXSPL.value_or(-1.0), static_cast<int>(l.LIMIT));
    }
  }
  // The search on the README's 10-inch and a 6.5-inch behind a high-pass.
  namespace search = dualreflex::search;
  for (const auto mode : {search::AlignMode::designBox, search::AlignMode::free}) {
    search::Problem p;
    // The third number is Qms worked out from Qts and Qes by 1/Qts = 1/Qms + 1/Qes: 0.38 and 0.45
    // give about 2.44. The driver that replaces this one in free mode gets 3.6 from 0.36 and 0.40.
    p.driver = {38, 0.45, 1 / (1 / 0.38 - 1 / 0.45), 0.095, 5.6, 0.9e-3, 214e-4, 0.006};
    p.air = airAtSpeed(340.047);
    p.mode = mode;
    if (mode == search::AlignMode::free) {
      p.driver = {45, 0.40, 1 / (1 / 0.36 - 1 / 0.40), 0.018, 5.8, 0.5e-3, 133e-4, 0.005};
      p.drive.highpass = {18, 2};
    }
    const search::Result r = search::align(p);
    std::printf("search %d: %d boxes\n", static_cast<int>(mode), r.trials);
    printCandidate("best", r.best);
    for (const auto& c : r.tradeoff) printCandidate("tradeoff", c);
    printCandidate("vented", r.vented);
    printCandidate("sealed", r.sealed);
  }
  return 0;
}

}  // namespace

// The random modes need exactly one argument after the flag. A bare "--random" falls through to
// oneDesign, which refuses it as not KEY=VALUE and returns 2.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--random") == 0) return randomDesigns(std::atol(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--random-boxes") == 0)
    return randomBoxes(std::atol(argv[2]));
  return oneDesign(argc, argv);
}
