// CPU time of the acoustics room's response: 10,000 designs with a driver,
// each at the default grid (10 to 500 Hz, 24 per octave, 136 frequencies)
// with its summary. The target is under 2 s of CPU for all of them.
// Built by `make bench` with Google Benchmark (libbenchmark-dev).
#include <benchmark/benchmark.h>

#include <vector>

#include "acoustics/model.h"
#include "acoustics/response.h"

using namespace dualreflex::acoustics;

namespace {

constexpr int kDesigns = 10000;

// Designs spread over the sizes a builder meets: 10 to 210 L, 25 to 65 Hz,
// ports of 3 to 10 cm, drivers of 20 to 60 Hz.
std::vector<Circuit> designs() {
  std::vector<Circuit> circuits;
  const Air air = airAtSpeed(340.047);
  for (int n = 0; n < kDesigns; ++n) {
    const double VB = 0.01 + 0.2 * (n % 97) / 97.0;
    const double F1 = 25 + 40 * (n % 89) / 89.0;
    const double D = 0.03 + 0.07 * (n % 83) / 83.0;
    const double A = 3.1416 * D * D / 4;
    const double FV = F1 / 1.126;
    const double LVD = A * air.c * air.c / (39.47841760435743 * FV * FV * (VB / 1.5)) - D;
    const Driver driver{20 + 40 * (n % 79) / 79.0,
                        0.3 + 0.5 * (n % 73) / 73.0,
                        5,
                        0.02 + 0.1 * (n % 71) / 71.0,
                        6,
                        0.5e-3,
                        0.02 + 0.03 * (n % 67) / 67.0,
                        0.006};
    circuits.push_back(
        circuitOf(driver, Box{VB / 1.5, VB / 3, A, LVD > 0 ? LVD : 0.01, D, 1, F1, 10, 100}, air));
  }
  return circuits;
}

void tenThousandDesigns(benchmark::State& state) {
  const std::vector<Circuit> circuits = designs();
  const std::vector<double> grid = gridFrequencies({});
  for (auto _ : state) {
    for (const Circuit& circuit : circuits) {
      const std::vector<Row> rows = response(circuit, grid, kDefaultVoltage);
      benchmark::DoNotOptimize(summarize(circuit, rows, kDefaultVoltage));
    }
  }
  state.counters["designs/s"] =
      benchmark::Counter(static_cast<double>(kDesigns) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["rows"] = static_cast<double>(grid.size());
}
BENCHMARK(tenThousandDesigns)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
