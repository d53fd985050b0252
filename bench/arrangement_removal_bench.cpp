// Removing one display from the middle of a row of hundreds on the default
// machine: the window server settles the arrangement, and the displays right
// of the gap slide, as one group, one place left to close it. The settling
// walks each display a few times, so the time per removal should grow about
// in proportion to the number of displays, not with its square.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/graphics/displays.h"
#include "platform/graphics/virtual_display.h"
#include "platform/sim/executor.h"
#include "support/app_bench.h"

using namespace platform;

namespace {

// A new 1920 x 1080 virtual display, placed by the window server right of the others.
std::shared_ptr<VirtualDisplay> addDisplay(std::uint32_t serial) {
  VirtualDisplayDescriptor descriptor;
  descriptor.name = "Row";
  descriptor.maxPixelsWide = 3840;
  descriptor.maxPixelsHigh = 2160;
  descriptor.serialNum = serial;
  VirtualDisplaySettings settings;
  settings.modes.push_back({1920, 1080, 60.0});
  auto display = VirtualDisplay::create(descriptor);
  if (!display || !display->applySettings(settings)) return nullptr;
  return display;
}

void BM_RemoveDisplayFromTheMiddle(benchmark::State& state) {
  auto description = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  if (!description || !orvane_bench::bootFresh(*description, orvane_bench::freshHome("orvane-bench-arrangement-home"))) {
    state.SkipWithError(description ? "the default machine does not boot" : description.error().c_str());
    return;
  }
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::shared_ptr<VirtualDisplay>> row;
  std::uint32_t serial = 1;
  while (row.size() < count) {
    row.push_back(addDisplay(serial++));
    if (!row.back()) {
      state.SkipWithError("a display of the row was not made");
      return;
    }
  }
  sim::virtualClock().runUntilIdle();
  std::size_t slid = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t middle = row.size() / 2;
    auto removed = std::move(row[middle]);
    row.erase(row.begin() + static_cast<std::ptrdiff_t>(middle));
    const Point gap = displayBounds(removed->displayID()).origin;
    const DisplayID next = row[middle]->displayID();
    state.ResumeTiming();
    removed.reset();
    state.PauseTiming();
    // The display right of the gap slid into it, and the displays after it with it.
    if (displayBounds(next).origin != gap) {
      state.SkipWithError("the gap the removed display left was not closed");
      return;
    }
    slid += row.size() - middle;
    row.push_back(addDisplay(serial++));
    if (!row.back()) {
      state.SkipWithError("the display making up the row again was not made");
      return;
    }
    sim::virtualClock().runUntilIdle();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["displays"] = static_cast<double>(count);
  state.counters["slidPerRemoval"] = benchmark::Counter(static_cast<double>(slid), benchmark::Counter::kAvgIterations);
  row.clear();
  sim::virtualClock().runUntilIdle();
}
BENCHMARK(BM_RemoveDisplayFromTheMiddle)
    ->ArgName("displays")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
