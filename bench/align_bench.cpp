// CPU time of the search for the box that suits a driver: the free
// double-chamber box (VB, V1's share and three tunings) and the design's box
// for the README's 10-inch woofer, with the trade-off and the references.
// The target is under 2 s of CPU for the free search. Built by `make bench`
// with Google Benchmark (libbenchmark-dev).
#include <benchmark/benchmark.h>

#include "acoustics/model.h"
#include "search/align.h"

using namespace dualreflex;

namespace {

search::Problem tenInch(search::AlignMode mode) {
  acoustics::Driver driver{38, 0.45, 0, 0.095, 5.6, 0.9e-3, 214e-4, 0.006};
  driver.Qms = 1 / (1 / 0.38 - 1 / 0.45);
  search::Problem problem;
  problem.driver = driver;
  problem.air = acoustics::airAtSpeed(340.047);
  problem.mode = mode;
  return problem;
}

void alignFree(benchmark::State& state) {
  const search::Problem problem = tenInch(search::AlignMode::free);
  int trials = 0;
  for (auto _ : state) {
    const search::Result result = search::align(problem);
    trials = result.trials;
    benchmark::DoNotOptimize(result.best.F3);
  }
  state.counters["boxes"] = trials;
}
BENCHMARK(alignFree)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void alignDesignBox(benchmark::State& state) {
  const search::Problem problem = tenInch(search::AlignMode::designBox);
  int trials = 0;
  for (auto _ : state) {
    const search::Result result = search::align(problem);
    trials = result.trials;
    benchmark::DoNotOptimize(result.best.F3);
  }
  state.counters["boxes"] = trials;
}
BENCHMARK(alignDesignBox)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
