/*
 * Holds one controller per settings pane, each made lazily, and runs rebuilds and layout across
 * them. The controllers live in a function-local Panes record. Each accessor has its LazyPane
 * instantiate the scene from mainStoryboard on the first call, then caches the outcome, an empty
 * one included. That cache lasts until resetSettingsPanes replaces the whole record. So
 * mainStoryboard must be set before any accessor is first called, or that pane stays empty until a
 * reset.
 */
#include "settings/panes.h"

#include <optional>

#include "settings/about_pane.h"
#include "settings/advanced_pane.h"
#include "settings/app_menu_pane.h"
#include "settings/displays_pane.h"
#include "settings/general_pane.h"
#include "settings/keyboard_pane.h"
#include "settings/settings_window.h"

namespace orvane {

std::shared_ptr<platform::Storyboard> mainStoryboard;
bool settingsPanesNeedLayout = true;

namespace {

// A pane global: made once on first use; stays empty when the scene is
// missing or of another class.
template <class Pane>
struct LazyPane {
  // The outer optional tells "not tried yet" apart from "tried and got null", so a missing scene
  // is not instantiated again on every call.
  std::optional<std::shared_ptr<Pane>> made;

  std::shared_ptr<Pane> get(const char* sceneIdentifier) {
    // objectAs gives null when the scene's controller is of another class; that null is cached
    // just like a pane that was found.
    if (!made) made = mainStoryboard ? platform::objectAs<Pane>(mainStoryboard->instantiateController(sceneIdentifier))
                                     : nullptr;
    return *made;
  }
};

struct Panes {
  LazyPane<GeneralViewController> general;
  LazyPane<DisplaysViewController> displays;
  LazyPane<AppMenuViewController> appMenu;
  LazyPane<KeyboardViewController> keyboard;
  LazyPane<AdvancedViewController> advanced;
  LazyPane<AboutViewController> about;
};

Panes& panes() {
  static Panes p;
  return p;
}

void layOut(const std::shared_ptr<PaneViewController>& pane) {
  // Calling view() loads the view the first time, which runs viewDidLoad and builds the pane
  // before the layout pass.
  if (pane) pane->view()->layoutSubtreeIfNeeded();
}

void rebuild(const std::shared_ptr<PaneViewController>& pane) {
  if (pane) pane->rebuildPane();
}

}  // namespace

std::shared_ptr<GeneralViewController> generalPane() { return panes().general.get("general"); }
std::shared_ptr<DisplaysViewController> displaysPane() { return panes().displays.get("displays"); }
std::shared_ptr<AppMenuViewController> appMenuPane() { return panes().appMenu.get("appMenu"); }
std::shared_ptr<KeyboardViewController> keyboardPane() { return panes().keyboard.get("keyboard"); }
std::shared_ptr<AdvancedViewController> advancedPane() { return panes().advanced.get("advanced"); }
std::shared_ptr<AboutViewController> aboutPane() { return panes().about.get("about"); }

void refreshSettingsPanes() {
  rebuild(generalPane());
  rebuild(displaysPane());
  rebuild(appMenuPane());
  rebuild(keyboardPane());
  rebuild(advancedPane());
}

void layoutSettingsPanes(bool generalOnly) {
  layOut(generalPane());
  if (generalOnly) return;
  // Cleared only on a full pass, so a General-only layout still leaves the first showing to lay
  // out every pane.
  settingsPanesNeedLayout = false;
  layOut(displaysPane());
  layOut(appMenuPane());
  layOut(keyboardPane());
  layOut(advancedPane());
  layOut(aboutPane());
}

void resetSettingsPanes() {
  resetSettingsWindow();
  // A fresh record drops every cached controller and every cached null, so the next accessor calls
  // instantiate from the storyboard again.
  panes() = {};
  settingsPanesNeedLayout = true;
}

}  // namespace orvane
