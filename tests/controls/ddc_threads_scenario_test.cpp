// The DDC write path on real threads: requests from the main thread return at
// once, and every write goes out on the global DDC queue's own thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "support/app_fixture.h"
#include "app/app_globals.h"
#include "app/display_registry.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/dispatch.h"
#include "support/hardware_fixture.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

class DDCThreads : public orvane_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    startMachine(false);
    resetAppGlobals();
    bootMachineFile("ddc_machine.json");
    // No app delegate: the displays and their controllers come straight from the registry pass.
    updateDisplays();
  }
};

// The controller's queues are made with it, before the first write: their
// threads run already, so the first key press does not pay for one.
TEST_F(DDCThreads, TheDDCQueuesThreadsRunBeforeTheFirstWrite) {
  auto display = displayWithID(orvane_test::kDesk);
  ASSERT_TRUE(display && ddcController(*display));
  const auto threads = sim::queueThreads();
  EXPECT_THAT(threads, ::testing::Contains("Global DDC queue"));
  EXPECT_THAT(threads, ::testing::Contains("Write DDC queue"));
}

TEST_F(DDCThreads, ABurstFromTheMainThreadReturnsAtOnceAndIsSentOnTheGlobalQueue) {
  ASSERT_TRUE(platform::isMainThread());
  auto display = displayWithID(orvane_test::kDesk);
  ASSERT_TRUE(display);
  auto ddc = ddcController(*display);
  ASSERT_TRUE(ddc && ddc->intelDDC);
  ASSERT_TRUE(waitForDDCQueueToDrain(10.0));
  sim::clearI2CTrace();

  // Keep the global queue busy until the burst is over: if a request waited for
  // the queue (or for the bus behind it), the burst would never return.
  platform::Semaphore gate(0);
  DDC::globalDDCQueue().async([&gate] { gate.wait(30.0); });
  for (std::uint16_t raw = 1; raw <= 40; ++raw) ddc->queueWrite(Control::hardwareBrightness, raw);
  EXPECT_TRUE(sim::i2cTrace().empty()) << "nothing is sent while the burst is made";
  EXPECT_FALSE(waitForDDCQueueToDrain(0.01)) << "the drain reports the bound it hit";
  gate.signal();

  ASSERT_TRUE(waitForDDCQueueToDrain(10.0));
  const auto trace = sim::i2cTraceOf(orvane_test::kDesk);
  ASSERT_EQ(trace.size(), 2u);
  for (const auto& e : trace) {
    EXPECT_EQ(e.queue, "Global DDC queue");
    EXPECT_EQ(e.sent, orvane_test::hex("51 84 03 10 00 28 80"));
  }
  EXPECT_EQ(sim::monitorValue(orvane_test::kDesk, 0x10), 40);
}

TEST_F(DDCThreads, BackgroundBacklightSwitchesReadTheAppsStateWhileTheMainThreadChangesIt) {
  app = std::make_shared<AppDelegate>();
  auto display = displayWithID(orvane_test::kDesk);
  ASSERT_TRUE(display);
  auto ddc = ddcController(*display);
  ASSERT_TRUE(ddc && ddc->intelDDC);
  prefs().set(display->prefsKey(PrefKey::ddcBacklightCoolOffMilliseconds), platform::Value(std::int64_t{0}));
  ASSERT_TRUE(waitForDDCQueueToDrain(10.0));
  sim::clearI2CTrace();

  // The switches run on a background queue and decide there whether to drop
  // their write, while the main thread puts the app to sleep and wakes it.
  for (int i = 0; i < 40; ++i) {
    ddc->setBacklight(i % 2 == 0, DDC::BacklightForce::yes, DDC::BacklightWait::no);
    app->isSleep = i % 3 == 0;
    app->safeMode = i % 5 == 0;
  }
  app->isSleep = false;
  app->safeMode = false;
  // Let every switch finish: the lock stays free for half a second once the
  // last one is over (a waiting switch looks for it every quarter second).
  for (int stable = 0, i = 0; stable < 10 && i < 1000; ++i) {
    stable = ddc->backlightSemaphore->count() == 1 ? stable + 1 : 0;
    platform::sleepMilliseconds(50);
  }
  ASSERT_EQ(ddc->backlightSemaphore->count(), 1);
  ASSERT_TRUE(waitForDDCQueueToDrain(10.0));
  for (const auto& e : sim::i2cTraceOf(orvane_test::kDesk)) {
    ASSERT_EQ(e.sent.size(), 7u);
    EXPECT_EQ(e.sent[3], 0xD6);
    EXPECT_TRUE(e.sent[5] == 1 || e.sent[5] == 4) << sim::hexBytes(e.sent);
  }

  // Awake and out of safe mode, a switch goes out again.
  ddc->setBacklight(false, DDC::BacklightForce::yes, DDC::BacklightWait::yes);
  ddc->setBacklight(true, DDC::BacklightForce::yes, DDC::BacklightWait::yes);
  ASSERT_TRUE(waitForDDCQueueToDrain(10.0));
  EXPECT_EQ(sim::monitorValue(orvane_test::kDesk, 0xD6), 1);
  app.reset();
}

}  // namespace
