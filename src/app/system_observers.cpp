// The system notifications and callbacks the app follows: sleep and wake with
// the temporary sleep display, lock and unlock, the screensaver, screen
// parameters and display profiles, a new audio output, night shift and the
// window server's reconfiguration callback.
#include <algorithm>

#include "app/app_delegate.h"
#include "app/screen_parameters.h"
#include "base/audio.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/blue_light.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "controls/screensaver_dimming.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/core/notification_names.h"
#include "platform/core/notifications.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/displays.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane {

// The virtual display made when sleep comes while a dummy is mirrored; empty otherwise, and
// emptied on wake.
std::shared_ptr<platform::VirtualDisplay> temporarySleepDisplay;

namespace {

// The smallest temporary sleep display.
constexpr std::uint32_t kMinimumTemporaryWidth = 800;
// The main display's current mode size raises these, never lowers them.
constexpr std::uint32_t kMinimumTemporaryHeight = 600;

// The displays of the device list, without mementos, in list order.
std::vector<std::shared_ptr<Display>> liveDisplays() { return allDisplays(); }

// Drops the virtual display of every dummy that should be connected, keeping
// its "isConnected" setting, so that it can be created again later.
void disconnectDummiesTemporarily() {
  // Only dummies whose isConnected setting is on are dropped; the isTemporarilyDisconnected mark
  // is what the unlock handler looks for when it reconnects them.
  for (auto& dummy : allDummies()) {
    if (!dummy->prefsBool(PrefKey::isConnected)) continue;
    dummy->virtualDisplay.reset();
    dummy->isTemporarilyDisconnected = true;
    log("Temporarily disconnected virtual display: " + dummy->name());
  }
}

// Exchanges the origins of two displays in one permanent configuration.
void swapOrigins(std::uint32_t first, platform::Point firstTo, std::uint32_t second, platform::Point secondTo) {
  // Both origins go into one transaction, so the two displays trade places in a single step.
  platform::ConfigurationRef config;
  platform::beginConfiguration(config);
  platform::configureDisplayOrigin(config, first, static_cast<std::int32_t>(firstTo.x),
                                   static_cast<std::int32_t>(firstTo.y));
  platform::configureDisplayOrigin(config, second, static_cast<std::int32_t>(secondTo.x),
                                   static_cast<std::int32_t>(secondTo.y));
  platform::completeConfiguration(config, platform::ConfigureOption::permanently);
}

// The main display is the one whose origin is (0, 0).
bool isAtZero(const platform::Rect& r) { return r.origin.x == 0 && r.origin.y == 0; }

}  // namespace

// Sleep and wake arrive from the workspace center, lock, unlock and screensaver from the
// distributed center, and audio, screen-parameter and profile changes from the default center on
// the main queue. Night shift and the reconfiguration callback only ask for a debounced pass.
void AppDelegate::registerObservers() {
  auto& workspace = platform::NotificationCenter::workspaceCenter();
  auto& distributed = platform::NotificationCenter::distributedCenter();
  auto& local = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  // Each handler reaches the delegate only while it lives.
  auto handler = [weakSelf](void (AppDelegate::*method)()) {
    return [weakSelf, method](const platform::Notification&) {
      if (auto self = weakSelf.lock()) ((*self).*method)();
    };
  };
  // Callbacks that may arrive off the main thread use this: the request runs at once on the main
  // thread, otherwise it is queued there.
  auto request = [] {
    auto call = [] {
      if (app) app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
    };
    if (platform::isMainThread())
      call();
    else
      platform::mainQueue().async(call);
  };
  // Screens-sleep and machine-sleep both reach sleepNotification; its isSleep guard turns the
  // second into a no-op.
  workspace.addObserver(platform::kWorkspaceScreensDidSleepNotification, handler(&AppDelegate::sleepNotification));
  workspace.addObserver(platform::kWorkspaceWillSleepNotification, handler(&AppDelegate::sleepNotification));
  workspace.addObserver(platform::kWorkspaceScreensDidWakeNotification, handler(&AppDelegate::wakeNotification));
  workspace.addObserver(platform::kWorkspaceDidWakeNotification, handler(&AppDelegate::wakeNotification));
  distributed.addObserver(platform::kScreenIsLockedNotification, handler(&AppDelegate::screenIsLockedNotification));
  distributed.addObserver(platform::kScreenIsUnlockedNotification,
                          handler(&AppDelegate::screenIsUnlockedNotification));
  local.addObserver(platform::kAudioDefaultOutputDeviceChangedNotification, handler(&AppDelegate::audioDeviceChanged),
                    nullptr, platform::mainQueue());
  local.addObserver(
      platform::kScreenParametersChangedNotification,
      [](const platform::Notification&) { screenParametersChanged(ScreenParametersCall::notification); },
      platform::applicationObject(), platform::mainQueue());
  // New display profiles make the color tables be read again and reapplied.
  local.addObserver(
      platform::kDisplayProfilesChangedNotification,
      [](const platform::Notification&) { restoreColorTables(OriginalTables::read, Reapply::yes, TableRewrite::none); }, platform::applicationObject(),
      platform::mainQueue());
  // The night-shift status block may run on any queue.
  blueLightClient().setStatusNotificationBlock([request](const platform::BlueLightStatus&) { request(); });
  // The arguments do not matter; the pass reads the whole picture again.
  platform::registerReconfigurationCallback([request](platform::DisplayID, std::uint32_t) { request(); });
  distributed.addObserver(platform::kScreensaverDidStartNotification,
                          handler(&AppDelegate::screensaverDidStartNotification));
  distributed.addObserver(platform::kScreensaverDidStopNotification,
                          handler(&AppDelegate::screensaverDidStopNotification));
}

