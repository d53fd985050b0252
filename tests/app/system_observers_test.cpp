// The system's events on the default Mac: sleep and wake (with the temporary
// sleep display), lock and unlock, the screensaver and night shift.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_delegate.h"
#include "support/app_fixture.h"
#include "base/prefs.h"
#include "controls/combined.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/core/notification_names.h"
#include "platform/core/notifications.h"
#include "platform/graphics/displays.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/monitor.h"
#include "platform/sim/services.h"
#include "support/recorded.h"
#include "support/lookups.h"
#include "virtual/dummy.h"
#include "virtual/stream_windows.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

// Display IDs from the default machine file: the built-in display and two other displays. The
// tests rely on kNorvik having a hardware-brightness controller and use kHelmar as the target of a
// full-screen window.
constexpr std::uint32_t kBuiltIn = 1, kNorvik = 2, kHelmar = 3;

// Each test calls launch first. The counting helpers read only what was logged since the last
// markLog, so launch and mirrorDummy both end by marking the log, and a test's counts start from
// zero.
class Observers : public orvane_test::AppTest {
 protected:
  // Boots the default Mac, with 16:9 virtual displays of these serials kept
  // in the settings (connected in an earlier run), and runs the app through
  // its first pass.
  void launch(std::vector<int> dummySerials = {}) {
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    // The dummy settings must be stored before launchApp so that the launch finds them. Each
    // serial gets four per-dummy keys (a 16:9 aspect, connected, ever connected), and the serial
    // list ties them together.
    if (!dummySerials.empty()) {
      platform::Array serials;
      for (int s : dummySerials) {
        serials.emplace_back(s);
        prefs().set(dummyPrefsKey(PrefKey::aspectWidth, s), 16);
        prefs().set(dummyPrefsKey(PrefKey::aspectHeight, s), 9);
        prefs().set(dummyPrefsKey(PrefKey::isConnected, s), true);
        prefs().set(dummyPrefsKey(PrefKey::wasEverConnected, s), true);
      }
      prefs().set(prefsKey(PrefKey::dummySerialList), serials);
    }
    // launchApp runs here, after the settings exist, so the launch reads the virtual displays
    // written above.
    launchApp();
    advance(2.0);  // the pass a new virtual display asks for
    // Later counts then leave out the launch's own log lines.
    markLog();
  }
  // The __builtin_FILE and __builtin_LINE default arguments take the caller's location, so a
  // failure to find a dummy is reported at the test's line instead of here.
  std::shared_ptr<Dummy> dummy(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return orvane_test::required(orvane_test::firstRecorded(allDummies(), "the dummies", file, line), "dummy", {}, file,
                                 line);
  }
  // Mirrors the built-in display onto the first dummy's virtual display, then waits 2 s for the
  // pass that follows reconfiguration. A mirrored virtual display is what makes sleep create the
  // temporary display.
  void mirrorDummy() {
    ASSERT_TRUE(dummy() && dummy()->virtualDisplay);
    configureMirror(kBuiltIn, dummy()->virtualDisplay->displayID());
    advance(2.0);
    markLog();
  }
  static void post(platform::NotificationCenter& centre, const char* name) { centre.post(name); }
  // Screens sleep before the system-will-sleep event. wake reverses this, with the system waking
  // before the screens, so both handlers see the order they would see on a machine.
  static void sleep() {
    sim::sleepScreens();
    sim::systemWillSleep();
  }
  static void wake() {
    sim::systemDidWake();
    sim::wakeScreens();
  }
  // Counts exact matches only. Every logged line ends with one trailing space, so the texts passed
  // in must include it.
  std::size_t count(const std::string& line) const {
    auto l = logged();
    return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
  }
  // rfind(prefix, 0) == 0 is a starts-with test, so lines that continue with a token number still
  // match.
  std::size_t countPrefix(const std::string& prefix) const {
    auto l = logged();
    return static_cast<std::size_t>(
        std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  // Narrows the simulator's virtual displays to those named "Dummy Temp", the temporary sleep
  // display, so the dummies from launch are not counted.
  static std::vector<sim::VirtualDisplayRecord> temporaryDisplays() {
    auto all = sim::virtualDisplays();
    std::erase_if(all, [](auto& v) { return v.name != "Dummy Temp"; });
    return all;
  }
};

TEST_F(Observers, SleepStopsTheTapDropsDDCWritesAndRunsOnce) {
  launch();
  ASSERT_TRUE(app->keyboard->presslane) << "the first pass made the media-key tap";
  ASSERT_TRUE(orvane_test::lastRecorded(platform::sim::eventTaps(), "the event taps").valid);
  auto norvik = displayWithID(kNorvik);
  ASSERT_TRUE(norvik && norvik->controller.count(Control::hardwareBrightness));
  norvik->backlightState = false;  // the request below would switch it on
  // Starts one picture-in-picture stream on Norvik, so the test can see sleep stop it and wake
  // restart it.
  streamWindows(*norvik).showPipWindow();
  ASSERT_EQ(sim::runningStreamCount(kNorvik), 1);
  // Clears the trace so that only traffic sent after sleep is checked.
  sim::clearI2CTrace();

  sleep();
  EXPECT_TRUE(app->isSleep);
  EXPECT_FALSE(orvane_test::lastRecorded(platform::sim::eventTaps(), "the event taps").valid) << "the tap stopped";
  // The backlight state set false above is back on after sleep, although no write reached the
  // monitor.
  EXPECT_TRUE(norvik->backlightState);
  EXPECT_EQ(sim::runningStreamCount(kNorvik), 0) << "the picture-in-picture stream stopped";
  EXPECT_FALSE(temporarySleepDisplay) << "no virtual display";
  // The 3 s give any delayed monitor writes time to run; the trace must still be empty.
  advance(3.0);
  EXPECT_TRUE(sim::i2cTrace().empty()) << "nothing reaches a monitor while asleep";

  markLog();
  sleep();
  // A sleep while already asleep must log nothing, so the handler runs once per sleep.
  EXPECT_TRUE(logged().empty()) << "a second sleep changes nothing";

  // A brightness left nearly black is lifted after wake.
  auto combined = combinedController(*norvik);
  ASSERT_TRUE(combined);
  // With 0.05 stored, wake raises the combined brightness to 0.15, as checked below.
  combined->record(Control::combinedBrightness).value = 0.05f;
  wake();
  EXPECT_FALSE(app->isSleep);
  EXPECT_EQ(count("Wake intercepted, removed temporary display if present "), 1u);
  EXPECT_EQ(sim::runningStreamCount(kNorvik), 1) << "the stream started again";
  // A second wake must not log the removal line again.
  wake();
  EXPECT_EQ(count("Wake intercepted, removed temporary display if present "), 1u);
  EXPECT_FLOAT_EQ(*combined->floatValue(Control::combinedBrightness), 0.15f);
  advance(1.0);
  // Within the 1 s after wake, exactly one configuration pass starts.
  EXPECT_EQ(countPrefix("Configure with token "), 1u) << "one pass after wake";

  // Awake, the same request does reach the monitor.
  norvik->backlightState = false;
  // Fetches Norvik's hardware-brightness controller as a DDC. The same backlight request that was
  // dropped while asleep is now expected to produce traffic within 3 s.
  auto ddc = std::dynamic_pointer_cast<DDC>(orvane_test::entryAt(norvik->controller, Control::hardwareBrightness, "controller"));
  ASSERT_TRUE(ddc);
  ddc->setBacklight(true, DDC::BacklightForce::no, DDC::BacklightWait::yes);
  advance(3.0);
  EXPECT_FALSE(sim::i2cTraceOf(kNorvik).empty());
}

TEST_F(Observers, SleepWithAMirroredVirtualDisplayCreatesTheTemporaryDisplay) {
  struct Case {
    std::uint32_t mainWidth, mainHeight;
    std::string log;
  };
  // A 2560x1440 main mode gives a temporary display of the same size, while a 640x480 main mode is
  // logged as 800x600.
  const Case cases[] = {{2560, 1440, "Sleep intercepted, created temporary display of 2560x1440 "},
                        {640, 480, "Sleep intercepted, created temporary display of 800x600 "}};
  launch({7});
  mirrorDummy();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    auto main = orvane_test::knownDisplay(kBuiltIn);
    // The built-in display's current mode is changed before each sleep, so the size logged by that
    // sleep follows it.
    main->currentMode.width = c.mainWidth;
    main->currentMode.height = c.mainHeight;
    markLog();
    sleep();
    EXPECT_EQ(count(c.log), 1u);
    ASSERT_TRUE(temporarySleepDisplay);
    const auto id = temporarySleepDisplay->displayID();
    const auto state = sim::displayState(id);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isVirtual);
    // The temporary display carries the dummy vendor number, like the app's other virtual
    // displays.
    EXPECT_EQ(platform::displayVendorNumber(id), kDummyVendorNumber);
    EXPECT_EQ(temporaryDisplays().size(), 1u);

    wake();
    EXPECT_FALSE(temporarySleepDisplay);
    // Wake removes the temporary display, both from the app's global and from the simulator.
    EXPECT_FALSE(sim::displayState(id)) << "the temporary display went with wake";
    EXPECT_TRUE(temporaryDisplays().empty());
    // Lets the pass after wake finish before the next case sleeps again.
    advance(2.0);
  }
}

