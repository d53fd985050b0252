// The debounced display reconfiguration pass.
#include "app/app_delegate.h"
#include "app/display_registry.h"
#include "base/log.h"
#include "controls/pass_services.h"
#include "controls/screensaver_dimming.h"
#include "controls/service_port_search.h"
#include "display/display_lookup.h"
#include "display/pass_steps.h"
#include "keyboard/keyboard.h"
#include "menu/status_menu.h"
#include "platform/input/shortcuts.h"
#include "settings/displays_pane.h"
#include "settings/keyboard_pane.h"
#include "settings/panes.h"
#include "virtual/dummy_services.h"

namespace orvane {

void AppDelegate::configureWithToken(std::int64_t token, ForcePass forcePass, FullPass fullPass) {
  const bool force = forcePass == ForcePass::yes;
  Token& t = *displayReconfigurationToken;
  if (!force && (token == 0 || isSleep)) {
    // A request: raise the number and let only the newest delayed block act.
    if (keyboard && keyboard->presslane) keyboard->presslane->stop();
    t.lastAccess = platform::secondsSinceReferenceDate();
    const std::int64_t n = t.value.value_or(0) + 1;
    t.value = n;
    reconfigurationPending_ = true;
    updateOverlays();
    if (isSleep) {
      log("Configure request received but the app is sleeping");
      return;
    }
    log("Configure request received, proceeding with token " + describe(n));
    platform::mainQueue().asyncAfter(kReconfigurationDelay, [n] {
      if (app) app->configureWithToken(n, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
    });
    return;
  }
  t.lastAccess = platform::secondsSinceReferenceDate();
  if (force || token == t.value.value_or(-1)) runPass(token, fullPass);
}

void AppDelegate::runPass(std::int64_t token, FullPass fullPass) {
  if (passRunning_) {
    // A pass started from inside a running pass (a step, or main-queue work run
    // by a modal loop inside it) would wait on the pass's own semaphore forever:
    // make it an ordinary request instead, made once the running pass is over
    // (a request made now would be cleared by the running pass itself).
    log("Configure with token " + describe(token) + " requested while a pass is running, deferred as a new request");
    platform::mainQueue().async([] {
      if (app) app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
    });
    return;
  }
  const bool wasSafeMode = safeMode;
  displayConfigurationSemaphore->wait();
  passRunning_ = true;
  log("Request for configure with token " + describe(token));
  if (fullPass == FullPass::yes) {
    removeAllDisplays();
    updateMenu();
    restoreColorTables(OriginalTables::keep, Reapply::skip, TableRewrite::none);
    destroyAllOverlays();
  }
  colorInterferenceCount = 0;
  Token& t = *displayReconfigurationToken;
  t.lastAccess = platform::secondsSinceReferenceDate();
  t.value.reset();
  reconfigurationPending_ = false;
  // The registry read that finds the displays' I2C services, shared by the
  // pass's own update and that of every display whose controllers it sets up.
  std::optional<ServicePortSearch::Pass> servicePortSearch;
  servicePortSearch.emplace();
  updateDisplays();
  disambiguateDisplayNames();
  applyCustomEDIDs();
  updateGlobalDisplayBounds();
  restoreColorTables(OriginalTables::read, Reapply::yes, TableRewrite::none);
  updateServicePorts();
  servicePortSearch.reset();  // later steps may plug virtual displays
  followAssociatedOrientation();
  if (!wasSafeMode) enforceAssociatedConnect();
  enforceAssociatedMirror();
  restartPipStreams();
  updateFullScreenStreamWindows();
  activateAssociatedFullScreenStreams();
  updateMenu();
  if (auto pane = displaysPane()) pane->rebuildPane();
  if (auto pane = keyboardPane()) pane->rebuildPane();
  platform::GlobalShortcuts::removeAllHandlers();
  keyboard->registerShortcuts();
  keyboard->setupMediaKeys();
  log("Configure with token " + describe(token) + " finished");
  updateStatusItemIcon();
  passRunning_ = false;
  displayConfigurationSemaphore->signal();
  enforceProtections();
  refreshBacklightState();
  resumeSeeksStoppedBySleep();
}

}  // namespace orvane
