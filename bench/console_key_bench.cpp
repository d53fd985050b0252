// The console's `key F2` on the default machine (virtual clock) after F2 has
// been held for a while with the system's key repeat. A key command prints
// only the events it made and keeps none behind, so its time should not grow
// with how long keys were held before it: the figures for no hold and a
// long hold should be about the same.
//
// And a key command on the default machine and on one grown to 32 displays:
// a key that is no shortcut, and a brightness shortcut stepping the 27-inch
// monitor under the pointer. The answer reads only the displays the key
// reaches, so neither should cost much more with 32 displays than with 4.
//
// And `key F2` with 19,000 settings in the app's domain, in a home that saves
// them and in one that cannot (its Library/Preferences a plain file): an
// answer tells a change of the settings by a count the store keeps, so the
// two cost about the same.
//
// Each reports the events a hold made and the events still recorded after
// the measured commands, and fails when a key command printed anything but its
// own key down and key up (and, for a key that is no shortcut, the line that
// says no shortcut is recorded for it), left events recorded behind, or (the
// shortcut) stepped no monitor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/input.h"
#include "platform/sim/monitor.h"
#include "support/console_bench.h"

namespace {

std::size_t lineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// What a key command prints: its key down and key up, and for a key that is
// no shortcut that none is recorded for it.
enum class KeyKind { noShortcut, shortcut };
std::size_t answerLines(KeyKind kind) { return kind == KeyKind::noShortcut ? 3 : 2; }

// Why the answers of `commands` key commands of `kind`, `printed` lines in
// all, with `recorded` events left behind, are not what a key's should be
// (see answerLines), and no event kept; none when they are.
std::optional<std::string> keyAnswersFault(KeyKind kind, std::size_t printed, std::size_t commands,
                                           std::size_t recorded) {
  if (printed != answerLines(kind) * commands)
    return "the key commands printed " + std::to_string(printed) + " lines for " + std::to_string(commands) +
           " presses, not " + std::to_string(answerLines(kind)) + " each";
  if (recorded != 0) return "the key commands left " + std::to_string(recorded) + " events recorded";
  return std::nullopt;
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
    // Less the line that says no shortcut is recorded for F2.
    heldEvents = std::max<std::size_t>(lineCount(out.str()), 1) - 1;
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
  if (const auto fault = keyAnswersFault(KeyKind::noShortcut, printed, commands, recorded)) {
    state.SkipWithError(fault->c_str());
    return;
  }
  state.counters["held_events"] = static_cast<double>(heldEvents);
  state.counters["recorded_after"] = static_cast<double>(recorded);
}

// `key F2` (no shortcut) or `key F1 control` (brightnessDown, recorded for
// it) over the 27-inch monitor, on a machine of `displays` displays.
void BM_KeyCommandOnDisplays(benchmark::State& state) {
  const int displays = static_cast<int>(state.range(0));
  const bool shortcut = state.range(1) != 0;
  orvane_bench::BenchConsole bench("orvane-bench-console-key-displays-home");
  if (const auto booted = bench.bootWithDisplays(displays); !booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  auto& console = bench.console;
  auto& out = bench.out;
  console.execute("mouse 2496 540");
  console.execute("shortcut brightnessDown control+F1");
  const std::string command = shortcut ? "key F1 control" : "key F2";
  platform::sim::clearI2CTrace();
  std::size_t printed = 0, commands = 0;
  for (auto _ : state) {
    out.str({});
    console.execute(command);
    printed += lineCount(out.str());
    ++commands;
  }
  console.execute("wait 1");
  const auto writes = platform::sim::i2cTraceOf(2).size();
  const auto recorded = platform::sim::eventDeliveries().size();
  bench.end();

  if (const auto fault =
          keyAnswersFault(shortcut ? KeyKind::shortcut : KeyKind::noShortcut, printed, commands, recorded)) {
    state.SkipWithError(fault->c_str());
    return;
  }
  if (shortcut && writes == 0) {
    state.SkipWithError("the shortcut stepped no monitor: nothing reached the 27-inch monitor's bus");
    return;
  }
  state.counters["displays"] = displays;
  state.counters["bus_transactions"] = static_cast<double>(writes);
}

// `key F2` with 19,000 settings stored, in a home that saves them (saves:1)
// or cannot (saves:0).
void BM_KeyCommandWithManySettings(benchmark::State& state) {
  constexpr int kSettings = 19000;
  const bool saves = state.range(0) != 0;
  orvane_bench::BenchConsole bench("orvane-bench-console-key-settings-home");
  const auto prepare = [saves](const std::filesystem::path& home) {
    if (saves) return;
    std::filesystem::create_directories(home / "Library");
    std::ofstream(home / "Library" / "Preferences") << "not a folder";
  };
  if (const auto booted = bench.boot(orvane_bench::defaultMachinePath(), prepare); !booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  auto& store = platform::UserDefaults::standard();
  for (int i = 0; i < kSettings; ++i) store.set("bench.setting." + std::to_string(i), platform::Value(std::int64_t{i}));
  // A home that saves writes them now, before the presses.
  bench.console.execute("wait 1");
  const auto held = store.keys().size();
  const bool notSaved = platform::sim::whySettingsAreNotSaved(store).has_value();
  auto& out = bench.out;
  std::size_t printed = 0, commands = 0;
  for (auto _ : state) {
    out.str({});
    bench.console.execute("key F2");
    printed += lineCount(out.str());
    ++commands;
  }
  const auto recorded = platform::sim::eventDeliveries().size();
  bench.end();

  if (held < static_cast<std::size_t>(kSettings)) {
    state.SkipWithError(("the settings held only " + std::to_string(held) + " keys").c_str());
    return;
  }
  if (notSaved == saves) {
    state.SkipWithError(saves ? "the home that saves does not save the settings" : "the home saves the settings");
    return;
  }
  if (const auto fault = keyAnswersFault(KeyKind::noShortcut, printed, commands, recorded)) {
    state.SkipWithError(fault->c_str());
    return;
  }
  state.counters["settings"] = static_cast<double>(held);
}

}  // namespace

// No hold, and ten minutes of F2 held (about 7,000 repeats) before the presses.
BENCHMARK(BM_KeyCommandAfterHeldKey)
    ->ArgName("held_seconds")
    ->Arg(0)
    ->Arg(600)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
// A home that cannot save the settings, and one that saves them.
BENCHMARK(BM_KeyCommandWithManySettings)
    ->ArgName("saves")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
// The default machine's 4 displays and 32; a key that is no shortcut, and a brightness shortcut.
BENCHMARK(BM_KeyCommandOnDisplays)
    ->ArgNames({"displays", "shortcut"})
    ->ArgsProduct({{4, 32}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
