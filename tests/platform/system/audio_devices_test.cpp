#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/bundle.h"
#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/system/accessibility.h"
#include "platform/system/audio_devices.h"
#include "platform/system/crash_reporter.h"
#include "platform/system/launch_at_login.h"
#include "platform/system/osd_manager.h"
#include "platform/system/sound_player.h"
#include "platform/system/temporary_files.h"
#include "platform/system/updater.h"
#include "platform/system/workspace.h"
#include "support/fresh_machine.h"
#include "support/text_patterns.h"

using namespace platform;
using machine::AudioDeviceDescription;

namespace {

class SystemServices : public orvane_test::FreshMachine {};

TEST_F(SystemServices, AudioDevicesComeFromTheMachineAndAnnounceChangesOnTheMainQueue) {
  machine::MachineDescription m;
  m.audioDevices = {{"MacBook Pro Speakers", true, false}, {"Norvik Q2790", false, true}};
  m.beepFeedback = true;
  std::string error;
  ASSERT_TRUE(sim::bootMachine(m, error)) << error;

  auto device = defaultOutputDevice();
  ASSERT_TRUE(device);
  EXPECT_EQ(device->name, "Norvik Q2790");
  EXPECT_FALSE(audioDeviceHasVirtualMainVolume(device->id, AudioScope::output));
  EXPECT_EQ(UserDefaults::global().integerForKey("com.apple.sound.beep.feedback"), 1);

  int changes = 0;
  NotificationCenter::defaultCenter().addObserver(kAudioDefaultOutputDeviceChangedNotification, [&](const Notification&) {
    EXPECT_TRUE(isMainThread());
    ++changes;
  });
  ASSERT_TRUE(sim::setDefaultOutputDevice("MacBook Pro Speakers"));
  EXPECT_EQ(changes, 0);
  advance(0);
  EXPECT_EQ(changes, 1);
  device = defaultOutputDevice();
  EXPECT_TRUE(audioDeviceHasVirtualMainVolume(device->id, AudioScope::output));
  EXPECT_FALSE(audioDeviceHasVirtualMainVolume(device->id, AudioScope::input));

  EXPECT_FALSE(sim::setDefaultOutputDevice("Headphones"));
  ASSERT_TRUE(sim::setDefaultOutputDevice(std::nullopt));
  EXPECT_FALSE(defaultOutputDevice());
}

TEST_F(SystemServices, MalformedAudioDevicesFailTheBootNamingTheField) {
  struct Case {
    std::vector<AudioDeviceDescription> devices;
    std::string field;
  } cases[] = {
      {{{"", true, false}}, "audioDevices[0].name"},
      {{{"A", true, false}, {"A", true, false}}, "audioDevices[1].name"},
      {{{"A", true, true}, {"B", true, true}}, "audioDevices[1].isDefault"},
  };
  for (auto& c : cases) {
    machine::MachineDescription m;
    m.sourcePath = "machines/x.json";
    m.audioDevices = c.devices;
    std::string error;
    EXPECT_FALSE(sim::bootMachine(m, error));
    EXPECT_NE(error.find("machines/x.json: " + c.field), std::string::npos) << error;
  }
  machine::MachineDescription none;
  std::string error;
  ASSERT_TRUE(sim::bootMachine(none, error));
  EXPECT_FALSE(defaultOutputDevice());
}

TEST_F(SystemServices, OSDShowsAreRecordedWhileTheManagerExists) {
  advance(2.5);
  ASSERT_NE(OSDManager::shared(), nullptr);
  OSDManager::shared()->showImage(OSDImageNumber::brightness, 2, 500, 1000, 32, 64, false);
  OSDManager::shared()->showImage(OSDImageNumber::volume, 3, 500, 1000);
  sim::setOSDAvailable(false);
  EXPECT_EQ(OSDManager::shared(), nullptr);

  auto shows = sim::osdShows();
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0].image, OSDImageNumber::brightness);
  EXPECT_TRUE(shows[0].withLevel);
  EXPECT_EQ(shows[1].image, OSDImageNumber::volume);
  EXPECT_FALSE(shows[1].withLevel);
  EXPECT_EQ(shows[0].displayID, 2u);
  EXPECT_EQ(shows[0].priority, 500);
  EXPECT_EQ(shows[0].msecUntilFade, 1000);
  EXPECT_EQ(shows[0].filledChiclets, 32);
  EXPECT_EQ(shows[0].totalChiclets, 64);
  EXPECT_DOUBLE_EQ(shows[0].time, sim::kVirtualEpoch + 2.5);
}