TEST_F(Observers, NoTemporaryDisplayWhenTurnedOffOrNothingIsMirrored) {
  launch({7});
  sleep();  // the virtual display is not mirrored
  EXPECT_FALSE(temporarySleepDisplay);
  wake();
  advance(2.0);

  mirrorDummy();
  // With this setting on, even a mirrored virtual display gets no temporary display on sleep.
  prefs().set(prefsKey(PrefKey::disableTempSleep), true);
  auto norvik = orvane_test::knownDisplay(kNorvik);
  norvik->backlightState = false;
  sleep();
  EXPECT_FALSE(temporarySleepDisplay);
  EXPECT_TRUE(norvik->backlightState) << "the backlights are still asked on";
  // Not even the "Sleep intercepted" line is logged, so the temporary-display step is skipped
  // whole.
  EXPECT_EQ(countPrefix("Sleep intercepted"), 0u);
}

// A wake schedules the dummies' reconnection 2.0 s later, and a sleep inside that window cancels
// it.
TEST_F(Observers, ReconnectAfterWakeWaitsTwoSecondsAndSkipsASecondSleep) {
  launch({7});
  prefs().set(prefsKey(PrefKey::reconnectAfterSleep), true);
  const auto before = dummy()->virtualDisplay->displayID();

  sleep();
  wake();
  advance(1.0);
  sleep();  // the screens sleep again within 2.0 s
  advance(2.0);
  EXPECT_EQ(count("Delayed reconnecting dummies after wake "), 0u);
  // The dummy keeps its display ID, so no reconnection happened.
  EXPECT_EQ(dummy()->virtualDisplay->displayID(), before);

  wake();
  // The delay boundary: at 1.999 s nothing has run, and the extra 0.001 s (2.000 s in all) fires
  // the reconnection.
  advance(1.999);
  EXPECT_EQ(count("Delayed reconnecting dummies after wake "), 0u);
  advance(0.001);
  EXPECT_EQ(count("Delayed reconnecting dummies after wake "), 1u);
  EXPECT_EQ(count("Temporarily disconnected virtual display: Dummy 16:9 "), 1u);
  EXPECT_EQ(count("Connecting dummy Dummy 16:9 "), 1u);
  ASSERT_TRUE(dummy()->virtualDisplay);
  EXPECT_NE(dummy()->virtualDisplay->displayID(), before) << "created again";
  EXPECT_FALSE(dummy()->isTemporarilyDisconnected);
  // The old ID no longer exists in the simulator once the dummy is created again.
  EXPECT_FALSE(sim::displayState(before));
}

