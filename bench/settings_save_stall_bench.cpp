// The main thread while the settings store saves a large domain: the default
// machine on real threads, the app running, and the settings of 1,000 virtual
// displays in its domain (19 keys each, about 19,000 keys). A thread of its
// own changes a setting and waits for the save, over and over, so that saves
// of the whole domain run back to back on the store's writer. Meanwhile the
// main thread reads and writes settings of those displays every millisecond,
// and a brightness key is held on the 27" monitor (fine steps, with the
// system's key repeat; down and up by turns), each of whose events stores
// the monitor's brightness.
//
// It reports the 99th percentile and the worst of the main thread's time for
// one store call and for one key event, how many of each were timed, and the
// settings files written meanwhile. It fails when no save ran, no call or key
// event was timed, or a value the main thread wrote did not reach the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_delegate.h"
#include "app/application.h"
#include "base/prefs.h"
#include "keyboard/keyboard.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/screens.h"
#include "platform/input/events.h"
#include "platform/sim/defaults.h"
#include "platform/sim/executor.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/system.h"
#include "platform/sim/temporary_folder.h"
#include "support/app_bench.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

constexpr int kDummies = 1000;
constexpr std::uint32_t kMonitor = 2;   // the 27" monitor of the default machine
constexpr double kLaunchSeconds = 2.5;  // through the first pass
// Over a hundred key events, so that the 99th percentile is not the worst one.
constexpr double kHoldSeconds = 12.0;
constexpr int kHolds = 4;
constexpr double kCallEverySeconds = 0.001;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The settings one virtual display keeps, under its own key suffix.
void storeDummySettings(platform::UserDefaults& store, std::uint32_t serial) {
  using platform::Value;
  auto key = [serial](PrefKey k) { return dummyPrefsKey(k, serial); };
  for (PrefKey k : {PrefKey::aspectWidth, PrefKey::aspectHeight, PrefKey::multiplierStep})
    store.set(key(k), Value(16 + serial % 7));
  for (PrefKey k : {PrefKey::isConnected, PrefKey::isAspectFlipped, PrefKey::wasEverConnected,
                    PrefKey::wasLastConnectAspectFlipped, PrefKey::allowMultipleAssociatedDisplays,
                    PrefKey::isDisableEnforceAssociatedConnect, PrefKey::isFollowAssociatedOrientation,
                    PrefKey::isEnforceAssociatedMirror, PrefKey::isActivateFullScreenStream})
    store.set(key(k), Value(serial % 2 == 0));
  for (PrefKey k : {PrefKey::customName, PrefKey::associatedDisplayPrefsId, PrefKey::associatedDisplayName,
                    PrefKey::customDisplayedName, PrefKey::customDisplayedImage})
    store.set(key(k), Value(describe(k) + " of virtual display " + std::to_string(serial)));
  store.set(key(PrefKey::virtualDisplayUUID), Value("6F1D2C3B-0000-4000-8000-" + std::to_string(100000000000 + serial)));
  store.set(key(PrefKey::associatedDisplays),
            Value(platform::Dictionary{{"@1:Quillet.Display:" + std::to_string(serial) + "-", Value(true)}}));
}

// The keyboard with the main thread's time for each media key it is handed.
class TimingKeyboard : public Keyboard {
 public:
  std::vector<double> handlingSeconds;
  void handleMediaKey(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifiers) override {
    const auto start = Clock::now();
    Keyboard::handleMediaKey(key, event, modifiers);
    handlingSeconds.push_back(secondsSince(start));
  }
};

std::filesystem::path benchHomePath() {
  return platform::sim::processFolder("orvane-bench-settings-save");
}

struct Percentiles {
  double p99Ms = 0, worstMs = 0;
};

Percentiles percentiles(std::vector<double> seconds) {
  if (seconds.empty()) return {};
  std::sort(seconds.begin(), seconds.end());
  return {1000.0 * seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)], 1000.0 * seconds.back()};
}

// Reads and writes settings of the virtual displays every millisecond until
// `until`, timing each call; the last value written goes to `lastWritten`.
void timeStoreCalls(Clock::time_point until, std::vector<double>& callSeconds, std::int64_t& lastWritten, int step) {
  if (Clock::now() >= until) return;
  auto& store = platform::UserDefaults::standard();
  const auto serial = static_cast<std::uint32_t>(1 + step % kDummies);
  auto timed = [&](auto&& call) {
    const auto start = Clock::now();
    call();
    callSeconds.push_back(secondsSince(start));
  };
  timed([&] { benchmark::DoNotOptimize(store.integerForKey(dummyPrefsKey(PrefKey::aspectWidth, serial))); });
  timed([&] { benchmark::DoNotOptimize(store.boolForKey(dummyPrefsKey(PrefKey::isConnected, serial))); });
  timed([&] { benchmark::DoNotOptimize(store.stringForKey(dummyPrefsKey(PrefKey::customName, serial))); });
  lastWritten = 1000000 + step;
  timed([&] { store.set(dummyPrefsKey(PrefKey::multiplierStep, 1), platform::Value(lastWritten)); });
  platform::mainQueue().asyncAfter(kCallEverySeconds, [&callSeconds, &lastWritten, until, step] {
    timeStoreCalls(until, callSeconds, lastWritten, step + 1);
  });
}

