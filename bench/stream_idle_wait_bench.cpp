// The console's `wait 600` on the default machine (virtual clock), without a
// display stream and with the 27" monitor's picture-in-picture window open.
// The window server gives a capture a frame only when the captured picture
// changes, so ten idle minutes should cost the same with the capture as
// without it: the two figures should be about the same.
//
// It reports the frames the capture had before the waits, and fails when the
// capture had no frame at all (it did not run), when the waits made frames
// (nothing changed meanwhile), or when the clock did not move.
#include <benchmark/benchmark.h>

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

void BM_IdleWait(benchmark::State& state) {
  const bool capturing = state.range(0) != 0;
  orvane_bench::BenchConsole bench("orvane-bench-stream-idle-home");
  if (std::string error; !bench.boot(error)) {
    state.SkipWithError(("the machine did not boot: " + error).c_str());
    return;
  }
  auto& console = bench.console;
  // The same first minutes either way, so that the waits measured find the
  // same work of the app left to do.
  if (capturing) console.execute("action showDisplayPipWindow: 2");
  console.execute("wait 600");
  const std::size_t before = framesOfMonitor();
  const double start = platform::secondsSinceReferenceDate();
  std::size_t waits = 0;
  for (auto _ : state) {
    console.execute("wait 600");
    ++waits;
  }
  const double waited = platform::secondsSinceReferenceDate() - start;
  const std::size_t during = framesOfMonitor() - before;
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
  state.counters["virtual_seconds_per_wait"] = waited / static_cast<double>(waits);
}

}  // namespace

// No capture, and the monitor's picture-in-picture window capturing.
BENCHMARK(BM_IdleWait)->ArgName("capturing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(50);
