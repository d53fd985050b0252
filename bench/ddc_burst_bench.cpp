// A held brightness key on an external monitor: 64 fine steps over 2 s of key
// repeat, each smoothed and written through the DDC controller's coalescing
// path. The counters give the I2C transactions and the wire time the burst
// used (two cycles, each after the write delay and a 5 ms send delay), against
// sending every write request the key steps and their smoothing make, and how
// long after the last step the monitor had its final value.
//
// It runs on real threads: the key steps and the smoothing on the main loop,
// the writes on the global DDC queue's thread. On the virtual clock one thread
// runs both, so every transport sleep would hold the key repeat back and the
// bus could never fall behind the key, which is what coalescing is for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/application.h"
#include "app/display_registry.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "counting_ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

constexpr std::uint32_t kDesk = 3;  // the fixture machine's monitor on bus 0
constexpr int kSteps = 64;
constexpr double kBurstSeconds = 2.0;
constexpr double kSmoothingTailSeconds = 1.0;  // the seek settles well within this after the last step
constexpr int kCycles = 2;                     // the default write cycles
constexpr double kSendDelaySeconds = 0.005;    // the default send delay before each transaction

// The real controller with a count of the write requests it is handed.
class CountingDDC : public DDC {
 public:
  int requests = 0;
  void queueWrite(Control control, std::uint16_t raw) override {
    ++requests;
    DDC::queueWrite(control, raw);
  }
};

std::filesystem::path fixtureMachine() {
  return std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/data/machines/ddc_machine.json";
}

// One folder per process: benchmarks running side by side must not share a home.
std::filesystem::path benchHomePath() {
  return platform::sim::processFolder("orvane-bench-ddc-home");
}

std::filesystem::path benchHome() {
  auto p = benchHomePath();
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// The fixture Mac on real threads, its displays set up without the app, and
// the desk monitor's controller swapped for a counting copy of it.
std::shared_ptr<CountingDDC> bootDesk(std::int64_t writeSleepMilliseconds) {
  tearDownApplication();
  sim::freshMachine({benchHome(), false});
  auto machine = sim::loadMachineDescription(fixtureMachine().string());
  const auto booted = machine ? sim::bootMachine(*machine) : platform::failure(machine.error());
  if (!booted) {
    std::fprintf(stderr, "%s\n", booted.error().c_str());
    return nullptr;
  }
  updateDisplays();
  auto display = displayWithID(kDesk);
  return display ? bench::replaceDDCController<CountingDDC>(*display, writeSleepMilliseconds) : nullptr;
}

void BM_HeldBrightnessKeyOverDDC(benchmark::State& state) {
  std::size_t transactions = 0;
  std::size_t valuesSent = 0;
  int requests = 0;
  double lastValueLag = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ddc = bootDesk(state.range(0));
    if (!ddc) {
      state.SkipWithError("the fixture machine did not boot");
      return;
    }
    waitForDDCQueueToDrain(10.0);
    sim::clearI2CTrace();
    state.ResumeTiming();
    auto lastStep = std::make_shared<double>(0);
    for (int step = 0; step < kSteps; ++step)
      platform::mainQueue().asyncAfter(step * kBurstSeconds / kSteps, [ddc, lastStep] {
        ddc->stepValue(Control::hardwareBrightness, Controller::StepDirection::down, Controller::StepSize::fine, Controller::StepFeedback::silent);
        *lastStep = platform::secondsSinceReferenceDate();
      });
    platform::mainQueue().asyncAfter(kBurstSeconds + kSmoothingTailSeconds, [] { platform::stopMainLoop(); });
    platform::runMainLoop();
    waitForDDCQueueToDrain(60.0);
    state.PauseTiming();
    const auto trace = sim::i2cTraceOf(kDesk);
    transactions = trace.size();
    requests = ddc->requests;
    std::set<std::vector<std::uint8_t>> distinct;
    for (const auto& e : trace) distinct.insert(e.sent);
    valuesSent = distinct.size();
    lastValueLag = trace.empty() ? 0 : trace.back().time - *lastStep;
    state.ResumeTiming();
    if (requests == 0 || transactions == 0) break;
  }
  // Leave the next benchmark a quiet executor.
  sim::useVirtualClock();
  std::error_code ignored;
  std::filesystem::remove_all(benchHomePath(), ignored);
  if (requests == 0) {
    state.SkipWithError("the key steps asked for no DDC write");
    return;
  }
  if (transactions == 0) {
    state.SkipWithError("nothing reached the wire: the writes were dropped before the bus");
    return;
  }
  const double transactionSeconds = static_cast<double>(state.range(0)) / 1000.0 + kSendDelaySeconds;
  state.counters["i2c_transactions"] = static_cast<double>(transactions);
  state.counters["values_sent"] = static_cast<double>(valuesSent);
  state.counters["wire_seconds"] = static_cast<double>(transactions) * transactionSeconds;
  state.counters["write_requests"] = requests;
  state.counters["every_request_transactions"] = requests * kCycles;
  state.counters["every_request_wire_seconds"] = requests * kCycles * transactionSeconds;
  state.counters["last_value_lag_seconds"] = lastValueLag;
}
// The default write delay of 10 ms, and a slow monitor's 50 ms.
BENCHMARK(BM_HeldBrightnessKeyOverDDC)
    ->ArgName("write_sleep_ms")
    ->Arg(10)
    ->Arg(50)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
