/*
 * Makes the single settings window controller over the six pane controllers and shows it from the
 * status menu. The controller lives in a function-local slot and is made on the first request. If
 * a pane is missing, the maker logs this and returns null, leaving the slot empty, so each later
 * request tries again. Showing lays the panes out on the first showing and cancels the status
 * menu's tracking. It then closes and reshows the window and brings it to the front.
 */
#include "settings/settings_window.h"

#include "base/delegate_action.h"
#include "base/log.h"
#include "menu/status_menu.h"
#include "platform/input/events.h"
#include "platform/system/system_info.h"
#include "settings/about_pane.h"
#include "settings/advanced_pane.h"
#include "settings/app_menu_pane.h"
#include "settings/displays_pane.h"
#include "settings/general_pane.h"
#include "settings/keyboard_pane.h"
#include "settings/panes.h"

namespace orvane {
namespace {

std::shared_ptr<SettingsWindowController>& windowControllerSlot() {
  static std::shared_ptr<SettingsWindowController> controller;
  return controller;
}

}  // namespace

void SettingsWindowController::keyDown(const platform::WidgetEvent& event) {
  // Events of any other type pass through with no effect.
  if (event.type != platform::WidgetEventType::keyDown) return;
  if ((event.modifierFlags & platform::ModifierFlag::deviceIndependentMask) == platform::ModifierFlag::command &&
      event.charactersIgnoringModifiers == "w")
    close();
}

std::shared_ptr<SettingsWindowController> makeSettingsWindowController() {
  const std::vector<std::pair<const char*, std::shared_ptr<PaneViewController>>> panes = {
      {"general", generalPane()},   {"displays", displaysPane()}, {"appMenu", appMenuPane()},
      {"keyboard", keyboardPane()}, {"advanced", advancedPane()}, {"about", aboutPane()},
  };
  std::vector<std::shared_ptr<platform::SettingsPane>> all;
  for (auto& [scene, pane] : panes) {
    // Stops at the first missing pane, so the log names only that one; the scene names exist only
    // for this message.
    if (!pane) {
      log(std::string("The settings window cannot be made: the storyboard has no settings pane \"") + scene + "\"");
      return nullptr;
    }
    all.push_back(pane);
  }
  // Toolbar items from system version 11 on; a segmented control on anything earlier.
  const auto style = platform::isOperatingSystemAtLeast(11) ? platform::SettingsWindowStyle::toolbarItems
                                                            : platform::SettingsWindowStyle::segmentedControl;
  return std::make_shared<SettingsWindowController>(std::move(all), style, platform::PaneSwitchAnimation::yes,
                                                    platform::SinglePaneToolbar::hidden);
}

std::shared_ptr<SettingsWindowController> settingsWindowController() {
  auto& slot = windowControllerSlot();
  // A null result is not cached, so after a failure every call retries, for example once the panes
  // have been reset.
  if (!slot) slot = makeSettingsWindowController();
  return slot;
}

void showSettingsWindow() {
  // Runs before the controller is fetched, so each pane's view is loaded and built before the
  // window first appears.
  if (settingsPanesNeedLayout) layoutSettingsPanes(false);
  statusMenu()->cancelTracking();
  auto controller = settingsWindowController();
  if (!controller) return;
  // Closing before showing applies even when the window is already open.
  controller->close();
  controller->show();
  if (auto& window = controller->window()) {
    // Both calls are made: the one that ignores which application is active, then the ordinary
    // one.
    window->orderFrontRegardless();
    window->orderFront();
  }
}

void addSettingsWindowActions(DelegateActionTable& table) {
  table["prefsClicked:"] = delegateAction([](platform::Object*) {
    log("Settings clicked");
    // Lays the panes out the first time, closes the menu and shows the window.
    showSettingsWindow();
  });
}

// Only the controller is dropped, and the next request makes a new one from whatever the pane
// accessors give then.
void resetSettingsWindow() { windowControllerSlot().reset(); }

}  // namespace orvane
