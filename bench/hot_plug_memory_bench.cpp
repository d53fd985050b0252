// The console on the default machine (virtual clock), with the 24" monitor
// unplugged and plugged in again cycle after cycle, the app running its
// reconfiguration pass after each (which makes its media-key tap anew and
// posts to the distributed centre). What a cycle leaves behind must not add
// up: from the 1,000th to the 4,000th cycle the heap the process holds grows
// by less than 4 MB, and what the simulated Mac keeps for inspection (the
// event taps and the distributed posts it shows) does not grow at all. A
// shorter run (150 to 450 cycles), for the test command, holds the second:
// its heap is reported, not bounded, since the log (which keeps the newest
// 200,000 messages, some 260 a cycle here) is still filling then.
//
// It reports the growth of the heap, and what the simulated Mac shows for
// inspection at the end; it fails when a cycle did
// not bring the monitor back, the app did not post at each cycle (its pass
// did not run), the heap grew beyond the bound or what is kept grew.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/log.h"
#include "platform/sim/services.h"
#include "support/app_bench.h"
#include "support/console_bench.h"

namespace {

constexpr double kBoundBytes = 4.0 * 1024 * 1024;
constexpr double kMB = 1024.0 * 1024.0;

// One unplug and plug of the 24" monitor, each followed by the app's pass;
// false when the monitor did not come back.
bool cycle(orvane_bench::BenchConsole& bench) {
  auto& console = bench.console;
  console.execute("unplug 3");
  console.execute("wait 1.1");
  console.execute("plug helmar24");
  console.execute("wait 1.1");
  bench.out.str({});
  return platform::sim::displayState(3).has_value();
}

// What the simulated Mac keeps for inspection that the cycles add to.
struct Kept {
  std::size_t taps = 0, posts = 0;
  static Kept now() { return {platform::sim::eventTaps().size(), platform::sim::distributedPosts().size()}; }
};

void BM_HotPlugMemory(benchmark::State& state) {
  const auto first = static_cast<std::size_t>(state.range(0)), last = static_cast<std::size_t>(state.range(1));
  const bool heapBounded = state.range(2) != 0;
  orvane_bench::BenchConsole bench("orvane-bench-hot-plug-memory-home");
  if (const auto booted = bench.boot(); !booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  double heapGrowth = 0;
  std::size_t done = 0;
  Kept atFirst, atLast;
  for (auto _ : state) {
    done = 0;
    while (done < first && cycle(bench)) ++done;
    const double heap = orvane_bench::heapInUse();
    atFirst = Kept::now();
    while (done >= first && done < last && cycle(bench)) ++done;
    heapGrowth = orvane_bench::heapInUse() - heap;
    atLast = Kept::now();
  }
  const auto posted = platform::sim::distributedPostCount();
  const auto logMessages = platform::sim::logSince(0).size();
  bench.end();

  const std::string span = " from cycle " + std::to_string(first) + " to " + std::to_string(last);
  if (done != last) {
    state.SkipWithError(
        ("the monitor came back in " + std::to_string(done) + " of " + std::to_string(last) + " cycles").c_str());
    return;
  }
  if (posted < last) {
    state.SkipWithError("the app did not post at every cycle: its pass did not run");
    return;
  }
  state.counters["heapGrowthMB"] = heapGrowth / kMB;
  state.counters["tapsShown"] = static_cast<double>(atLast.taps);
  state.counters["postsShown"] = static_cast<double>(atLast.posts);
  state.counters["logMessages"] = static_cast<double>(logMessages);
  if (heapBounded && heapGrowth > kBoundBytes)
    state.SkipWithError(
        ("the heap grew by " + std::to_string(heapGrowth / kMB) + " MB" + span + ", beyond 4 MB").c_str());
  else if (atLast.taps > atFirst.taps || atLast.posts > atFirst.posts)
    state.SkipWithError(("what is kept for inspection grew" + span + ": event taps " + std::to_string(atFirst.taps) +
                         " to " + std::to_string(atLast.taps) + ", distributed posts " + std::to_string(atFirst.posts) +
                         " to " + std::to_string(atLast.posts))
                            .c_str());
}

}  // namespace

BENCHMARK(BM_HotPlugMemory)
    ->ArgNames({"first", "last", "heapBounded"})
    ->Args({1000, 4000, 1})
    ->Args({150, 450, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
