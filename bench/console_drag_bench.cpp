// A run of `slide` lines of one slider on the default machine (virtual clock),
// and on that machine grown to 32 displays: one quick drag of the 27-inch
// monitor's contrast, settled once by the command after it (`monitor 2`).
// A slide reads only its own display, so the drag costs about the same with
// 32 displays. Its cost grows in proportion to the number
// of lines: the time per slide (items per second) of a drag of 20,000 lines
// stays within a small factor of a short drag's (its queued work no longer
// fits the caches), where a settle that looked through all the queued work
// for each of the drag's writes would make it hundreds of times larger.
//
// It reports the slides of a drag and the contrast writes the wire carried per
// drag, and fails when the wire carried none or did not end on the drag's
// last value.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/sim/monitor.h"
#include "support/console_bench.h"

namespace {

constexpr std::uint32_t kMonitor = 2;
constexpr std::uint8_t kContrast = 0x12;

void BM_SlideRun(benchmark::State& state) {
  const int slides = static_cast<int>(state.range(0));
  const int displays = static_cast<int>(state.range(1));
  orvane_bench::BenchConsole bench("orvane-bench-console-drag-home");
  if (const auto booted = bench.bootWithDisplays(displays); !booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  auto& console = bench.console;
  platform::sim::clearI2CTrace();

  // The knob sweeps 10 % to 39 % and starts over, in steps of one percent
  // (below the snap points around the middle of the bar); each drag starts a
  // step further on, so it ends on another value than the drag before it and
  // the wire has its last value to carry.
  auto percentAt = [](int i) { return 10 + i % 30; };
  int drags = 0;
  for (auto _ : state) {
    for (int i = 0; i < slides; ++i)
      console.execute("slide 2 hardwareContrast 0." + std::to_string(percentAt(drags + i)));
    console.execute("monitor 2");
    bench.out.str({});
    ++drags;
  }
  std::size_t writes = 0;
  for (const auto& entry : platform::sim::i2cTraceOf(kMonitor))
    if (entry.sent.size() > 3 && entry.sent[2] == 0x03 && entry.sent[3] == kContrast) ++writes;
  const auto last = platform::sim::monitorValue(kMonitor, kContrast);
  bench.end();

  if (writes == 0) {
    state.SkipWithError("nothing reached the wire");
    return;
  }
  const int wanted = percentAt(drags - 1 + slides - 1);
  if (!last || *last != wanted) {
    state.SkipWithError(("the wire ended on " + (last ? std::to_string(*last) : std::string("nothing")) +
                         ", not on the last drag's last value " + std::to_string(wanted))
                            .c_str());
    return;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(drags) * slides);
  state.counters["slides"] = slides;
  state.counters["displays"] = displays;
  state.counters["writes_per_drag"] = static_cast<double>(writes) / static_cast<double>(drags);
}

}  // namespace

// A short drag and one of 20,000 lines on the default machine; a short drag with 32 displays.
BENCHMARK(BM_SlideRun)
    ->ArgNames({"slides", "displays"})
    ->Args({100, 4})
    ->Args({20000, 4})
    ->Args({100, 32})
    ->Unit(benchmark::kMillisecond);
