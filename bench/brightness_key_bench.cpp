// A held brightness-down media key (fine steps, with Shift and Option) on the
// default machine, end to end on real threads: the key's events go through the
// event tap's thread to the main queue, the keyboard steps the 27" monitor's combined brightness, its DDC
// controller coalesces the writes on the global DDC queue, and the simulated
// monitor takes them on its bus. Two seconds of the system's key repeat, at the
// default write delay (10 ms) and with a slow monitor's 50 ms.
//
// It reports the steps the key took, the Set VCP transactions on the wire, the
// distinct values sent and the time from the last step to the last write, and
// the same figures had every write request been sent unmerged (computed from
// the requests: each after the one before, two cycles each), the 99th
// percentile of the main thread's time for one key event over every event of
// the hold, the session's first press among them (with fewer than a hundred
// events it is the slowest one), that first press's own time, and the
// settings files written meanwhile (the store saves behind: far fewer than
// the steps).
// It fails when the wire ends on another value than the last one requested.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "app/app_delegate.h"
#include "app/application.h"
#include "base/prefs.h"
#include "controls/combined.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "counting_ddc.h"
#include "support/app_bench.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/screens.h"
#include "platform/input/events.h"
#include "platform/sim/defaults.h"
#include "platform/sim/executor.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/reset.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/sim/temporary_folder.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

constexpr std::uint32_t kMonitor = 2;   // the 27" monitor of the default machine
constexpr double kLaunchSeconds = 2.5;  // through the first pass
constexpr double kHoldSeconds = 2.0;
constexpr double kTailSeconds = 2.0;  // smoothing and a slow bus settle well within this
constexpr int kCycles = 2;            // the default write cycles
constexpr double kSendDelaySeconds = 0.005;

double now() { return platform::secondsSinceReferenceDate(); }