// Runs once per sleep, whichever notification arrives first.
void AppDelegate::sleepNotification() {
  if (isSleep) return;
  isSleep = true;
  stopSeeksForSleep();
  if (keyboard && keyboard->presslane) keyboard->presslane->stop();
  for (auto& display : liveDisplays()) {
    // Only a hardware-brightness controller that is a DDC gets its backlight set before sleep,
    // waiting for the write.
    auto it = display->controller.find(Control::hardwareBrightness);
    if (it != display->controller.end())
      if (auto ddc = std::dynamic_pointer_cast<DDC>(it->second)) ddc->setBacklight(true, DDC::BacklightForce::no, DDC::BacklightWait::yes);
    if (auto stream = streamViewController(pipWindowOf(*display))) stream->stopStream();
  }
  // A temporary display is made only when there is a dummy, the setting does not disable it, and
  // some dummy's virtual display is in a hardware or software mirror set; a dummy with no virtual
  // display is checked as kNoDisplay.
  const auto dummies = allDummies();
  if (dummies.empty()) return;
  if (appPrefsBool(PrefKey::disableTempSleep)) return;
  const bool mirrored = std::any_of(dummies.begin(), dummies.end(), [](const std::shared_ptr<Dummy>& dummy) {
    const platform::DisplayID id = dummy->virtualDisplay ? dummy->virtualDisplay->displayID() : platform::kNoDisplay;
    return platform::displayIsInHardwareMirrorSet(id) || platform::displayIsInMirrorSet(id);
  });
  if (!mirrored) return;
  // The size is at least 800x600, or the main display's mode if larger in either side: a 1440x900
  // main gives 1440x900, a 640x480 main gives 800x600, and no main display found gives 800x600.
  std::uint32_t width = kMinimumTemporaryWidth, height = kMinimumTemporaryHeight;
  std::uint32_t mainWidth = 0, mainHeight = 0;
  for (auto& display : liveDisplays())
    if (isMainDisplay(display->identifier)) {
      mainWidth = display->currentMode.width;
      mainHeight = display->currentMode.height;
    }
  width = std::max(width, mainWidth);
  height = std::max(height, mainHeight);
  // The earlier one (if any) goes before the new one is made.
  temporarySleepDisplay.reset();
  temporarySleepDisplay = createVirtualDisplay(width, height, 1, SingleMode::yes, Portrait::no, "Dummy Temp", 0,
                                               HiDPI::yes, {60.0});
  // On failure temporarySleepDisplay stays empty and wake has nothing to drop.
  if (!temporarySleepDisplay) {
    log("Sleep intercepted, the temporary display could not be created");
    return;
  }
  // The logged size is what the system reports for the new display, not the size asked for.
  const auto bounds = platform::displayBounds(temporarySleepDisplay->displayID());
  log("Sleep intercepted, created temporary display of " + describe(static_cast<std::int64_t>(bounds.size.width)) +
      "x" + describe(static_cast<std::int64_t>(bounds.size.height)));
}

