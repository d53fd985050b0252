// The console's `defaults write` of a new key on the default machine
// (virtual clock), with 1,000 and with 19,000 settings in the app's domain.
// The answer reads back the one key written, so a script that adds keys one
// by one costs the same for each whatever the domain holds: the figures for
// 1,000 and 19,000 settings should be about the same.
//
// Each fails when an answer was not the one line that names the key stored
// with its value, or when the store does not hold every key written.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/defaults/user_defaults.h"
#include "support/console_bench.h"

namespace {

// Why the answer `printed` to `defaults write KEY -int VALUE` is not the one
// line that names the key with the value stored; none when it is.
std::optional<std::string> writeAnswerFault(const std::string& printed, const std::string& key, int value) {
  const std::string expected = "stored " + key + " = " + std::to_string(value) + "\n";
  if (printed == expected) return std::nullopt;
  return "`defaults write " + key + "` answered \"" + printed + "\", not \"" + expected + "\"";
}

void BM_DefaultsWriteWithSettings(benchmark::State& state) {
  const int settings = static_cast<int>(state.range(0));
  orvane_bench::BenchConsole bench("orvane-bench-console-defaults-home");
  if (const auto booted = bench.boot(); !booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  auto& store = platform::UserDefaults::standard();
  for (int i = 0; i < settings; ++i) store.set("bench.setting." + std::to_string(i), platform::Value(std::int64_t{i}));
  // The settings are saved, as a domain of that size read at launch would be.
  bench.console.execute("wait 1");
  const auto before = store.keys().size();
  auto& out = bench.out;
  int written = 0;
  std::optional<std::string> fault;
  for (auto _ : state) {
    out.str({});
    const std::string key = "bench.new." + std::to_string(written);
    bench.console.execute("defaults write " + key + " -int " + std::to_string(written));
    if (!fault) fault = writeAnswerFault(out.str(), key, written);
    ++written;
  }
  const auto after = store.keys().size();
  bench.end();

  if (before < static_cast<std::size_t>(settings)) {
    state.SkipWithError(("the settings held only " + std::to_string(before) + " keys").c_str());
    return;
  }
  if (fault) {
    state.SkipWithError(fault->c_str());
    return;
  }
  if (after != before + static_cast<std::size_t>(written)) {
    state.SkipWithError(("the store holds " + std::to_string(after - before) + " new keys after " +
                         std::to_string(written) + " writes")
                            .c_str());
    return;
  }
  state.counters["settings"] = static_cast<double>(before);
  state.counters["written"] = written;
}

}  // namespace

// 1,000 new keys written, to a domain of 1,000 settings and to one of 19,000.
BENCHMARK(BM_DefaultsWriteWithSettings)
    ->ArgName("settings")
    ->Arg(1000)
    ->Arg(19000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);