void BM_MainThreadWhileALargeDomainSaves(benchmark::State& state) {
  std::string failure;
  Percentiles calls, keys;
  double callCount = 0, keyCount = 0, saves = 0;
  for (auto _ : state) {
    if (const auto booted = orvane_bench::bootDefaultMachine(benchHomePath(), orvane_bench::Threads::real); !booted) {
      failure = "the default machine did not boot: " + booted.error();
      break;
    }
    auto& store = platform::UserDefaults::standard();
    for (int serial = 1; serial <= kDummies; ++serial) storeDummySettings(store, static_cast<std::uint32_t>(serial));
    store.synchronize();

    std::shared_ptr<TimingKeyboard> keyboard;
    std::vector<double> callSeconds;
    std::int64_t lastWritten = 0;
    std::atomic<bool> saving{false}, stop{false};
    std::uint64_t writesMark = 0;
    std::thread saver;
    platform::mainQueue().async([] { launchApplication(); });
    platform::mainQueue().asyncAfter(kLaunchSeconds, [&] {
      keyboard = std::make_shared<TimingKeyboard>();
      if (app->keyboard->presslane) app->keyboard->presslane->stop();
      app->keyboard = keyboard;
      keyboard->setupMediaKeys();
      for (auto& s : platform::screens())
        if (s.displayID == kMonitor)
          sim::setMouseLocation(
              {s.frame.origin.x + s.frame.size.width / 2, s.frame.origin.y + s.frame.size.height / 2});
      writesMark = sim::settingsFileWrites();
      // Saves of the whole domain, back to back, on the store's writer.
      saver = std::thread([&] {
        std::int64_t tick = 0;
        while (!stop) {
          store.set("saveTick", platform::Value(++tick));
          store.synchronize();
          saving = true;
        }
      });
      while (!saving) std::this_thread::yield();
      const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kHoldSeconds));
      timeStoreCalls(until, callSeconds, lastWritten, 0);
      // Down and up by turns, so that every step changes the brightness.
      for (int hold = 0; hold < kHolds; ++hold)
        platform::mainQueue().asyncAfter(hold * kHoldSeconds / kHolds, [hold] {
          sim::holdMediaKey(*sim::mediaKeyTypeForName(hold % 2 ? "brightnessUp" : "brightnessDown"),
                            kHoldSeconds / kHolds - 0.1, platform::ModifierFlag::shift | platform::ModifierFlag::option);
        });
      platform::mainQueue().asyncAfter(kHoldSeconds + 0.5, [] { platform::stopMainLoop(); });
    });
    platform::runMainLoop();
    stop = true;
    if (saver.joinable()) saver.join();
    sim::flushUserDefaults();

    state.PauseTiming();
    saves = static_cast<double>(sim::settingsFileWrites() - writesMark);
    if (!keyboard) {
      failure = "the app did not launch";
      break;
    }
    calls = percentiles(callSeconds);
    keys = percentiles(keyboard->handlingSeconds);
    callCount = static_cast<double>(callSeconds.size());
    keyCount = static_cast<double>(keyboard->handlingSeconds.size());
    store.reload();
    if (store.integerForKey(dummyPrefsKey(PrefKey::multiplierStep, 1)) != lastWritten)
      failure = "the last value the main thread wrote was not saved";
    if (store.keys().size() < static_cast<std::size_t>(kDummies) * 19)
      failure = "the domain did not keep the 1,000 virtual displays' settings";
    state.ResumeTiming();
  }
  tearDownApplication();
  sim::useVirtualClock();
  std::error_code ignored;
  std::filesystem::remove_all(benchHomePath(), ignored);
  if (!failure.empty()) return state.SkipWithError(failure.c_str());
  if (saves == 0) return state.SkipWithError("no save ran meanwhile");
  if (callCount == 0) return state.SkipWithError("no store call was timed");
  if (keyCount == 0) return state.SkipWithError("the held key sent no event");
  state.counters["settings_file_writes"] = saves;
  state.counters["store_calls"] = callCount;
  state.counters["store_call_p99_ms"] = calls.p99Ms;
  state.counters["store_call_worst_ms"] = calls.worstMs;
  state.counters["key_events"] = keyCount;
  state.counters["key_event_p99_ms"] = keys.p99Ms;
  state.counters["key_event_worst_ms"] = keys.worstMs;
}
BENCHMARK(BM_MainThreadWhileALargeDomainSaves)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
