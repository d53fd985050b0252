// The main function of every benchmark program: runs the benchmarks, then
// lets go of the app's objects before the process ends, while the simulated
// Mac they reach still exists. The homes the benchmarks made
// (platform/sim/temporary_folder.h) go when the process ends.
#include <benchmark/benchmark.h>

#include "app/application.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orvane::tearDownApplication();
  return 0;
}
