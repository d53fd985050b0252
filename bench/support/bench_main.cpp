// The main function of every benchmark program: runs the benchmarks, then
// lets go of the app's objects before the process ends, while the simulated
// Mac they reach still exists, and removes the homes the benchmarks made.
#include <benchmark/benchmark.h>

#include "app/application.h"
#include "bench_home.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orvane::tearDownApplication();
  orvane_bench::removeBenchHomes();
  return 0;
}