// Runs once per wake, matching the isSleep guard of sleepNotification.
void AppDelegate::wakeNotification() {
  if (!isSleep) return;
  temporarySleepDisplay.reset();
  for (auto& display : liveDisplays())
    if (auto stream = streamViewController(pipWindowOf(*display))) stream->startStream();
  // isSleep must be false before the request below: configureWithToken with token 0 only logs and
  // returns while the app is sleeping, so no pass would be scheduled.
  isSleep = false;
  takeBackChangesMadeAsleep();
  log("Wake intercepted, removed temporary display if present");
  if (appPrefsBool(PrefKey::reconnectAfterSleep)) {
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    // The delayed reconnect reaches the delegate only if it still lives.
    platform::mainQueue().asyncAfter(kReconnectAfterWakeDelay, [weakSelf] {
      if (auto self = weakSelf.lock()) self->reconnectDummiesAfterWake();
    });
  }
  // The pass this asks for ends by taking every ramp the sleep stopped the
  // rest of the way (resumeSeeksStoppedBySleep): until it has run the
  // monitors take no write.
  configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  refreshBacklightState();
  raiseDimmedBrightnessAfterWake();
}

// Skipped when sleep came again within the delay. Each connected dummy's virtual display is
// dropped and marked, then connect recreates it because of that mark.
void AppDelegate::reconnectDummiesAfterWake() {
  if (isSleep) return;
  log("Delayed reconnecting dummies after wake");
  for (auto& dummy : allDummies()) {
    if (!dummy->prefsBool(PrefKey::isConnected)) continue;
    dummy->virtualDisplay.reset();
    dummy->isTemporarilyDisconnected = true;
    log("Temporarily disconnected virtual display: " + dummy->name());
    dummy->connect(Dummy::ConnectIf::temporarilyDisconnected);
  }
}

// With the setting on, connected dummies are dropped until unlock. Then, for every display whose
// full-screen window is the main window and which is itself the main display, it trades origins
// with its full-screen target: A at (0, 0) and target B at (1920, 0) become A at (1920, 0) and B
// at (0, 0).
void AppDelegate::screenIsLockedNotification() {
  if (appPrefsBool(PrefKey::reconnectAfterLock)) {
    log("Disconnecting dummies on lock");
    disconnectDummiesTemporarily();
  }
  for (auto& display : liveDisplays()) {
    if (!fullScreenWindowOf(*display) || !streamWindows(*display).fullScreenWindowIsMain) continue;
    const auto own = platform::displayBounds(display->identifier);
    const auto target = platform::displayBounds(fullScreenTargetOf(*display));
    if (!isAtZero(own)) continue;
    swapOrigins(display->identifier, target.origin, fullScreenTargetOf(*display), {0, 0});
    log("Screen lock intercepted, main display swapped for full screen window");
  }
}

// Undoes the lock swap: when the target is at (0, 0), the target takes the display's origin and
// the display goes back to (0, 0); from A at (1920, 0) and B at (0, 0) this gives A (0, 0) and B
// (1920, 0). Only dummies marked as temporarily disconnected that should be connected are
// reconnected.
void AppDelegate::screenIsUnlockedNotification() {
  if (appPrefsBool(PrefKey::reconnectAfterLock)) {
    log("Reconnecting dummies after unlock");
    for (auto& dummy : allDummies())
      if (dummy->prefsBool(PrefKey::isConnected) && dummy->isTemporarilyDisconnected)
        dummy->connect(Dummy::ConnectIf::temporarilyDisconnected);
  }
  for (auto& display : liveDisplays()) {
    if (!fullScreenWindowOf(*display) || !streamWindows(*display).fullScreenWindowIsMain) continue;
    const auto own = platform::displayBounds(display->identifier);
    const auto target = platform::displayBounds(fullScreenTargetOf(*display));
    if (!isAtZero(target)) continue;
    swapOrigins(fullScreenTargetOf(*display), own.origin, display->identifier, {0, 0});
    log("Screen unlock intercepted, main display swapped for full screen window");
  }
  refreshBacklightState();
}

// The screensaver start dims; its stop only brings back the backlight state.
void AppDelegate::screensaverDidStartNotification() { dimForScreensaver(); }

void AppDelegate::screensaverDidStopNotification() { refreshBacklightState(); }

// Media keys are set up again for the new output device when a keyboard exists.
void AppDelegate::audioDeviceChanged() {
  Audio::refreshOutputDevice();
  if (keyboard) keyboard->setupMediaKeys();
}

}  // namespace orvane