TEST_F(Observers, LockAndUnlockReconnectVirtualDisplaysWhenAsked) {
  launch({7});
  prefs().set(prefsKey(PrefKey::reconnectAfterLock), true);
  const auto before = dummy()->virtualDisplay->displayID();
  // Lock disconnects the dummy and marks it temporarily disconnected. Its connected setting stays
  // true, which is what lets unlock bring it back.
  post(platform::NotificationCenter::distributedCenter(), platform::kScreenIsLockedNotification);
  EXPECT_EQ(count("Disconnecting dummies on lock "), 1u);
  EXPECT_FALSE(dummy()->virtualDisplay);
  EXPECT_TRUE(dummy()->isTemporarilyDisconnected);
  EXPECT_FALSE(sim::displayState(before));
  EXPECT_TRUE(dummy()->prefsBool(PrefKey::isConnected)) << "it stays meant to be connected";

  // Unlock connects the dummy again with a live virtual display.
  post(platform::NotificationCenter::distributedCenter(), platform::kScreenIsUnlockedNotification);
  EXPECT_EQ(count("Reconnecting dummies after unlock "), 1u);
  ASSERT_TRUE(dummy()->virtualDisplay);
  EXPECT_TRUE(sim::displayState(dummy()->virtualDisplay->displayID()));
}