// The keyboard with the main thread's time for each media key it is handed.
class TimingKeyboard : public Keyboard {
 public:
  std::vector<double> handlingSeconds;
  void handleMediaKey(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifiers) override {
    const auto start = std::chrono::steady_clock::now();
    Keyboard::handleMediaKey(key, event, modifiers);
    handlingSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
};

// The monitor's controller with the brightness writes it is asked for.
// ORVANE_BENCH_DROP_LATE_WRITES makes it pass on only the requests made before
// `dropAfter`, so a check can see the benchmark fail when the wire ends on
// another value than the last one requested.
class CountingDDC : public DDC {
 public:
  struct Request {
    double time;
    std::uint16_t raw;
  };
  std::mutex mutex;
  std::vector<Request> requests;
  double dropAfter = std::numeric_limits<double>::infinity();
  void queueWrite(Control control, std::uint16_t raw) override {
    if (control == Control::hardwareBrightness) {
      std::lock_guard lock(mutex);
      requests.push_back({now(), raw});
      if (now() > dropAfter) return;
    }
    DDC::queueWrite(control, raw);
  }
};

std::filesystem::path benchHomePath() {
  return platform::sim::processFolder("orvane-bench-brightness-key");
}

// Puts the counting controller in the place of the monitor's own, and the
// timing keyboard in the place of the app's, with its own tap.
std::pair<std::shared_ptr<TimingKeyboard>, std::shared_ptr<CountingDDC>> instrument(std::int64_t writeSleepMs) {
  auto display = displayWithID(kMonitor);
  auto combined = display ? combinedController(*display) : nullptr;
  if (!combined || !app) return {};
  auto counting = bench::replaceDDCController<CountingDDC>(*display, writeSleepMs);
  if (!counting) return {};
  combined->updateSubControllers();

  auto keyboard = std::make_shared<TimingKeyboard>();
  if (app->keyboard->presslane) app->keyboard->presslane->stop();
  app->keyboard = keyboard;
  keyboard->setupMediaKeys();
  for (auto& s : platform::screens())
    if (s.displayID == kMonitor)
      sim::setMouseLocation({s.frame.origin.x + s.frame.size.width / 2, s.frame.origin.y + s.frame.size.height / 2});
  return {keyboard, counting};
}

struct Figures {
  double steps = 0, transactions = 0, distinct = 0, lag = 0;
  double requests = 0, unmergedTransactions = 0, unmergedDistinct = 0, unmergedLag = 0;
  double p99HandlingMs = 0, firstHandlingMs = 0;
  double settingsWrites = 0;
  int lastOnWire = -1, lastRequested = -1;
};

void BM_HeldBrightnessKeyEndToEnd(benchmark::State& state) {
  Figures f;
  std::string failure;
  for (auto _ : state) {
    state.PauseTiming();
    if (const auto booted = orvane_bench::bootDefaultMachine(benchHomePath(), orvane_bench::Threads::real); !booted) {
      failure = "the default machine did not boot: " + booted.error();
      break;
    }
    state.ResumeTiming();

    std::shared_ptr<TimingKeyboard> keyboard;
    std::shared_ptr<CountingDDC> ddc;
    std::size_t bezelMark = 0;
    std::uint64_t writesMark = 0;
    platform::mainQueue().async([] { launchApplication(); });
    platform::mainQueue().asyncAfter(kLaunchSeconds, [&] {
      std::tie(keyboard, ddc) = instrument(state.range(0));
      if (!keyboard) return platform::stopMainLoop();
      waitForDDCQueueToDrain(10.0);
      sim::clearI2CTrace();
      bezelMark = sim::osdShows().size();
      sim::flushUserDefaults();
      writesMark = sim::settingsFileWrites();
      if (std::getenv("ORVANE_BENCH_DROP_LATE_WRITES")) ddc->dropAfter = now() + kHoldSeconds / 2;
      // Shift and Option make fine steps: two seconds stay within the monitor's range.
      sim::holdMediaKey(*sim::mediaKeyTypeForName("brightnessDown"), kHoldSeconds,
                        platform::ModifierFlag::shift | platform::ModifierFlag::option);
      platform::mainQueue().asyncAfter(kHoldSeconds + kTailSeconds, [] { platform::stopMainLoop(); });
    });
    platform::runMainLoop();
    waitForDDCQueueToDrain(60.0);
    // What the key stored is saved before the count is taken (as the app's end would).
    sim::flushUserDefaults();

    state.PauseTiming();
    if (!keyboard) {
      failure = "the 27\" monitor has no combined DDC brightness to step";
      break;
    }
    std::vector<double> stepTimes;
    for (std::size_t i = bezelMark; i < sim::osdShows().size(); ++i)
      if (sim::osdShows()[i].displayID == kMonitor) stepTimes.push_back(sim::osdShows()[i].time);
    std::vector<std::pair<double, int>> writes;
    for (const auto& e : sim::i2cTraceOf(kMonitor))
      if (e.sent.size() == 7 && e.sent[0] == 0x51 && e.sent[1] == 0x84 && e.sent[2] == 0x03 && e.sent[3] == 0x10)
        writes.emplace_back(e.time, e.sent[4] << 8 | e.sent[5]);
    const double lastStep = stepTimes.empty() ? 0 : stepTimes.back();
    f.steps = static_cast<double>(stepTimes.size());
    f.transactions = static_cast<double>(writes.size());
    std::set<int> distinct;
    for (auto& w : writes) distinct.insert(w.second);
    f.distinct = static_cast<double>(distinct.size());
    f.lag = writes.empty() ? 0 : writes.back().first - lastStep;
    f.lastOnWire = writes.empty() ? -1 : writes.back().second;
    f.settingsWrites = static_cast<double>(sim::settingsFileWrites() - writesMark);

    // Every request sent in turn, two cycles each, none merged.
    const double perTransaction = static_cast<double>(state.range(0)) / 1000.0 + kSendDelaySeconds;
    std::lock_guard lock(ddc->mutex);
    f.requests = static_cast<double>(ddc->requests.size());
    f.unmergedTransactions = f.requests * kCycles;
    std::set<int> requested;
    double busFree = 0;
    for (auto& r : ddc->requests) {
      requested.insert(r.raw);
      busFree = std::max(busFree, r.time) + kCycles * perTransaction;
    }
    f.unmergedDistinct = static_cast<double>(requested.size());
    f.unmergedLag = ddc->requests.empty() ? 0 : busFree - lastStep;
    f.lastRequested = ddc->requests.empty() ? -1 : ddc->requests.back().raw;

    auto handling = keyboard->handlingSeconds;
    f.firstHandlingMs = handling.empty() ? 0 : 1000.0 * handling.front();
    std::sort(handling.begin(), handling.end());
    f.p99HandlingMs =
        handling.empty() ? 0 : 1000.0 * handling[std::min(handling.size() - 1, handling.size() * 99 / 100)];
    state.ResumeTiming();
    if (f.steps == 0 || f.transactions == 0) break;
  }
  sim::useVirtualClock();
  std::error_code ignored;
  std::filesystem::remove_all(benchHomePath(), ignored);
  if (!failure.empty()) return state.SkipWithError(failure.c_str());
  if (f.steps == 0) return state.SkipWithError("the held key took no step");
  if (f.transactions == 0) return state.SkipWithError("nothing reached the wire");
  if (f.lastOnWire != f.lastRequested) {
    const std::string why = "the last value on the wire (" + std::to_string(f.lastOnWire) +
                            ") is not the last value requested (" + std::to_string(f.lastRequested) + ")";
    return state.SkipWithError(why.c_str());
  }
  if (f.settingsWrites == 0) return state.SkipWithError("the held key saved no setting");
  if (f.settingsWrites >= f.steps) return state.SkipWithError("the settings file was written on every step");
  state.counters["steps"] = f.steps;
  state.counters["set_vcp_transactions"] = f.transactions;
  state.counters["distinct_values"] = f.distinct;
  state.counters["last_step_to_last_write_s"] = f.lag;
  state.counters["write_requests"] = f.requests;
  state.counters["unmerged_transactions"] = f.unmergedTransactions;
  state.counters["unmerged_distinct_values"] = f.unmergedDistinct;
  state.counters["unmerged_last_step_to_last_write_s"] = f.unmergedLag;
  state.counters["main_thread_key_event_p99_ms"] = f.p99HandlingMs;
  state.counters["main_thread_first_key_event_ms"] = f.firstHandlingMs;
  state.counters["settings_file_writes"] = f.settingsWrites;
  state.counters["last_value_on_the_wire"] = f.lastOnWire;
}
BENCHMARK(BM_HeldBrightnessKeyEndToEnd)
    ->ArgName("write_sleep_ms")
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