TEST_F(SystemServices, AccessibilityPromptOnlyWhenAskedAndUntrusted) {
  EXPECT_FALSE(isProcessTrustedForAccessibility());
  advance(1.5);
  EXPECT_FALSE(isProcessTrustedForAccessibility(true));
  sim::setAccessibilityTrusted(true);
  EXPECT_TRUE(isProcessTrustedForAccessibility(true));
  EXPECT_EQ(sim::accessibilityPromptCount(), 1);
  EXPECT_EQ(sim::accessibilityPrompts(), std::vector<double>{sim::kVirtualEpoch + 1.5});
}

// The machine says whether the person has allowed the app; one that does not
// say has not (a fresh Mac trusts no app).
TEST_F(SystemServices, TheMachineSaysWhetherTheAppIsTrusted) {
  for (bool trusted : {true, false}) {
    std::string error;
    auto m = sim::parseMachineDescription(trusted ? R"({"accessibilityTrusted": true})" : "{}", "t.json", error);
    ASSERT_TRUE(m) << error;
    ASSERT_TRUE(sim::bootMachine(*m, error)) << error;
    EXPECT_EQ(isProcessTrustedForAccessibility(), trusted);
  }
}

TEST_F(SystemServices, LoginItemRegistersAndReportsRefusals) {
  std::string error;
  EXPECT_FALSE(unregisterMainAppLoginItem(error));
  ASSERT_TRUE(registerMainAppLoginItem(error));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);
  sim::setLoginItemFailures(false, true);
  EXPECT_FALSE(unregisterMainAppLoginItem(error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);

  // The legacy helper appears in the job list while enabled.
  const std::string helper = "app.orvane.OrvaneHelper";
  ASSERT_TRUE(setLoginHelperEnabled(helper, true));
  auto jobs = loginJobDictionaries();
  ASSERT_TRUE(jobs && jobs->size() == 1);
  EXPECT_EQ(jobs->at(0), Value(Dictionary{{"Label", helper}, {"OnDemand", true}}));
  ASSERT_TRUE(setLoginHelperEnabled(helper, false));
  EXPECT_TRUE(loginJobDictionaries()->empty());
  sim::setLoginJobs(std::nullopt);
  EXPECT_FALSE(setLoginHelperEnabled(helper, true));
}

class BetaDelegate : public UpdaterDelegate {
 public:
  std::set<std::string> allowedChannels() const override {
    return UserDefaults::standard().boolForKey("isBetaChannel") ? std::set<std::string>{"beta"}
                                                                 : std::set<std::string>{};
  }
};

TEST_F(SystemServices, UpdaterAsksItsDelegateForChannelsAtEachCheck) {
  UpdaterController updater(false, std::make_shared<BetaDelegate>());
  EXPECT_FALSE(updater.checkForUpdates());  // not started yet
  UpdaterController::setAutomaticallyChecksForUpdates(true);
  EXPECT_TRUE(UserDefaults::standard().boolForKey(kUpdaterAutomaticChecksKey));
  updater.startUpdater();
  UserDefaults::standard().set("isBetaChannel", true);
  EXPECT_TRUE(updater.checkForUpdates());

  auto r = sim::updaterRecord();
  EXPECT_EQ(r.controllersCreated, 1);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.backgroundChecks, 1);
  EXPECT_EQ(r.userChecks, 1);
  EXPECT_EQ(r.channelsAtLastCheck, std::vector<std::string>{"beta"});
}

TEST_F(SystemServices, CrashReporterKeepsItsEndpointOutOfTheLog) {
  CrashReporterOptions options;
  options.endpoint = "https://reports.example.invalid/api/7";
  options.clientKey = "k-1234";
  ASSERT_TRUE(startCrashReporter(options));
  EXPECT_TRUE(isCrashReporterRunning());
  stopCrashReporter();
  EXPECT_FALSE(isCrashReporterRunning());
  options.endpoint = "reports.example.invalid";
  EXPECT_FALSE(startCrashReporter(options));
  EXPECT_FALSE(isCrashReporterRunning());

  auto calls = sim::crashReporterCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].start && calls[0].accepted);
  EXPECT_EQ(calls[0].options.endpoint, "https://reports.example.invalid/api/7");
  EXPECT_FALSE(calls[1].start);
  EXPECT_FALSE(calls[2].accepted);
  EXPECT_FALSE(loggedContains("reports.example.invalid"));
  EXPECT_FALSE(loggedContains("k-1234"));
}