TEST_F(Observers, LockSwapsTheMainDisplayForAFullScreenStreamAndUnlockSwapsBack) {
  launch();
  auto builtIn = orvane_test::knownDisplay(kBuiltIn);
  auto norvik = orvane_test::knownDisplay(kNorvik);
  // Both displays get a full-screen window marked as main that targets Helmar. Only the built-in
  // display is main, so only its window leads to a swap.
  for (auto& d : {builtIn, norvik}) {
    streamWindows(*d).fullScreenWindow = platform::Window::create(platform::makeRect(0, 0, 100, 100), 0);
    streamWindows(*d).fullScreenWindowIsMain = true;
  }
  streamWindows(*builtIn).fullScreenWindowTargetDisplayID = kHelmar;
  streamWindows(*norvik).fullScreenWindowTargetDisplayID = kHelmar;  // not the main display: no swap
  const auto helmarOrigin = platform::displayBounds(kHelmar).origin;
  // Records the transaction count so the test can check that lock adds exactly one transaction.
  const auto transactions = sim::transactionLog().size();

  post(platform::NotificationCenter::distributedCenter(), platform::kScreenIsLockedNotification);
  ASSERT_EQ(sim::transactionLog().size(), transactions + 1);
  // The transaction puts display 1 at Helmar's old origin and display 3 at (0, 0), which makes
  // Helmar the main display.
  EXPECT_EQ(sim::describeTransaction(orvane_test::lastRecorded(sim::transactionLog(), "the transactions")),
            "origin 1 (" + std::to_string(static_cast<int>(helmarOrigin.x)) + ", " +
                std::to_string(static_cast<int>(helmarOrigin.y)) + "); origin 3 (0, 0); complete permanently");
  EXPECT_EQ(count("Screen lock intercepted, main display swapped for full screen window "), 1u);
  EXPECT_TRUE(platform::displayIsMain(kHelmar));

  // Unlock adds a second transaction that puts the built-in display back as main and restores
  // Helmar's origin.
  post(platform::NotificationCenter::distributedCenter(), platform::kScreenIsUnlockedNotification);
  ASSERT_EQ(sim::transactionLog().size(), transactions + 2);
  EXPECT_EQ(count("Screen unlock intercepted, main display swapped for full screen window "), 1u);
  EXPECT_TRUE(platform::displayIsMain(kBuiltIn));
  EXPECT_EQ(platform::displayBounds(kHelmar).origin, helmarOrigin);
}

TEST_F(Observers, ScreensaverAndNightShiftReachTheirHandlers) {
  launch();
  auto builtIn = orvane_test::knownDisplay(kBuiltIn);
  prefs().set(builtIn->prefsKey(PrefKey::isDimBrightnessOnScreenSaver), true);
  prefs().set(builtIn->prefsKey(PrefKey::dimBrightnessOnScreenSaverTo), 0.1f);
  auto combined = combinedController(*builtIn);
  ASSERT_TRUE(combined);
  const float before = *combined->floatValue(Control::combinedBrightness);
  post(platform::NotificationCenter::distributedCenter(), platform::kScreensaverDidStartNotification);
  // Asking for 0.1 on the main display yields 0.3, the floor for the main display.
  EXPECT_FLOAT_EQ(*combined->floatValue(Control::combinedBrightness), 0.3f) << "the main display's floor";
  post(platform::NotificationCenter::distributedCenter(), platform::kScreensaverDidStopNotification);
  // When the screensaver stops, the brightness read before it started is restored.
  EXPECT_FLOAT_EQ(*combined->floatValue(Control::combinedBrightness), before);

  markLog();
  // A night-shift change made outside the app, followed by advance(0) to run pending work, must
  // cause exactly one configure request.
  sim::setNightShiftFromOutside(true);
  advance(0);
  EXPECT_EQ(countPrefix("Configure request received, proceeding with token "), 1u);
}

}  // namespace
