// Start-up with many displays: the app's display pass (matching each display
// to its framebuffer, its screen and its DDC monitor) on a simulated Mac with
// 4 to 32 external monitors, every one of them listed, and with 1000 of which
// the window server lists its maximum of 32. Nothing the pass does per display
// walks the whole machine, so the time per listed display should stay about
// the same as the machine grows, and 1000 monitors should cost about what 32
// listed ones do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "app/application.h"
#include "app/display_registry.h"
#include "controls/service_port_search.h"
#include "display/display_lookup.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"
#include "support/many_monitors.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

void BM_StartupDisplayPass(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto machine = orvane_bench::manyMonitors(count);
  const auto home = platform::sim::processFolder("orvane-bench-startup-home");
  std::size_t listed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(home);
    tearDownApplication();
    sim::freshMachine({home, true});
    if (const auto booted = sim::bootMachine(machine); !booted) {
      state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
      return;
    }
    state.ResumeTiming();
    {
      ServicePortSearch::Pass search;  // as the reconfiguration pass holds one
      updateDisplays();
    }
    state.PauseTiming();
    listed = allDisplays().size();
    state.ResumeTiming();
  }
  // The window server hands out at most 32 online displays, as the real one does.
  if (listed != std::min<std::size_t>(static_cast<std::size_t>(count), 32)) {
    state.SkipWithError(
        ("the pass listed " + std::to_string(listed) + " of " + std::to_string(count) + " displays").c_str());
    return;
  }
  state.counters["displays"] = static_cast<double>(listed);
  // Per listed display: the registry holds every monitor, the pass lists at most 32.
  state.counters["per_display"] = benchmark::Counter(
      static_cast<double>(listed), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_StartupDisplayPass)
    ->ArgName("monitors")
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
