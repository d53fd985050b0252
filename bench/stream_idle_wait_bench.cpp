// The console's `wait 600` on the default machine (virtual clock), without a
// display stream and with the 27" monitor's picture-in-picture window open.
// The window server gives a capture a frame only when the captured picture
// changes, so ten idle minutes should cost the same with the capture as
// without it: the two figures should be about the same.
//
// It reports the frames the capture had before the waits and during them, and
// fails when the capture had no frame at all (it did not run), when the waits
// made frames (nothing changed meanwhile), or when the clock did not move.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "console/console.h"
#include "platform/core/clock.h"
#include "platform/sim/display_streams.h"

namespace {

std::size_t framesOfMonitor() {
  std::size_t frames = 0;
  for (const auto& s : platform::sim::displayStreams())
    if (s.display == 2) frames += s.frames.size();
  return frames;
}

void BM_IdleWait(benchmark::State& state) {
  const bool capturing = state.range(0) != 0;
  const auto home = std::filesystem::temp_directory_path() / "orvane-bench-stream-idle-home";
  std::filesystem::remove_all(home);
  std::ostringstream out;
  orvane::console::Console console(out);
  orvane::console::ConsoleOptions options;
  options.machine = std::string(ORVANE_SOURCE_DIR) + "/machines/default.json";
  options.home = home;
  options.virtualClock = true;
  options.echoLog = false;
  std::string error;
  if (!console.boot(options, error)) {
    state.SkipWithError(("the machine did not boot: " + error).c_str());
    return;
  }
  console.execute("wait 1.1");
  if (capturing) {
    console.execute("action showDisplayPipWindow: 2");
    console.execute("wait 1");
  }
  const std::size_t before = framesOfMonitor();
  const double start = platform::secondsSinceReferenceDate();
  std::size_t waits = 0;
  for (auto _ : state) {
    console.execute("wait 600");
    ++waits;
  }
  const double waited = platform::secondsSinceReferenceDate() - start;
  const std::size_t during = framesOfMonitor() - before;
  console.terminate();
  std::filesystem::remove_all(home);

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
  state.counters["frames_before"] = static_cast<double>(before);
  state.counters["virtual_seconds_per_wait"] = waited / static_cast<double>(waits);
}

}  // namespace

// No capture, and the monitor's picture-in-picture window capturing.
BENCHMARK(BM_IdleWait)->ArgName("capturing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(50);
