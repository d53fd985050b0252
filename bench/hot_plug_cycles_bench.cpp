// Unplugging the 24" monitor of the default machine and plugging it in again,
// cycle after cycle, with what the app does to the registry at each: it holds
// the display's framebuffer service while the display is attached (and lets
// it go only after the display came back), and walks the framebuffers and
// the I2C interfaces to find the display's service again. A display that
// left leaves nothing behind once nobody holds its services, so a cycle
// costs the same at the 4,000th as at the first (4,000 cycles at most five
// times the time of 1,000) and the heap stays flat (within 4 MB).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/graphics/displays.h"
#include "platform/iokit/registry.h"
#include "platform/sim/executor.h"
#include "platform/sim/registry.h"
#include "support/app_bench.h"

using namespace platform;

namespace {

constexpr std::uint32_t kDisplay = 3;  // the 24" monitor

// What the app does after a plug: every framebuffer's info dictionary and
// every I2C interface's properties are read; the framebuffer of the display
// (the one whose serial number is the display's) comes back with a reference.
IOService findFramebuffer() {
  IOService found = kIONullObject;
  IOIterator it = kIONullObject;
  if (ioServiceGetMatchingServices(serviceMatching("IOFramebuffer"), it) == IOReturn::success) {
    const auto serial = static_cast<long long>(displaySerialNumber(kDisplay));
    while (IOService fb = ioIteratorNext(it)) {
      const auto info = ioDisplayCreateInfoDictionary(fb, kDisplayOnlyPreferredName);
      const bool ours = info && info->count("DisplaySerialNumber") &&
                        info->at("DisplaySerialNumber").numberAsInteger() == serial;
      if (ours && found == kIONullObject)
        found = fb;
      else
        ioObjectRelease(fb);
    }
    ioObjectRelease(it);
  }
  if (ioServiceGetMatchingServices(serviceNameMatching("IOFramebufferI2CInterface"), it) == IOReturn::success) {
    while (IOService interface = ioIteratorNext(it)) {
      benchmark::DoNotOptimize(ioRegistryEntryProperties(interface));
      ioObjectRelease(interface);
    }
    ioObjectRelease(it);
  }
  return found;
}

void BM_UnplugAndPlugAgain(benchmark::State& state) {
  const auto cycles = static_cast<std::size_t>(state.range(0));
  const auto machine = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  if (!machine) {
    state.SkipWithError(machine.error().c_str());
    return;
  }
  double heapGrowth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!orvane_bench::bootFresh(*machine, orvane_bench::freshHome("orvane-bench-hot-plug-home"))) {
      state.SkipWithError("the default machine does not boot");
      return;
    }
    IOService held = findFramebuffer();
    const double heapBefore = orvane_bench::heapInUse();
    std::size_t found = 0;
    state.ResumeTiming();
    std::string error;  // why a cycle could not unplug or plug the display
    for (std::size_t cycle = 0; cycle < cycles; ++cycle) {
      // Unplugged while the app still holds its service; let go once the display is back.
      auto cycled = sim::unplugDisplay(kDisplay);
      if (cycled) cycled = sim::plugDisplayAgain(machine->displays[kDisplay - 1]);
      if (!cycled) {
        error = cycled.error();
        break;
      }
      sim::virtualClock().runUntilIdle();
      ioObjectRelease(held);
      held = findFramebuffer();
      if (held != kIONullObject && sim::registryServicesOf(kDisplay) &&
          held == sim::registryServicesOf(kDisplay)->framebuffer)
        ++found;
    }
    state.PauseTiming();
    heapGrowth = orvane_bench::heapInUse() - heapBefore;
    ioObjectRelease(held);
    if (found != cycles) {
      state.SkipWithError(("the display came back with its own framebuffer in " + std::to_string(found) + " of " +
                           std::to_string(cycles) + " cycles" + (error.empty() ? "" : ": " + error))
                              .c_str());
      return;
    }
    if (sim::registryHeldReferences() != 0) {
      state.SkipWithError("a registry object is still held after the last cycle");
      return;
    }
    state.ResumeTiming();
  }
  state.counters["cycles"] = static_cast<double>(cycles);
  state.counters["perCycle"] = benchmark::Counter(static_cast<double>(cycles),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  state.counters["heapGrowthMB"] = heapGrowth / (1024.0 * 1024.0);
}
BENCHMARK(BM_UnplugAndPlugAgain)
    ->ArgName("cycles")
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
