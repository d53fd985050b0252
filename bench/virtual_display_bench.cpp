// Applying a virtual display's mode ladder: linear in the number of sizes, up
// to the longest ladder the app makes (a square display in one-pixel steps
// from 720 to 16384 pixels, 15,665 sizes, with HiDPI).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/graphics/display_modes.h"
#include "platform/graphics/virtual_display.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

using namespace platform;

namespace {

void BM_ApplyLadder(benchmark::State& state) {
  const auto home = platform::sim::processFolder("orvane-bench-virtual-display-home");
  std::filesystem::create_directories(home);
  sim::freshMachine({home});
  auto description = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  const auto booted = description ? sim::bootMachine(*description) : platform::failure(description.error());
  if (!booted) {
    state.SkipWithError(booted.error().c_str());
    return;
  }
  const auto sizes = static_cast<std::uint32_t>(state.range(0));
  VirtualDisplayDescriptor descriptor;
  descriptor.name = "Ladder";
  descriptor.maxPixelsWide = descriptor.maxPixelsHigh = 720 + sizes - 1;
  descriptor.vendorID = 0xF0F0;
  VirtualDisplaySettings ladder;
  ladder.hiDPI = true;
  for (std::uint32_t side = 720; side < 720 + sizes; ++side) ladder.modes.push_back({side, side, 60.0});
  std::int32_t modes = 0;
  for (auto _ : state) {
    auto display = VirtualDisplay::create(descriptor);
    if (!display || !display->applySettings(ladder)) {
      state.SkipWithError("the ladder was not applied");
      return;
    }
    if (displayModeCount(display->displayID(), modes) != GraphicsStatus::success || modes < static_cast<std::int32_t>(sizes)) {
      state.SkipWithError("the display does not offer the ladder's modes");
      return;
    }
    // Releasing it and delivering the announcements are not measured.
    state.PauseTiming();
    display.reset();
    sim::virtualClock().runUntilIdle();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["modes"] = modes;
}
BENCHMARK(BM_ApplyLadder)->RangeMultiplier(2)->Range(1024, 15665)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
