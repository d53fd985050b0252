// The settings store: a write as its caller pays for it (the store changes at
// once; the file is saved behind), the save and the load of a 1,000-key
// domain, and typed reads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

using namespace platform;

namespace {

std::filesystem::path benchHome() {
  auto p = platform::sim::processFolder("orvane-bench-user-defaults-home");
  std::filesystem::create_directories(p);
  return p;
}

// The app's domain on a fresh machine, with `keys` keys of every kind, saved.
UserDefaults& filledDomain(int keys = 1000) {
  sim::freshMachine({benchHome()});
  auto& d = UserDefaults::standard();
  d.removePersistentDomain();
  for (int i = 0; i < keys; ++i) {
    std::string key = "key" + std::to_string(i);
    switch (i % 4) {
      case 0: d.set(key, Value(i % 2 == 0)); break;
      case 1: d.set(key, Value(i)); break;
      case 2: d.set(key, Value(i / 7.0)); break;
      default: d.set(key, Value("value " + std::to_string(i))); break;
    }
  }
  d.synchronize();
  return d;
}

// A changed value in a 1,000-key domain, as the main thread pays for it.
void BM_SetInDomain1000Keys(benchmark::State& state) {
  auto& d = filledDomain();
  const auto writesBefore = sim::settingsFileWrites();
  std::int64_t n = 1000000;  // never a value filledDomain() stored
  for (auto _ : state) d.set("key1", Value(++n));
  if (sim::settingsFileWrites() != writesBefore) return state.SkipWithError("a write saved the file on the spot");
  d.synchronize();
  d.reload();
  if (d.integerForKey("key1") != n) return state.SkipWithError("the last value written was not saved");
}
BENCHMARK(BM_SetInDomain1000Keys);

// One change, then the save of the whole domain (of 1,000 keys, and of
// 19,000: a Mac that met a thousand displays).
void BM_SaveDomain(benchmark::State& state) {
  auto& d = filledDomain(static_cast<int>(state.range(0)));
  const auto writesBefore = sim::settingsFileWrites();
  std::int64_t n = 1000000;  // never a value filledDomain() stored
  for (auto _ : state) {
    d.set("key1", Value(++n));
    benchmark::DoNotOptimize(d.synchronize());
  }
  if (sim::settingsFileWrites() - writesBefore != static_cast<std::uint64_t>(state.iterations()))
    state.SkipWithError("a save wrote no file");
}
BENCHMARK(BM_SaveDomain)->Arg(1000)->Arg(19000);

void BM_LoadDomain1000Keys(benchmark::State& state) {
  auto& d = filledDomain();
  for (auto _ : state) {
    d.reload();
    benchmark::DoNotOptimize(d.objectExists("key1"));
  }
  if (d.keys().size() != 1000) state.SkipWithError("the load did not give the 1,000 keys");
}
BENCHMARK(BM_LoadDomain1000Keys);

void BM_100kTypedReads(benchmark::State& state) {
  auto& d = filledDomain();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i = 0; i < 100000; ++i) {
      std::string key = "key" + std::to_string(i % 1000);
      sum += d.integerForKey(key) + d.boolForKey(key);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_100kTypedReads)->Unit(benchmark::kMillisecond);

}  // namespace
