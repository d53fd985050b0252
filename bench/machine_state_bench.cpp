// What the machine state costs on a Mac of many displays, each a DDC/CI
// monitor, on a home that keeps its state (machine-state.plist): a hot plug
// (the last monitor unplugged and plugged in again, and the look and the
// save behind it) and a save after one monitor's stored value changed. A
// change costs the machine state what changed, not every set of displays
// and every memory it keeps; the file is still written whole, once a save.
//
// Each cycle runs in a function of its own (plugCycle, saveCycle), so that
// its instructions can be counted alone, for instance with
//   valgrind --tool=callgrind --toggle-collect='*plugCycle*'
//     bench_machine_state_bench --benchmark_filter=HotPlug/displays:32
// and callgrind_annotate --inclusive=yes (the total over the calls of
// plugCycle). A run fails when the monitor did not come back with its value
// or the file does not hold what was saved.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/core/detail/plist_io.h"
#include "platform/graphics/displays.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "support/app_bench.h"
#include "support/many_monitors.h"

namespace sim = platform::sim;

namespace {

constexpr char kHome[] = "orvane-bench-machine-state-home";

// A fresh Mac of `state.range(0)` monitors on a home that keeps its state,
// booted and its boot saved; none, the benchmark failed, when it does not boot.
std::optional<platform::machine::MachineDescription> bootKeeping(benchmark::State& state) {
  auto machine = orvane_bench::manyMonitors(static_cast<int>(state.range(0)));
  orvane::tearDownApplication();
  sim::freshMachine({orvane_bench::freshHome(kHome), true, false, sim::KeptState::restore});
  if (const auto booted = sim::bootMachine(machine); !booted) {
    state.SkipWithError(("the machine does not boot: " + booted.error()).c_str());
    return std::nullopt;
  }
  sim::virtualClock().advance(1.0);
  return machine;
}

// The value of `code` the machine-state file keeps for the monitor at `displayID`.
std::optional<std::int64_t> keptValue(std::uint32_t displayID, std::uint8_t code) {
  const auto file = platform::core_detail::plistio::readDictionary(
      (sim::processFolder(kHome) / sim::kMachineStateFile).string());
  const platform::Array* monitors = file && file->contains("Monitors") ? file->at("Monitors").asArray() : nullptr;
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(code));
  for (std::size_t i = 0; monitors && i < monitors->size(); ++i) {
    const platform::Dictionary* m = (*monitors)[i].asDictionary();
    const platform::Dictionary* values =
        m && m->contains("Values") && m->contains("DisplayID") &&
                m->at("DisplayID").asInteger() == std::int64_t{displayID}
            ? m->at("Values").asDictionary()
            : nullptr;
    if (values && values->contains(name)) return values->at(name).asInteger();
  }
  return std::nullopt;
}

// One hot plug: the monitor unplugged and plugged in again, and what falls due after (the look and the save).
[[gnu::noinline]] bool plugCycle(const platform::machine::DisplayDescription& display) {
  if (!sim::unplugDisplay(display.displayID) || !sim::plugDisplayAgain(display)) return false;
  sim::virtualClock().advance(1.0);
  return true;
}

// One save: a monitor's stored value changed, then saved.
[[gnu::noinline]] bool saveCycle(std::uint32_t displayID, std::uint16_t value) {
  if (!sim::setMonitorValue(displayID, 0x10, value)) return false;
  sim::saveMachineState();
  return true;
}

void BM_HotPlug(benchmark::State& state) {
  const auto machine = bootKeeping(state);
  if (!machine) return;
  // The last monitor, with a value of its own to keep across the plug.
  const auto& display = machine->displays.back();
  if (!sim::setMonitorValue(display.displayID, 0x12, 7)) {
    state.SkipWithError("the monitor takes no value");
    return;
  }
  sim::virtualClock().advance(1.0);
  for (auto _ : state)
    if (!plugCycle(display)) {
      state.SkipWithError("the monitor could not be unplugged and plugged in again");
      return;
    }
  if (sim::monitorValue(display.displayID, 0x12) != 7 || keptValue(display.displayID, 0x12) != 7 ||
      platform::onlineDisplayList(64).displays.size() != machine->displays.size())
    state.SkipWithError("the monitor came back without its value, or the file does not keep it");
}
BENCHMARK(BM_HotPlug)->ArgName("displays")->Arg(4)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_Save(benchmark::State& state) {
  const auto machine = bootKeeping(state);
  if (!machine) return;
  const std::uint32_t displayID = machine->displays.front().displayID;
  std::uint16_t value = 0;
  for (auto _ : state) {
    value = static_cast<std::uint16_t>(value % 90 + 1);
    if (!saveCycle(displayID, value)) {
      state.SkipWithError("the monitor takes no value");
      return;
    }
  }
  if (value == 0 || keptValue(displayID, 0x10) != value) state.SkipWithError("the file does not hold the value saved");
}
BENCHMARK(BM_Save)->ArgName("displays")->Arg(4)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
