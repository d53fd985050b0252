/*
 * Implements the delegate's start-up, safe mode, reopen and termination handlers. Launch stores
 * the delegate in `app` first, then runs the steps that reach it: crash reporting, safe mode,
 * defaults, the key monitor, the status item, the dummies, the first configuration pass, the
 * updater and the observers. Safe mode ends on a main-queue timer that finds the delegate again
 * through appDelegate(). Termination can be entered from both system callbacks, and
 * terminateCompleted makes the later entry return at once.
 */
#include "app/app_delegate.h"

#include "app/display_registry.h"
#include "base/audio.h"
#include "base/crash_reporting.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/system_queries.h"
#include "controls/blue_light.h"
#include "controls/pass_services.h"
#include "display/display.h"
#include "keyboard/keyboard.h"
#include "menu/status_menu.h"
#include "platform/core/notifications.h"
#include "platform/graphics/display_configuration.h"
#include "platform/input/events.h"
#include "platform/system/audio_devices.h"
#include "platform/widgets/alert.h"
#include "settings/general_pane.h"
#include "settings/panes.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_windows.h"

namespace orvane {

namespace {

// Gives a display back the ambient-light compensation the app turned off.
void restoreAutoBrightnessForTermination(Display& display) { display.restoreAmbientLightCompensation(); }

}  // namespace

std::set<std::string> allowedUpdateChannels() {
  if (appPrefsBool(PrefKey::isBetaChannel)) return {"beta"};
  return {};
}

// Forwards to allowedUpdateChannels, so the preference is read at each query.
std::set<std::string> UpdaterDelegate::allowedChannels() const { return allowedUpdateChannels(); }

// Null when `app` is unset or holds an AppState of another type.
std::shared_ptr<AppDelegate> appDelegate() { return std::dynamic_pointer_cast<AppDelegate>(app); }

// The semaphore starts with one permit. The update controller is handed updaterHandler, so channel
// questions come back to allowedUpdateChannels. The controller map is emptied and then given only
// the blue-light control.
AppDelegate::AppDelegate() {
  isSleep = false;
  displayReconfigurationToken = std::make_shared<Token>();
  keyboard = std::make_shared<Keyboard>();
  isImac = false;
  safeMode = false;
  displayConfigurationSemaphore = std::make_shared<platform::Semaphore>(1);
  controller.clear();
  terminateCompleted = false;
  updaterHandler = std::make_shared<UpdaterDelegate>();
  updaterController = std::make_shared<platform::UpdaterController>(false, updaterHandler);
  controller[Control::blueLight] = BlueLight::make();
}

void AppDelegate::applicationDidFinishLaunching() {
  log("Initializing");
  // Set before the other steps, because anything they start that calls appDelegate() reads `app`.
  app = shared_from_this();
  startCrashReporting();
  checkSafeMode();
  isImac = machineModel().find("iMac") != std::string::npos;
  applyFirstLaunchDefaults();
  // The monitor is owned by the keyboard, so capturing the keyboard strongly would form a cycle
  // that keeps both alive. Once the keyboard is gone, the handler answers false.
  std::weak_ptr<Keyboard> weakKeyboard = keyboard;
  keyboard->carbonEventMonitor = std::make_shared<CarbonLocalEventMonitor>(
      std::set<CarbonLocalEventMonitor::EventType>{CarbonLocalEventMonitor::EventType::keyDown,
                                                   CarbonLocalEventMonitor::EventType::keyRepeat},
      CarbonLocalEventMonitor::Target::application, [weakKeyboard](const platform::Event& event) {
        auto k = weakKeyboard.lock();
        return k && k->handleLocalKeyEvent(event);
      });
  setUpStatusItem();
  restoreDummies();
  Audio::refreshOutputDevice();
  // The first pass: token 0, neither forced nor full.
  configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  updaterController->startUpdater();
  registerObservers();
  if (auto pane = generalPane()) pane->view()->layoutSubtreeIfNeeded();
  log("Done initializing");
}

void AppDelegate::checkSafeMode() {
  // Shift is not held: safeMode stays false and no alert is shown.
  if ((platform::currentModifierFlags() & platform::ModifierFlag::shift) == 0) return;
  safeMode = true;
  prefs().set(prefsKey(PrefKey::hideMenuIcon), false);
  platform::Alert alert;
  alert.messageText = "Safe Mode Activated";
  alert.informativeText =
      "The SHIFT key was pressed during launch. The app started in safe mode. \n\nDummies are not connected "
      "automatically, brightness and other adjustments are not restored and reverted to defaults, custom EDIDs are "
      "not automatically applied.";
  alert.runModal();
  // runModal blocks, so the 8-second timer starts only after the alert is dismissed.
  platform::mainQueue().asyncAfter(kSafeModeDuration, [] {
    if (auto delegate = appDelegate()) delegate->endSafeMode();
  });
}

void AppDelegate::endSafeMode() {
  log("Safe mode timer is now ticking (8 seconds)");
  safeMode = false;
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
  platform::Alert alert;
  alert.alertStyle = platform::AlertStyle::informational;
  alert.messageText = "The app is already running\u2026";
  // The icon is shown and visible, so the alert only points to it. Otherwise the icon is made
  // visible, the preference is cleared and the panes are refreshed, so the menu can pop up from
  // it.
  if (!appPrefsBool(PrefKey::hideMenuIcon) && statusItem && statusItem->isVisible) {
    alert.informativeText =
        "To use the app, use the menu bar icon in the macOS menu bar!\n\nIf the menu bar icon is not visible "
        "(obstructed), you can rearrange the menu bar layout or increase resolution to allow for more space in the "
        "menu bar.";
  } else {
    if (statusItem) statusItem->isVisible = true;
    prefs().set(prefsKey(PrefKey::hideMenuIcon), false);
    refreshSettingsPanes();
    alert.informativeText =
        "To use the app, use the menu bar icon in the macOS menu bar!\n\nThe menu bar icon was hidden but it is now "
        "set to visible. You can hide it again in Settings.";
  }
  // The menu opens once the person has read the alert; an alert the run's end
  // closed opens nothing.
  if (alert.runModal() != platform::kModalResponseAbort && statusItem) statusItem->popUpMenu();
  // False, for every reopen.
  return false;
}

void AppDelegate::refreshSettingsPanes() { orvane::refreshSettingsPanes(); }
void AppDelegate::updateMenu() { orvane::updateMenu(); }
void AppDelegate::closeStatusMenu() { statusMenu()->cancelTrackingWithoutAnimation(); }
bool AppDelegate::isDummyDisplayPresent() const { return orvane::isDummyDisplayPresent(); }
bool AppDelegate::isVirtualDisplayPresent() const { return orvane::isVirtualDisplayPresent(); }
int AppDelegate::appDisconnectedDisplayCount() const { return orvane::appDisconnectedDisplayCount(); }

// Termination is always allowed. The later applicationWillTerminate finds terminateCompleted set
// and does nothing.
bool AppDelegate::applicationShouldTerminate() {
  prepareForTermination();
  return true;
}

void AppDelegate::applicationWillTerminate() { prepareForTermination(); }

void AppDelegate::prepareForTermination() {
  if (terminateCompleted) return;
  log("Terminating");
  std::vector<std::shared_ptr<Display>> displays;
  // Only Display devices that are not mementos are worked on. They are gathered before any of them
  // is changed.
  for (auto& device : devices())
    if (auto display = std::dynamic_pointer_cast<Display>(device); display && !display->isMemento)
      displays.push_back(display);
  for (auto& display : displays) {
    streamWindows(*display).destroyFullScreenStreamWindow();
    switchDDCBacklightOnForTermination(*display);
    // Ambient-light compensation is given back only if the app turned it off, for the controller
    // seek or for upscaling, and the display has auto brightness.
    const DisplayRestoreState& held = display->restoreState;
    if ((held.autoBrightnessDisabledForControllerSeek || held.autoBrightnessDisabledForUpscaling) &&
        display->hasAutoBrightness)
      restoreAutoBrightnessForTermination(*display);
  }
  // The backlight requests above only queue DDC writes; give them a bounded
  // moment to reach the monitors before the process ends.
  if (!waitForDDCQueueToDrain(kTerminationDDCDrainLimit))
    log("DDC writes were still pending when termination stopped waiting");
  // Set even when the drain timed out, so a second callback does not wait again.
  terminateCompleted = true;
  log("Done terminating");
}

}  // namespace orvane