TEST_F(SystemServices, WorkspaceOpensPanesAndURLsAndPostsSleep) {
  EXPECT_TRUE(openFile("/System/Library/PreferencePanes/Displays.prefPane"));
  EXPECT_TRUE(openFile("/System/Library/PreferencePanes/Sound.prefPane"));
  EXPECT_FALSE(openFile("/Users/nobody/missing.txt"));
  EXPECT_TRUE(openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
  EXPECT_FALSE(openURL("no scheme here"));
  auto opened = sim::openedItems();
  ASSERT_EQ(opened.size(), 5u);
  EXPECT_EQ(opened[0].target, "/System/Library/PreferencePanes/Displays.prefPane");
  EXPECT_FALSE(opened[2].opened);
  EXPECT_TRUE(opened[3].isURL);

  std::vector<std::string> seen;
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
    seen.push_back(n.name + " " + (app ? app->bundleIdentifier.value_or("?") : "none") + " " +
                   (app ? std::to_string(app->processIdentifier) : "") + (isMainThread() ? "" : " off main"));
  });
  EXPECT_TRUE(sim::launchApplication("com.spotify.client"));
  EXPECT_FALSE(sim::launchApplication("com.spotify.client"));
  EXPECT_TRUE(seen.empty());  // announced on the main queue
  advance(0);
  EXPECT_TRUE(sim::activateApplication("com.spotify.client"));
  EXPECT_TRUE(sim::activateApplication(bundleIdentifier()));
  EXPECT_TRUE(sim::terminateApplication("com.spotify.client"));
  EXPECT_FALSE(sim::terminateApplication("com.spotify.client"));
  EXPECT_FALSE(sim::activateApplication("org.videolan.vlc"));
  advance(0);
  const std::string pid = std::to_string(currentApplication()->processIdentifier);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      std::string(kWorkspaceDidLaunchApplicationNotification) + " com.spotify.client 501",
                      std::string(kWorkspaceDidActivateApplicationNotification) + " com.spotify.client 501",
                      std::string(kWorkspaceDidActivateApplicationNotification) + " " + bundleIdentifier() + " " + pid,
                      std::string(kWorkspaceDidTerminateApplicationNotification) + " com.spotify.client 501"}));
  EXPECT_EQ(runningApplications().size(), 1u);
  EXPECT_FALSE(applicationOfNotification(Notification{}));
}

TEST_F(SystemServices, DistributedPostsOfThisProcessAreLoggedAndOthersAreNot) {
  std::vector<std::string> seen;
  NotificationCenter::distributedCenter().addObserver("PresslaneDidStart", [&](const Notification& n) {
    seen.push_back(n.objectText.value_or("none"));
  });
  Notification own;
  own.name = "PresslaneDidStart";
  own.objectText = bundleIdentifier();
  NotificationCenter::distributedCenter().post(own);
  sim::postDistributedAsOtherApplication("PresslaneDidStart", "com.example.player");
  EXPECT_EQ(seen, (std::vector<std::string>{bundleIdentifier(), "com.example.player"}));
  auto posts = sim::distributedPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].name, "PresslaneDidStart");
  EXPECT_EQ(posts[0].object, bundleIdentifier());

  // Inspection keeps the last 256 posts and counts them all.
  for (int i = 0; i < 300; ++i) {
    own.objectText = std::to_string(i);
    NotificationCenter::distributedCenter().post(own);
  }
  posts = sim::distributedPosts();
  EXPECT_EQ(sim::distributedPostCount(), 301u);
  ASSERT_EQ(posts.size(), 256u);
  EXPECT_EQ(posts.front().object, "44");
  EXPECT_EQ(posts.back().object, "299");
}

TEST_F(SystemServices, SoundPlayerLoadsSystemSoundsAndFilesUnderTheRoot) {
  const std::string volume = "/System/Library/LoginPlugins/BezelServices.loginPlugin/Contents/Resources/volume.aiff";
  std::string error;
  auto player = SoundPlayer::load(volume, error);
  ASSERT_NE(player, nullptr) << error;
  player->setVolume(3.0f);
  EXPECT_TRUE(player->play());
  ASSERT_EQ(sim::soundsPlayed().size(), 1u);
  EXPECT_EQ(sim::soundsPlayed()[0].path, volume);
  EXPECT_FLOAT_EQ(sim::soundsPlayed()[0].volume, 1.0f);

  sim::setSystemSoundAvailable(volume, false);
  EXPECT_EQ(SoundPlayer::load(volume, error), nullptr);
  EXPECT_NE(error.find("volume.aiff"), std::string::npos);

  std::filesystem::create_directories(hostPath("/Users/me"));
  std::ofstream(hostPath("/Users/me/beep.aiff")) << "FORM";
  EXPECT_NE(SoundPlayer::load("/Users/me/beep.aiff", error), nullptr);
}

TEST_F(SystemServices, TemporaryFolderIsInsideTheRootAndUUIDsFollowTheSeed) {
  const std::string tmp = temporaryDirectory();
  EXPECT_EQ(tmp.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(hostPath(tmp)));
  EXPECT_EQ(hostPath(tmp).string().rfind(fileSystemRoot().string(), 0), 0u);

  sim::seedUUIDs(7);
  const std::string a = newUUIDString(), b = newUUIDString();
  sim::seedUUIDs(7);
  EXPECT_EQ(newUUIDString(), a);
  EXPECT_NE(a, b);
  EXPECT_TRUE(orvane_test::regexMatch(a, "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")) << a;
}

}  // namespace
