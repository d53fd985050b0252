// The console's `key F2` on the default machine (virtual clock) after F2 has
// been held for a while with the system's key repeat. A key command prints
// only the events it made and keeps none behind, so its time should not grow
// with how long keys were held before it: the figures for no hold and a
// long hold should be about the same.
//
// It reports the events the hold made and the events still recorded after
// the measured commands, and fails when a key command printed anything but its
// own key down and key up, or left events recorded behind.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/sim/input.h"
#include "support/console_bench.h"

namespace {

std::size_t lineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

void BM_KeyCommandAfterHeldKey(benchmark::State& state) {
  const int heldSeconds = static_cast<int>(state.range(0));
  orvane_bench::BenchConsole bench("orvane-bench-console-key-home");
  if (const auto booted = bench.boot(); !booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  auto& console = bench.console;
  auto& out = bench.out;
  std::size_t heldEvents = 0;
  if (heldSeconds > 0) {
    out.str({});
    if (!console.execute("hold F2 " + std::to_string(heldSeconds))) {
      state.SkipWithError("the hold was refused");
      return;
    }
    heldEvents = lineCount(out.str());
  }

  std::size_t printed = 0, commands = 0;
  for (auto _ : state) {
    out.str({});
    console.execute("key F2");
    printed += lineCount(out.str());
    ++commands;
  }
  const auto recorded = platform::sim::eventDeliveries().size();
  bench.end();

  if (heldSeconds > 0 && heldEvents < static_cast<std::size_t>(heldSeconds)) {
    state.SkipWithError(("the hold made only " + std::to_string(heldEvents) + " events").c_str());
    return;
  }
  if (printed != 2 * commands) {
    state.SkipWithError(("the key commands printed " + std::to_string(printed) + " lines for " +
                         std::to_string(commands) + " presses, not a key down and a key up each")
                            .c_str());
    return;
  }
  if (recorded != 0) {
    state.SkipWithError(("the key commands left " + std::to_string(recorded) + " events recorded").c_str());
    return;
  }
  state.counters["held_events"] = static_cast<double>(heldEvents);
  state.counters["recorded_after"] = static_cast<double>(recorded);
}

}  // namespace

// No hold, and ten minutes of F2 held (about 7,000 repeats) before the presses.
BENCHMARK(BM_KeyCommandAfterHeldKey)
    ->ArgName("held_seconds")
    ->Arg(0)
    ->Arg(600)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
