// The acoustics room from the command line, for the tests that compare it
// with the independent model (reference_model.py) and with another build:
//
//   response_tool KEY=VALUE...   one design, SI units: fs qes qms vas re le sd
//                                xmax, v1 v2 a lvd d k f1 ql qp, T or c, V,
//                                low high n (the grid); rows as CSV, a blank
//                                line, then the summary as NAME,VALUE lines
//   response_tool --random N     N designs made from a fixed seed, every
//                                number in hexadecimal (%a): the bits
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "acoustics/model.h"
#include "acoustics/response.h"

using namespace dualreflex::acoustics;

namespace {

void printRows(const std::vector<Row>& rows, const char* format) {
  std::printf("F,SPL,PHASE,GD,X,VP1,VP2,VP3,Z,ZPHASE\n");
  for (const Row& r : rows) {
    const double values[] = {r.F, r.SPL, r.PHASE, r.GD, r.X, r.VP1, r.VP2, r.VP3, r.Z, r.ZPHASE};
    for (std::size_t k = 0; k < std::size(values); ++k)
      std::printf(k ? (std::string(",") + format).c_str() : format, values[k]);
    std::printf("\n");
  }
}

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

int oneDesign(int argc, char** argv) {
  std::map<std::string, double> given;
  for (int k = 1; k < argc; ++k) {
    const char* equals = std::strchr(argv[k], '=');
    if (!equals) {
      std::fprintf(stderr, "response_tool: not KEY=VALUE: %s\n", argv[k]);
      return 2;
    }
    given[std::string(argv[k], static_cast<std::size_t>(equals - argv[k]))] = std::strtod(equals + 1, nullptr);
  }
  auto has = [&](const char* key) { return given.count(key) != 0; };
  auto get = [&](const char* key, double otherwise) { return has(key) ? given[key] : otherwise; };
  auto maybe = [&](const char* key) { return has(key) ? std::optional<double>(given[key]) : std::nullopt; };

  const auto made = completeDatasheet({maybe("fs"), maybe("qes"), maybe("qms"), maybe("qts"),
                                       maybe("vas"), maybe("re"), maybe("le"), maybe("sd"),
                                       maybe("xmax")});
  if (const auto* error = std::get_if<DatasheetError>(&made)) {
    std::fprintf(stderr, "response_tool: %s: %s\n", error->parameter.c_str(), error->problem.c_str());
    return 2;
  }
  const Box box{get("v1", 0), get("v2", 0), get("a", 0), get("lvd", 0), get("d", 0),
                get("k", 1), get("f1", 0), get("ql", 10), get("qp", 100)};
  if (const auto problem = boxProblem(box)) {
    std::fprintf(stderr, "response_tool: %s\n", problem->c_str());
    return 1;
  }
  const Air air = has("c") ? airAtSpeed(given["c"]) : airAtTemperature(get("T", 20));
  const Circuit circuit = circuitOf(std::get<Driver>(made), box, air);
  const double V = get("V", kDefaultVoltage);
  const Grid grid{get("low", 10), get("high", 500), static_cast<int>(get("n", 24))};
  const std::vector<Row> rows = response(circuit, gridFrequencies(grid), V);
  printRows(rows, "%.17g");
  std::printf("\n");
  printSummary(summarize(circuit, rows, V), "%.17g");
  return 0;
}

// A linear congruential generator of its own, the same on every library.
struct Seeded {
  std::uint64_t state;
  double uniform(double low, double high) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
  }
};

int randomDesigns(long count) {
  Seeded random{20260101};
  for (long n = 0; n < count; ++n) {
    const Driver driver{random.uniform(15, 80), random.uniform(0.2, 1.2), random.uniform(2, 12),
                        random.uniform(0.005, 0.3), random.uniform(3, 8), random.uniform(0, 2e-3),
                        random.uniform(0.005, 0.12), random.uniform(2e-3, 15e-3)};
    const double VB = random.uniform(0.01, 0.3);
    const double F1 = random.uniform(20, 80);
    const double D = random.uniform(0.02, 0.12);
    const double A = 3.1416 * D * D / 4;
    const double c = random.uniform(330, 350);
    const double FV = F1 / 1.126;
    const double LVD = A * c * c / (4 * 9.8696044010893586 * FV * FV * (VB / 1.5)) - D;
    if (!(LVD > 0)) continue;
    const Box box{VB / 1.5, VB / 3, A, LVD, D, 1, F1, random.uniform(3, 30), random.uniform(20, 200)};
    const Circuit circuit = circuitOf(driver, box, airAtSpeed(c));
    const double V = random.uniform(1, 40);
    const std::vector<Row> rows = response(circuit, gridFrequencies({}), V);
    std::printf("design %ld\n", n);
    printRows(rows, "%a");
    printSummary(summarize(circuit, rows, V), "%a");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--random") == 0) return randomDesigns(std::atol(argv[2]));
  return oneDesign(argc, argv);
}
