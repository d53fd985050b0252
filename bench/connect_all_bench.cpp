// "Connect All Dummies" with many stored dummies on the default machine: the
// action connects every disconnected dummy, each a new virtual display at the
// window server, placed beside the others, with the other displays' places
// and modes put back around its first connection. Each connection moves at
// most the one dummy the new one is placed on, and the window server's walks
// of its displays are few and light, so the time per dummy should stay about
// the same from 100 to 400 dummies (at most twice as much). The pass that
// follows the system's display changes is not measured.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app_delegate.h"
#include "app/application.h"
#include "platform/sim/executor.h"
#include "platform/widgets/application.h"
#include "platform/widgets/menu_item.h"
#include "support/app_bench.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

// Sends the action to the delegate as the menu's item would.
bool send(const std::string& selector) {
  auto item = platform::MenuItem::make("", selector);
  return platform::Application::shared()->sendAction(selector, app, item.get());
}

// `count` new dummies of 16:9, disconnected and stored, with serials from `firstSerial` on.
bool addDummies(int count, std::uint32_t firstSerial) {
  for (int i = 0; i < count; ++i)
    if (!addDummy(16, 9, 0, firstSerial + static_cast<std::uint32_t>(i), Dummy::InitialConnection::disconnected,
                  std::nullopt))
      return false;
  storeDummySerials();
  return true;
}

std::size_t connectedDummies() {
  std::size_t connected = 0;
  for (const auto& dummy : allDummies())
    if (dummy->prefsBool(PrefKey::isConnected) && dummy->virtualDisplay) ++connected;
  return connected;
}

void BM_ConnectAllDummies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto description = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  if (!description || !orvane_bench::bootFresh(*description, orvane_bench::freshHome("orvane-bench-connect-all-home"))) {
    state.SkipWithError(description ? "the default machine does not boot" : description.error().c_str());
    return;
  }
  launchApplication();
  sim::virtualClock().advance(1.0);  // the first pass
  std::uint32_t serial = 1000;
  for (auto _ : state) {
    // Dummies never connected before: each connection also puts the other displays back.
    state.PauseTiming();
    discardAllDummies();
    if (!addDummies(count, serial)) {
      state.SkipWithError("the dummies were not made");
      return;
    }
    serial += static_cast<std::uint32_t>(count);
    sim::virtualClock().advance(2.0);
    state.ResumeTiming();
    const bool sent = send("connectAllDummies:");
    state.PauseTiming();
    if (!sent || connectedDummies() != static_cast<std::size_t>(count)) {
      state.SkipWithError("not every dummy was connected");
      return;
    }
    // The pass that follows, with every dummy shown, is not measured.
    sim::virtualClock().advance(2.0);
    state.ResumeTiming();
  }
  state.counters["dummies"] = count;
  // Seconds per dummy connected.
  state.counters["perDummy"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
  tearDownApplication();
}
BENCHMARK(BM_ConnectAllDummies)->ArgName("dummies")->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
