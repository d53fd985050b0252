// The native-brightness controller on the controls fixture Mac, on the virtual
// clock: its own seek admission, changes made outside, change notifications,
// the write queue's latency and set-up.
#include <gtest/gtest.h>

#include "controls/controls_fixture.h"
#include "platform/sim/executor.h"
#include "support/recorded.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

// Each test starts after launch with the panel's native-brightness controller in hand and the
// virtual time of that moment kept, so until() reads as seconds into the test.
class AppleTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    launch();
    a = apple(kPanel);
    // An ASSERT in SetUp stops the test body from running when the panel has no such controller.
    ASSERT_TRUE(a);
    start = now();
  }
  // Every brightness value written to the simulated panel since launch, in the order written.
  std::vector<float> changed() const { return systemDisplay(kPanel).brightnessChangedValues; }
  double brightness() const { return systemDisplay(kPanel).brightness; }
  // The controller's own reading, which can differ from the panel's brightness() while writes are
  // on their way.
  std::optional<float> value() const { return a->floatValue(Control::hardwareBrightness); }
  // Runs what falls due up to `t` seconds after the start of the test.
  void until(double t) { advance(start + t - now()); }

  std::shared_ptr<Apple> a;
  double start = 0;
};

TEST_F(AppleTest, StartsFromTheSystemsBrightnessAndRegistersForChanges) {
  EXPECT_FLOAT_EQ(*value(), 0.5f);
  EXPECT_EQ(systemDisplay(kPanel).brightnessObservers, 1);
  EXPECT_TRUE(changed().empty()) << "nothing is written at start";
  EXPECT_EQ(a->recordOf(Control::hardwareBrightness).slider->label, "Brightness (Apple):");
  // The row's bar keeps the wheel above 15 %.
  auto slider = a->recordOf(Control::hardwareBrightness).slider;
  // The wheel floor is only there to check once makeView has built the slider's view.
  slider->makeView(false);
  ASSERT_TRUE(slider->keenSlider->minScrollWheelValue);
  EXPECT_FLOAT_EQ(*slider->keenSlider->minScrollWheelValue, 0.15f);
}

// The seek moves a quarter of the remaining distance every 0.04 s: from 0.5 toward 0.9 it writes
// 0.6, then 0.675, then 0.73125. The retarget only changes the goal, so the beat at 0.12 writes
// 0.73125 plus a quarter of the way to 0.1.
TEST_F(AppleTest, ASecondSetMidSeekRetargetsTheRunningSequence) {
  a->setValue(Control::hardwareBrightness, ControlInput(0.9f));
  until(0.09);
  const auto before = changed();
  ASSERT_EQ(before.size(), 3u);  // steps at 0, 0.04 and 0.08
  EXPECT_NEAR(before[0], 0.6f, 1e-6f);
  EXPECT_NEAR(before[2], 0.73125f, 1e-6f);
  a->setValue(Control::hardwareBrightness, ControlInput(0.1f));
  // Runs only what is already due, showing that the second set wrote nothing at once.
  advance(0);
  EXPECT_EQ(changed().size(), 3u) << "the new request starts no sequence of its own";
  until(0.121);
  ASSERT_EQ(changed().size(), 4u) << "the running sequence keeps its beat";
  EXPECT_NEAR(changed()[3], 0.73125f + (0.1f - 0.73125f) * 0.25f, 1e-5f);
  // Two seconds is enough for the sequence to land on 0.1 exactly.
  advance(2.0);
  EXPECT_NEAR(brightness(), 0.1, 1e-6);
}

