/*
 * Exercises the workspace against the simulated services. Opening files and URLs is recorded
 * whether or not it succeeds. Sleep and wake notifications arrive in the order they are simulated.
 * Application launch, activation and termination are announced only when the main queue runs, with
 * the bundle identifier and process number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/bundle.h"
#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/sim/services.h"
#include "platform/system/workspace.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, WorkspaceOpensPanesAndURLsAndPostsSleep) {
  EXPECT_TRUE(openFile("/System/Library/PreferencePanes/Displays.prefPane"));
  EXPECT_TRUE(openFile("/System/Library/PreferencePanes/Sound.prefPane"));
  EXPECT_FALSE(openFile("/Users/nobody/missing.txt"));
  EXPECT_TRUE(openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
  EXPECT_FALSE(openURL("no scheme here"));
  auto opened = sim::openedItems();
  // Five records for five attempts: failed opens are recorded too.
  ASSERT_EQ(opened.size(), 5u);
  EXPECT_EQ(opened[0].target, "/System/Library/PreferencePanes/Displays.prefPane");
  EXPECT_FALSE(opened[2].opened);
  EXPECT_TRUE(opened[3].isURL);

  std::vector<std::string> seen;
  // An empty name receives every notification, so all four sleep and wake names arrive.
  NotificationCenter::workspaceCenter().addObserver("", [&](const Notification& n) { seen.push_back(n.name); });
  sim::sleepScreens();
  sim::systemWillSleep();
  sim::wakeScreens();
  sim::systemDidWake();
  EXPECT_EQ(seen, (std::vector<std::string>{kWorkspaceScreensDidSleepNotification, kWorkspaceWillSleepNotification,
                                            kWorkspaceScreensDidWakeNotification, kWorkspaceDidWakeNotification}));
}

TEST_F(SystemServices, WorkspaceAnnouncesApplicationsOnTheMainQueue) {
  std::vector<std::string> seen;
  NotificationCenter::workspaceCenter().addObserver("", [&](const Notification& n) {
    auto app = applicationOfNotification(n);
    // Each entry is the name, the bundle identifier ("?" if absent), the process number, and " off
    // main" if delivered off the main thread. The expected list has no such suffix.
    seen.push_back(n.name + " " + (app ? app->bundleIdentifier.value_or("?") : "none") + " " +
                   (app ? std::to_string(app->processIdentifier) : "") + (isMainThread() ? "" : " off main"));
  });
  EXPECT_TRUE(sim::launchApplication("com.spotify.client"));
  // Launching an application that is already running fails.
  EXPECT_FALSE(sim::launchApplication("com.spotify.client"));
  // Nothing is delivered until the main queue runs.
  EXPECT_TRUE(seen.empty());  // announced on the main queue
  advance(0);
  EXPECT_TRUE(sim::activateApplication("com.spotify.client"));
  // Activating the app itself is announced with its own process number.
  EXPECT_TRUE(sim::activateApplication(bundleIdentifier()));
  EXPECT_TRUE(sim::terminateApplication("com.spotify.client"));
  EXPECT_FALSE(sim::terminateApplication("com.spotify.client"));
  // Neither a second termination nor activating an application that is not running posts anything.
  EXPECT_FALSE(sim::activateApplication("org.videolan.vlc"));
  advance(0);
  const std::string pid = std::to_string(currentApplication()->processIdentifier);
  // The simulated launch gives this application the process number 501.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      std::string(kWorkspaceDidLaunchApplicationNotification) + " com.spotify.client 501",
                      std::string(kWorkspaceDidActivateApplicationNotification) + " com.spotify.client 501",
                      std::string(kWorkspaceDidActivateApplicationNotification) + " " + bundleIdentifier() + " " + pid,
                      std::string(kWorkspaceDidTerminateApplicationNotification) + " com.spotify.client 501"}));
  EXPECT_EQ(runningApplications().size(), 1u);
  // A notification with no application yields none.
  EXPECT_FALSE(applicationOfNotification(Notification{}));
}

}  // namespace
