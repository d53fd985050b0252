/*
 * Drives the app delegate on a simulated clock and checks launch, the debounced
 * display-configuration passes, safe mode, reopening, termination, recovery from an oversized
 * settings file, update channels and crash reporting. Delegate launches the app and counts exact
 * log lines. Most tests then move the clock with advance and compare the lines logged after
 * markLog. Configuration requests share one token and schedule a pass one second later, and only
 * the newest token's pass runs. DelegateOnAMachine boots a simulated machine so that display and
 * audio changes come from the platform itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/app_delegate.h"
#include "app/application.h"
#include "support/app_fixture.h"
#include "base/crash_reporting.h"
#include "base/prefs.h"
#include "display/display.h"
#include "menu/status_menu.h"
#include "platform/core/log_sink.h"
#include "platform/core/notifications.h"
#include "platform/input/events.h"
#include "platform/sim/input.h"
#include "platform/sim/log.h"
#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "platform/system/audio_devices.h"
#include "support/property_lists.h"
#include "support/recorded.h"
#include "support/results.h"
#include "support/test_devices.h"

using namespace orvane;
using orvane_test::TestDummy;

namespace {

class Delegate : public orvane_test::AppTest {
 protected:
  // Launches the app and runs the end of launching; the first pass is then 1.0 s away.
  void launch() { launchApp(0); }
  // This counts whole log lines equal to the message, so the trailing space in the expected
  // strings must match.
  std::size_t count(const std::string& message) const {
    auto l = logged();
    return static_cast<std::size_t>(std::count(l.begin(), l.end(), message));
  }
};

TEST_F(Delegate, StartUpLogsItsStepsAndRunsTheFirstPassOneSecondLater) {
  launch();
  // Launch logs from "Initializing " to "Done initializing ", with the launch's configure request
  // in between.
  EXPECT_EQ(orvane_test::firstRecorded(logged(), "the log"), "Initializing ");
  EXPECT_EQ(orvane_test::lastRecorded(logged(), "the log"), "Done initializing ");
  EXPECT_TRUE(loggedInOrder({"Configure request received, proceeding with token 1 ", "Done initializing "}));
  ASSERT_TRUE(statusItem);
  EXPECT_TRUE(statusItem->isVisible);
  EXPECT_TRUE(app->updaterController->isStarted());
  EXPECT_TRUE(prefs().boolForKey("appAlreadyLaunched"));

  // At 0.999 s the pass has not run; the last 0.001 s puts the clock exactly 1.0 s after launch.
  advance(0.999);
  EXPECT_EQ(count("Request for configure with token 1 "), 0u);
  advance(0.001);
  EXPECT_EQ(count("Request for configure with token 1 "), 1u);
  EXPECT_EQ(count("Configure with token 1 finished "), 1u);
  // After the pass the token is idle, so any later block carrying this token does nothing.
  EXPECT_TRUE(app->displayReconfigurationToken->isIdle());
}

TEST_F(Delegate, RequestsWithinOneSecondRunOnePassWithTheNewestToken) {
  launch();
  advance(1.0);  // the launch request's pass
  markLog();
  const double start = platform::secondsSinceReferenceDate();
  // Each of the five requests comes 0.2 s after the previous one, within a second, so only the
  // fifth request's pass runs. It runs 1.0 s after that request, at 4 × 0.2 + 1.0 = 1.8 s from
  // start.
  for (int i = 0; i < 5; ++i) {
    app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
    if (i < 4) advance(0.2);
  }
  // After the idle launch pass the five requests number the token 1 to 5.
  EXPECT_EQ(app->displayReconfigurationToken->value, 5);
  advance(0.999);
  EXPECT_EQ(count("Request for configure with token 5 "), 0u);
  advance(0.001);
  EXPECT_NEAR(platform::secondsSinceReferenceDate() - start, 1.8, 1e-6);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(count("Request for configure with token " + std::to_string(n) + " "), 0u);
  EXPECT_EQ(count("Request for configure with token 5 "), 1u);
  EXPECT_EQ(count("Configure with token 5 finished "), 1u);
  EXPECT_TRUE(app->displayReconfigurationToken->isIdle());
  // Five more seconds fire every timer that is due, which shows no second pass was left scheduled.
  advance(5);
  EXPECT_EQ(count("Configure with token 5 finished "), 1u) << "nothing else was scheduled";
}

TEST_F(Delegate, RequestWhileAsleepSchedulesNothing) {
  launch();
  advance(1.0);
  // While asleep, a request only logs that it arrived and schedules nothing within the next
  // second.
  app->isSleep = true;
  markLog();
  app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  EXPECT_EQ(logged(), std::vector<std::string>{"Configure request received but the app is sleeping "});
  EXPECT_EQ(app->displayReconfigurationToken->value, 1);
  // This passes both when nothing is due and when the next timer is more than one second away.
  EXPECT_FALSE(clock().nextDue().has_value() && *clock().nextDue() <= platform::secondsSinceReferenceDate() + 1.0);
  // A delayed block that fires while asleep takes the request branch: it raises the number once more.
  app->configureWithToken(1, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  EXPECT_EQ(app->displayReconfigurationToken->value, 2);
  EXPECT_EQ(count("Request for configure with token 1 "), 0u);
}

TEST_F(Delegate, ForcedPassRunsAtOnceAndThePendingBlockDoesNothing) {
  launch();
  // A forced pass runs inside this call with token 0 and leaves the token idle.
  app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::no);
  EXPECT_EQ(count("Request for configure with token 0 "), 1u);
  EXPECT_TRUE(app->displayReconfigurationToken->isIdle());
  markLog();
  advance(2.0);
  EXPECT_TRUE(logged().empty()) << "the launch request's block found the token idle";
  // A positive token while nothing is pending compares against -1 and does nothing.
  app->configureWithToken(7, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  EXPECT_TRUE(logged().empty());
}

TEST_F(Delegate, FullPassDropsEveryDisplayAndKeepsVirtualDisplaysInOrder) {
  launch();
  advance(1.0);
  // Two ordinary displays are interleaved with two dummies, so the full pass has to keep the
  // dummies in the order they were added.
  for (auto id : {"display-a", "dummy-x", "display-b", "dummy-y"}) {
    std::shared_ptr<Device> d;
    if (std::string(id).starts_with("display"))
      d = std::make_shared<Display>(1, id, "Monitor", 1, 2, 3, IsVirtual::no, IsDummy::no, std::nullopt);
    else
      d = std::make_shared<TestDummy>(id);
    ASSERT_TRUE(addDevice(d));
  }
  app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::no);
  EXPECT_EQ(devices().size(), 4u) << "an ordinary pass drops nothing";
  // A full pass removes the non-virtual displays; the dummies remain, x before y.
  app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::yes);
  ASSERT_EQ(devices().size(), 2u);
  EXPECT_EQ(devices()[0]->prefsId(), "@1:Quillet.Dummy:dummy-x-");
  EXPECT_EQ(devices()[1]->prefsId(), "@1:Quillet.Dummy:dummy-y-");
}

TEST_F(Delegate, NestedPassBecomesARequestInsteadOfWaitingForever) {
  launch();
  advance(1.0);
  bool nested = false;
  // The echo hook sees each log line as it is written, so this re-enters configureWithToken while
  // the outer pass is still running. The flag limits that to one re-entry.
  platform::sim::setLogEcho([&](const std::string& m) {
    if (m == "Request for configure with token 0 " && !nested) {
      nested = true;
      app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::no);  // from inside the pass
    }
  });
  markLog();
  app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::no);
  platform::sim::setLogEcho(nullptr);
  EXPECT_TRUE(nested);
  // The outer pass finishes once; the inner forced call does not run in place and is logged as a
  // deferred request.
  EXPECT_EQ(count("Configure with token 0 finished "), 1u);
  EXPECT_EQ(count("Configure with token 0 requested while a pass is running, deferred as a new request "), 1u);
  // One second later the deferred request runs under token 1.
  advance(1.0);
  EXPECT_EQ(count("Configure request received, proceeding with token 1 "), 1u);
  EXPECT_EQ(count("Configure with token 1 finished "), 1u) << "the deferred request ran as an ordinary pass";
}

TEST_F(Delegate, SafeModeAlertComesFirstAndSafeModeEndsEightSecondsAfterItCloses) {
  // Holding Shift at launch starts safe mode; setting hideMenuIcon first shows that safe mode
  // clears it.
  prefs().set("hideMenuIcon", true);
  platform::sim::setModifierFlags(platform::ModifierFlag::shift);
  int itemsWhenShown = -1;
  // The responder runs while the alert is open, records how many status items exist at that
  // moment, and holds the alert for three seconds.
  platform::sim::setAlertResponder([&](const platform::sim::AlertRecord& a) {
    itemsWhenShown = platform::sim::statusItemsCreated();
    EXPECT_EQ(a.messageText, "Safe Mode Activated");
    platform::sleepSeconds(3.0);  // the person reads it for three seconds
    return platform::sim::AlertAnswer{};
  });
  const double start = platform::secondsSinceReferenceDate();
  launch();
  platform::sim::setAlertResponder(nullptr);
  EXPECT_EQ(itemsWhenShown, 0) << "the alert comes before the status item";
  EXPECT_FALSE(prefs().boolForKey("hideMenuIcon"));
  ASSERT_TRUE(statusItem);
  EXPECT_TRUE(statusItem->isVisible);
  EXPECT_TRUE(app->safeMode);
  // The eight-second timer starts when the alert closes, at start + 3.0. Advancing to 7.9 s after
  // that leaves safe mode on, and the last 0.1 s reaches 8 s.
  advance(start + 3.0 + 7.9 - platform::secondsSinceReferenceDate());
  EXPECT_TRUE(app->safeMode);
  EXPECT_EQ(count("Safe mode timer is now ticking (8 seconds) "), 0u);
  advance(0.1);
  EXPECT_FALSE(app->safeMode);
  EXPECT_EQ(count("Safe mode timer is now ticking (8 seconds) "), 1u);
}

TEST_F(Delegate, NoSafeModeWithoutShift) {
  launch();
  EXPECT_FALSE(app->safeMode);
  EXPECT_TRUE(platform::sim::alertsShown().empty());
}

TEST_F(Delegate, ReopenExplainsWhereTheAppLives) {
  launch();
  struct Case {
    bool hidden;
    const char* informativeStart;
  };
  // Both cases expect the same title with a different second paragraph, and both end with the icon
  // shown and one more pop-up.
  for (Case c : {Case{false, "To use the app, use the menu bar icon in the macOS menu bar!\n\nIf the menu bar icon is not"},
                 Case{true, "To use the app, use the menu bar icon in the macOS menu bar!\n\nThe menu bar icon was hidden"}}) {
    SCOPED_TRACE(c.hidden);
    prefs().set("hideMenuIcon", c.hidden);
    statusItem->isVisible = !c.hidden;
    const int popUps = statusItem->popUpCount();
    platform::sim::queueAlertAnswer({});
    ASSERT_TRUE(platform::sim::reopenApplication()) << "the person opens the app again";
    auto shown = orvane_test::lastRecorded(platform::sim::alertsShown(), "the alerts shown");
    EXPECT_EQ(shown.messageText, "The app is already running\u2026");
    EXPECT_EQ(shown.style, platform::AlertStyle::informational);
    EXPECT_TRUE(shown.informativeText.starts_with(c.informativeStart)) << shown.informativeText;
    EXPECT_FALSE(prefs().boolForKey("hideMenuIcon"));
    EXPECT_TRUE(statusItem->isVisible);
    EXPECT_EQ(statusItem->popUpCount(), popUps + 1);
  }
}

TEST_F(Delegate, APassThatFallsDueWhileAnAlertIsOpenRunsInsideIt) {
  launch();
  advance(1.0);
  app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  markLog();
  // The person reads the alert for two seconds; the pass falls due after one.
  platform::sim::setAlertResponder([this](const platform::sim::AlertRecord&) {
    advance(2.0);
    platform::logInfo("answered");
    return platform::sim::AlertAnswer{};
  });
  ASSERT_TRUE(platform::sim::reopenApplication());
  EXPECT_EQ(count("Configure with token 1 finished "), 1u);
  EXPECT_TRUE(loggedInOrder({"Configure with token 1 finished", "answered"}));
  EXPECT_TRUE(app->displayReconfigurationToken->isIdle());
}

TEST_F(Delegate, TerminationRunsOnce) {
  launch();
  advance(1.0);
  markLog();
  // Termination logs exactly these two lines and sets terminateCompleted.
  EXPECT_TRUE(appDelegate()->applicationShouldTerminate());
  appDelegate()->applicationWillTerminate();
  EXPECT_EQ(logged(), (std::vector<std::string>{"Terminating ", "Done terminating "}));
  EXPECT_TRUE(appDelegate()->terminateCompleted);
}

// A settings file beyond the size bound is moved aside: the app starts on
// its defaults, its termination waits until what it stored is saved, and the
// next launch reads that file as usual.
TEST_F(Delegate, ASettingsFileBeyondTheBoundsLeavesTheAppOnItsDefaults) {
  const std::string path = prefs().filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // This writes a small valid property list, then grows the file to 40 MiB (40u << 20 is 40 ×
  // 1,048,576 bytes).
  std::ofstream(path, std::ios::binary) << orvane_test::sharedListsPlist(9, 10);
  std::filesystem::resize_file(path, 40u << 20);  // sparse: refused on its size, never read
  prefs().reload();
  launch();
  // The oversized file is moved to the .corrupt path, and the launch still stores
  // appAlreadyLaunched on the defaults.
  EXPECT_TRUE(loggedContains("Settings file " + path + " could not be read (larger than"));
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
  EXPECT_TRUE(prefs().boolForKey("appAlreadyLaunched"));
  prefs().set("hideMenuIcon", true);
  terminateApplication();

  prefs().reload();  // nothing pending is dropped: the termination saved it all
  resetAppGlobals();
  markLog();
  launch();
  EXPECT_FALSE(loggedContains("could not be read"));
  EXPECT_TRUE(prefs().boolForKey("hideMenuIcon"));
  // No .corrupt-1 file appears, because the file saved at termination was read normally.
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
}

TEST_F(Delegate, UpdateChannelsFollowTheBetaSetting) {
  UpdaterDelegate d;
  // Without isBetaChannel no channels are allowed; with it, only "beta".
  EXPECT_TRUE(d.allowedChannels().empty());
  prefs().set("isBetaChannel", true);
  EXPECT_EQ(d.allowedChannels(), std::set<std::string>{"beta"});
}

TEST_F(Delegate, CrashReportingFollowsItsSettingAndNeverLogsTheEndpoint) {
  prefs().set("crashReportEndpoint", "https://reports.example.invalid/42");
  startCrashReporting();
  EXPECT_TRUE(platform::isCrashReporterRunning());
  // The endpoint must appear in no log line at all.
  for (auto& m : logged()) EXPECT_EQ(m.find("example.invalid"), std::string::npos) << m;
  platform::stopCrashReporter();
  // An endpoint the client refuses is reported, not announced as started.
  prefs().set("crashReportEndpoint", "file:///etc/passwd");
  markLog();
  startCrashReporting();
  EXPECT_FALSE(platform::isCrashReporterRunning());
  EXPECT_EQ(logged(), std::vector<std::string>{"Crash reporting could not be started "});
  // With disableCrashLogs set, starting crash reporting leaves the reporter off.
  prefs().set("disableCrashLogs", true);
  startCrashReporting();
  EXPECT_FALSE(platform::isCrashReporterRunning());
}

}  // namespace

namespace {

class DelegateOnAMachine : public Delegate {};

TEST_F(DelegateOnAMachine, WindowServerChangesAndANewAudioOutputAreFollowed) {
  bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  launch();
  advance(1.0);
  markLog();
  // The unplug reaches the app only when the main queue runs, which advance(0) does without moving
  // the clock.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(3)));
  EXPECT_TRUE(logged().empty()) << "the window server's callback arrives through the main queue";
  advance(0);
  ASSERT_TRUE(app->displayReconfigurationToken->value.has_value()) << "a pass was requested";
  // The token current at this moment is the one whose pass runs a second later.
  const auto newest = *app->displayReconfigurationToken->value;
  advance(1.0);
  EXPECT_EQ(count("Configure with token " + std::to_string(newest) + " finished "), 1u);
  EXPECT_TRUE(app->displayReconfigurationToken->isIdle());

  markLog();
  // Posting the default-output change makes the app log the new device at once, with no clock
  // movement.
  platform::NotificationCenter::defaultCenter().post(platform::kAudioDefaultOutputDeviceChangedNotification);
  EXPECT_TRUE(loggedContains("Audio device is now "));
}

}  // namespace