TEST_F(AppleTest, AnOutsideChangeEndsTheSeekAtTheLiveValueAndRestoresCompensationLater) {
  ASSERT_TRUE(systemDisplay(kPanel).ambientLightCompensationEnabled);
  a->setValue(Control::hardwareBrightness, ControlInput(0.9f));
  until(0.05);
  EXPECT_FALSE(systemDisplay(kPanel).ambientLightCompensationEnabled) << "off while the app moves it";
  // Lands between the steps at 0.04 and 0.08, so the step at 0.08 finds the panel away from its
  // own last write.
  ASSERT_TRUE(sim::setBrightnessFromOutside(kPanel, 0.3));
  until(0.081);
  EXPECT_FALSE(a->seekerToken->value) << "the sequence ended";
  EXPECT_FLOAT_EQ(a->recordOf(Control::hardwareBrightness).seekerValue.value(), 0.3f);
  EXPECT_NEAR(brightness(), 0.3, 1e-6);
  // The report of the last write arrives after the sequence: the value follows the display.
  until(0.1);
  EXPECT_FLOAT_EQ(*value(), 0.3f);
  EXPECT_FLOAT_EQ(prefs().floatForKey(a->prefsKey(Control::hardwareBrightness)), 0.3f);

  // Ambient-light compensation comes back 2.08 s into the test: still off at 2.07, on again by
  // 2.09.
  until(2.07);
  EXPECT_FALSE(systemDisplay(kPanel).ambientLightCompensationEnabled);
  until(2.09);
  EXPECT_TRUE(systemDisplay(kPanel).ambientLightCompensationEnabled);
  std::vector<std::string> calls;
  for (auto& call : sim::ambientLightCalls())
    if (call.time >= start) calls.push_back(sim::describeAmbientLightCall(call));
  EXPECT_EQ(calls, (std::vector<std::string>{"query 1 on", "enable 1 off", "query 1 off", "enable 1 on", "resetAll"}));
  EXPECT_NEAR(lastRecorded(sim::ambientLightCalls(), "the ambient-light calls").time - start, 2.08, 1e-6);
}

TEST_F(AppleTest, ChangeReportsDuringASeekAreIgnoredAndAfterItRefreshSoon) {
  a->setValue(Control::hardwareBrightness, ControlInput(0.9f));
  advance(0.01);
  // While a seek runs, a refresh leaves the value at the target instead of reading the panel.
  a->refresh();
  EXPECT_FLOAT_EQ(*value(), 0.9f) << "no refresh while a seek runs";
  advance(2.0);
  ASSERT_FALSE(a->seekerToken->value);
  for (bool offMain : {false, true}) {
    SCOPED_TRACE(offMain ? "reported on a background queue" : "reported on the main queue");
    sim::setBrightnessNotificationsOffMainQueue(offMain);
    const float outside = offMain ? 0.42f : 0.37f;
    const float before = *value();
    ASSERT_TRUE(sim::setBrightnessFromOutside(kPanel, outside));
    // After the seek an outside report is taken in after a short hold: not yet at 5 ms, done by 11
    // ms, on either queue.
    advance(0.005);
    EXPECT_FLOAT_EQ(*value(), before);
    advance(0.006);
    EXPECT_FLOAT_EQ(*value(), outside);
  }
}

TEST_F(AppleTest, AnInstantSetWritesOnceAndLeavesCompensationAlone) {
  a->setValue(Control::hardwareBrightness, ControlInput(0.2f), Controller::Transition::instant);
  advance(3.0);
  EXPECT_EQ(changed(), std::vector<float>{0.2f});
  EXPECT_TRUE(systemDisplay(kPanel).ambientLightCompensationEnabled);
  // Every ambient-light call seen predates this test, so the instant write made none.
  for (auto& call : sim::ambientLightCalls()) EXPECT_LT(call.time, start);
}

TEST_F(AppleTest, WritesLandInOrderAfterTheQueuesLatency) {
  // With 0.1 s of queue latency the first write, issued at 0, only lands at 0.1.
  sim::setQueueLatency("appleQueue", 0.1);
  a->setValue(Control::hardwareBrightness, ControlInput(0.9f));
  until(0.05);
  EXPECT_NEAR(brightness(), 0.5, 1e-6) << "the first write has not landed";
  // The second step found the display where it was and took that for a change made outside.
  EXPECT_FALSE(a->seekerToken->value);
  until(0.2);
  // Both queued writes land in the order issued, so the panel ends at 0.5, the value the ended
  // seek wrote, not at 0.6.
  EXPECT_EQ(changed(), (std::vector<float>{0.6f, 0.5f}));
  EXPECT_NEAR(brightness(), 0.5, 1e-6);
}

TEST_F(AppleTest, DisablingHardwareBrightnessRemovesTheControllerAndItsNotifications) {
  // The preference only takes effect once the controllers are set up again; that set-up also drops
  // the panel's brightness observer.
  setDisplayPref(kPanel, PrefKey::disableHardwareBrightness, platform::Value(true));
  display(kPanel)->setupControllers();
  EXPECT_FALSE(findApple(kPanel));
  EXPECT_EQ(display(kPanel)->controller.count(Control::hardwareBrightness), 0u);
  EXPECT_EQ(systemDisplay(kPanel).brightnessObservers, 0);
  // The Apple display keeps its own.
  EXPECT_TRUE(findApple(kStudio));
}

}  // namespace
}  // namespace orvane_test
