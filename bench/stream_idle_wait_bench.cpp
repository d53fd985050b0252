// The console's `wait 600` on the default machine (virtual clock), without a
// display stream, with the 27" monitor's picture-in-picture window open on
// the laptop, and with that window on the monitor itself (the monitor made
// main), where each frame it shows is a change of the monitor that the next
// frame shows. The window server gives a capture a frame only when the
// captured picture changes, and a window showing its own display settles
// after a few frames, so ten idle minutes should cost the same with the
// capture as without it: the three figures should be about the same, and
// the process's resident memory should not grow over the waits.
//
// It reports the frames the capture had before the waits and the growth of
// resident memory over them, and fails when the capture had no frame at all
// (it did not run), when the waits made frames (nothing changed meanwhile),
// or when the clock did not move.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/core/clock.h"
#include "platform/sim/display_streams.h"
#include "support/console_bench.h"

namespace {

std::size_t framesOfMonitor() {
  std::size_t frames = 0;
  for (const auto& s : platform::sim::displayStreams())
    if (s.display == 2) frames += s.frameCount;
  return frames;
}

// The process's resident memory in KiB (0 where the system does not say).
double residentKiB() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

enum Capture { none = 0, onTheLaptop = 1, onItself = 2 };

void BM_IdleWait(benchmark::State& state) {
  const auto capture = static_cast<Capture>(state.range(0));
  const bool capturing = capture != none;
  orvane_bench::BenchConsole bench("orvane-bench-stream-idle-home");
  if (const auto booted = bench.boot(); !booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  auto& console = bench.console;
  // The same first minutes either way, so that the waits measured find the
  // same work of the app left to do.
  if (capture == onItself) {
    console.execute("main 2");
    console.execute("wait 1.1");
  }
  if (capturing) console.execute("action showDisplayPipWindow: 2");
  console.execute("wait 600");
  const std::size_t before = framesOfMonitor();
  const double start = platform::secondsSinceReferenceDate();
  const double memoryBefore = residentKiB();
  std::size_t waits = 0;
  for (auto _ : state) {
    console.execute("wait 600");
    ++waits;
  }
  const double waited = platform::secondsSinceReferenceDate() - start;
  const std::size_t during = framesOfMonitor() - before;
  const double memoryGrowth = residentKiB() - memoryBefore;
  bench.end();

  if (waited < 600.0 * static_cast<double>(waits)) {
    state.SkipWithError("the clock did not move ten minutes a wait");
    return;
  }
  if (capturing && before == 0) {
    state.SkipWithError("the capture had no frame: it did not run");
    return;
  }
  if (during != 0) {
    state.SkipWithError(("the idle waits made " + std::to_string(during) + " frames").c_str());
    return;
  }
  if (capturing) state.counters["capture_frames"] = static_cast<double>(before);
  state.counters["resident_growth_kib"] = memoryGrowth;
  state.counters["virtual_seconds_per_wait"] = waited / static_cast<double>(waits);
}

}  // namespace

// No capture, the monitor's picture-in-picture window capturing on the
// laptop, and on the monitor itself.
BENCHMARK(BM_IdleWait)
    ->ArgName("capturing")
    ->Arg(none)
    ->Arg(onTheLaptop)
    ->Arg(onItself)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);
