// The foundation's costs on the virtual clock:
// - start-up of the app on the default machine, to "Done initializing" and to
//   the end of the first reconfiguration pass, with the heap the app holds
//   then;
// - the reconfiguration pass on a generated Mac with 1 to 32 external DDC
//   monitors (and no built-in panel): the first pass after launching, then
//   each forced pass, partial or full (every display dropped and found
//   again), with its cost per display and the heap the app holds.
// Times are wall-clock; the virtual clock only stands in for the delays the
// system asks for, so none of them is waited out.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app_delegate.h"
#include "app/application.h"
#include "display/display_lookup.h"
#include "platform/sim/executor.h"
#include "platform/sim/log.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "support/app_bench.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

std::filesystem::path sourceDir() { return ORVANE_SOURCE_DIR; }

using orvane_bench::heapInUse;
using orvane_bench::logged;

platform::Result<void> bootFresh(const platform::machine::MachineDescription& description) {
  return orvane_bench::bootFresh(description, orvane_bench::freshHome("orvane-bench-foundation-home"));
}

// `count` copies of the default machine's first external DDC monitor, each
// with its own ID, serial, UUID and place to the right.
platform::Result<platform::machine::MachineDescription> generatedMachine(int count) {
  std::ifstream in(sourceDir() / "machines/default.json");
  nlohmann::json machine = nlohmann::json::parse(in, nullptr, false);
  if (machine.is_discarded()) return platform::failure("machines/default.json does not parse");
  nlohmann::json monitor;
  for (const auto& d : machine["displays"])
    if (d.value("kind", "") == "external" && d.contains("ddc") && monitor.is_null()) monitor = d;
  if (monitor.is_null()) return platform::failure("machines/default.json has no DDC monitor");
  // The system lists at most 32 online displays, so the generated Mac is a
  // desktop: monitors only.
  nlohmann::json displays = nlohmann::json::array();
  const int width = 1920;
  for (int i = 0; i < count; ++i) {
    nlohmann::json d = monitor;
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "9C2B6A61-0F3C-4E5A-8D21-%012d", i + 1);
    d["name"] = "generated" + std::to_string(i + 1);
    d["displayID"] = 100 + i;
    d["serial"] = 5000 + i;
    d["uuid"] = uuid;
    d["origin"] = nlohmann::json::array({i * width, 0});
    displays.push_back(d);
  }
  machine["displays"] = displays;
  machine["spares"] = nlohmann::json::array();
  return sim::parseMachineDescription(machine.dump(), "generated machine");
}

void BM_StartUp(benchmark::State& state) {
  auto description = sim::loadMachineDescription((sourceDir() / "machines/default.json").string());
  if (!description) {
    state.SkipWithError(description.error().c_str());
    return;
  }
  double toInitialized = 0, toFirstPass = 0, appHeap = 0;
  std::size_t displays = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!bootFresh(*description)) {
      state.SkipWithError("the default machine does not boot");
      return;
    }
    const auto mark = sim::logMark();
    const double heapBefore = heapInUse();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    launchApplication();
    sim::virtualClock().advance(0);
    const auto initialized = std::chrono::steady_clock::now();
    sim::virtualClock().advance(1.0);  // the first pass runs one second after launching
    const auto passed = std::chrono::steady_clock::now();
    state.PauseTiming();
    if (!logged(mark, "Done initializing") || !logged(mark, "finished")) {
      state.SkipWithError("the app did not finish initializing and its first pass");
      return;
    }
    displays = allDisplays().size();
    appHeap = heapInUse() - heapBefore;  // what launching and the first pass left held
    toInitialized += std::chrono::duration<double>(initialized - start).count();
    toFirstPass += std::chrono::duration<double>(passed - start).count();
    terminateApplication();
    sim::virtualClock().advance(0);
    state.ResumeTiming();
  }
  if (displays == 0) {
    state.SkipWithError("the first pass found no display");
    return;
  }
  if (appHeap <= 0) {
    state.SkipWithError("the app holds no heap after starting");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["toDoneInitializingMs"] = toInitialized / n * 1000.0;
  state.counters["toFirstPassEndMs"] = toFirstPass / n * 1000.0;
  state.counters["displays"] = static_cast<double>(displays);
  state.counters["appHeapMB"] = appHeap / (1024.0 * 1024.0);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

// Lets the virtual clock run until the app lists `count` displays (a pass
// reads every monitor over its bus: its reply delays pass on the virtual
// clock), then a little longer for what follows; false when it never does.
bool settleWithDisplays(std::size_t count) {
  for (int i = 0; i < 120 && allDisplays().size() != count; ++i) sim::virtualClock().advance(1.0);
  sim::virtualClock().advance(5.0);
  return app && allDisplays().size() == count;
}

void BM_ReconfigurationPass(benchmark::State& state) {
  const int monitors = static_cast<int>(state.range(0));
  const bool full = state.range(1) != 0;
  auto description = generatedMachine(monitors);
  if (!description) {
    state.SkipWithError(description.error().c_str());
    return;
  }
  if (!bootFresh(*description)) {
    state.SkipWithError("the generated machine does not boot");
    return;
  }
  const double heapBefore = heapInUse();
  launchApplication();
  sim::virtualClock().advance(0);
  // The first pass, one second after launching: every display is new to it.
  auto mark = sim::logMark();
  const auto firstStart = std::chrono::steady_clock::now();
  sim::virtualClock().advance(1.0);
  const double firstPass = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstStart).count();
  const bool firstFinished = logged(mark, "finished");
  const std::size_t displays = static_cast<std::size_t>(monitors);
  if (!firstFinished || !settleWithDisplays(displays)) {
    state.SkipWithError("the first pass did not find every display");
    return;
  }
  const double appHeap = heapInUse() - heapBefore;
  std::size_t passes = 0;
  for (auto _ : state) {
    mark = sim::logMark();
    app->configureWithToken(0, AppDelegate::ForcePass::yes, full ? AppDelegate::FullPass::yes : AppDelegate::FullPass::no);
    sim::virtualClock().advance(0);
    state.PauseTiming();
    if (logged(mark, "Configure with token 0 finished")) ++passes;
    // A full pass finds every display again; its monitors' readings follow on the clock.
    if (full && !settleWithDisplays(displays)) break;
    state.ResumeTiming();
  }
  if (passes != static_cast<std::size_t>(state.iterations()) || allDisplays().size() != displays) {
    state.SkipWithError("a pass did not finish or lost a display");
    return;
  }
  if (appHeap <= 0) {
    state.SkipWithError("the app holds no heap after its first pass");
    return;
  }
  state.counters["displays"] = static_cast<double>(displays);
  state.counters["firstPassMs"] = firstPass * 1000.0;
  // Seconds per display and pass.
  state.counters["perDisplay"] =
      benchmark::Counter(static_cast<double>(displays), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
  state.counters["appHeapMB"] = appHeap / (1024.0 * 1024.0);
  terminateApplication();
  sim::virtualClock().advance(0);
}
BENCHMARK(BM_ReconfigurationPass)
    ->ArgNames({"displays", "full"})
    ->ArgsProduct({{1, 2, 4, 8, 16, 32}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
