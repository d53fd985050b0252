// A dummy's virtual display with the longest ladders of modes: 1:1 with step 1
// (7473 sizes up to 8192 pixels, 15665 with "enable16K"), HiDPI, made and
// applied as a connection makes it. Each size is one mode, so the time per
// mode should stay about the same as the ladder doubles.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_globals.h"
#include "base/prefs.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"
#include "virtual/dummy_services.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

void BM_LongestLadder(benchmark::State& state) {
  const bool sixteenK = state.range(0) != 0;
  const auto home = platform::sim::processFolder("orvane-bench-ladder-home");
  std::filesystem::remove_all(home);
  sim::freshMachine({home, true});
  resetAppGlobals();
  auto machine = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  const auto booted = machine ? sim::bootMachine(*machine) : platform::failure(machine.error());
  if (!booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  prefs().set(prefsKey(PrefKey::enable16K), sixteenK);
  std::size_t modes = 0;
  for (auto _ : state) {
    auto display = createVirtualDisplay(1, 1, 1, SingleMode::no, Portrait::no, "Dummy 1:1", 1, HiDPI::yes, {60.0});
    if (!display) {
      state.SkipWithError("no virtual display was made");
      return;
    }
    state.PauseTiming();
    for (const auto& record : sim::virtualDisplays())
      if (record.id == display->displayID()) modes = record.modes.size();
    display.reset();
    state.ResumeTiming();
  }
  const std::size_t expected = sixteenK ? 15665 : 7473;
  if (modes != expected) {
    state.SkipWithError(("the display got " + std::to_string(modes) + " sizes, not " + std::to_string(expected)).c_str());
    return;
  }
  state.counters["sizes"] = static_cast<double>(modes);
  state.counters["per_size"] = benchmark::Counter(static_cast<double>(modes),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LongestLadder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
