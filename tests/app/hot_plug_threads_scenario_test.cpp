// The app on real threads across hot plugs: every pass makes a new media-key
// tap queue and every monitor plugged in a new DDC controller with its write
// queue; the threads of those that went end with them, so an app that runs for
// days through display changes does not pile up idle threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_delegate.h"
#include "app/app_globals.h"
#include "app/application.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "support/app_fixture.h"
#include "support/lookups.h"
#include "support/results.h"
#include "support/test_paths.h"
#include "support/thread_count.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

constexpr std::uint32_t kReplugged = 2;  // the default machine's 27-inch DDC monitor

class HotPlugThreads : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    startMachine(false);
    resetAppGlobals();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
  void TearDown() override {
    tearDownApplication();
    AppTest::TearDown();
  }
  // Runs the main queue's work queued so far, as the main run loop would.
  static void runMainQueue() {
    bool reached = false;
    platform::mainQueue().async([&reached] { reached = true; });
    ASSERT_TRUE(sim::runNestedMainLoop([&reached] { return reached; }, 30.0));
  }
  // The pass a display change asks for, run now rather than after its debounce.
  static void pass() {
    runMainQueue();
    app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::no);
    runMainQueue();
    ASSERT_TRUE(waitForDDCQueueToDrain(30.0));
  }
  static long threadsLabelled(const std::string& label) {
    const auto threads = sim::queueThreads();
    return std::count(threads.begin(), threads.end(), label);
  }
};

TEST_F(HotPlugThreads, TwelveUnplugPlugCyclesLeaveTheThreadCountWhereLaunchLeftIt) {
  launchApplication();
  pass();
  ASSERT_TRUE(app);
  ASSERT_TRUE(ddcController(*required(displayWithID(kReplugged), "display 2")));
  ASSERT_EQ(threadsLabelled("Presslane Runloop"), 1) << "the media-key tap runs";
  const long writeQueues = threadsLabelled("Write DDC queue");
  const std::size_t afterLaunch = threadCount();

  const auto& norvik = *required(
      [] {
        const auto& displays = sim::bootedMachine().displays;
        auto it = std::find_if(displays.begin(), displays.end(), [](auto& d) { return d.displayID == kReplugged; });
        return it == displays.end() ? nullptr : &*it;
      }(),
      "display 2 of the machine");
  std::shared_ptr<DDC> previous = ddcController(*displayWithID(kReplugged));
  for (int cycle = 0; cycle < 12; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
    ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kReplugged)));
    pass();
    ASSERT_FALSE(displayWithID(kReplugged));
    ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(norvik)));
    pass();
    auto ddc = ddcController(*required(displayWithID(kReplugged), "display 2 plugged in again"));
    ASSERT_TRUE(ddc);
    EXPECT_NE(ddc, previous) << "a monitor plugged in again gets a new controller";
    previous = ddc;
  }
  previous.reset();

  EXPECT_TRUE(eventually([&] {
    return threadsLabelled("Write DDC queue") == writeQueues && threadsLabelled("Presslane Runloop") == 1;
  })) << ::testing::PrintToString(sim::queueThreads());
  EXPECT_TRUE(eventually([&] { return threadCount() <= afterLaunch + 4; }))
      << threadCount() << " threads after the cycles, " << afterLaunch << " after launch";
}

}  // namespace
}  // namespace orvane_test
