// The settings window: the settings-window library's controller made from the
// six panes, shown from the status menu's Settings button, closed with
// Command-W.
#pragma once

#include <memory>

#include "base/delegate_action.h"
#include "platform/widgets/settings_window.h"

namespace orvane {

// The library's window controller, which also closes the window on Command-W.
class SettingsWindowController : public platform::SettingsWindowController {
 public:
  using platform::SettingsWindowController::SettingsWindowController;
  // Command alone (no other device-independent modifier, Caps Lock included)
  // with "w" closes the window; every other key is ignored.
  void keyDown(const platform::WidgetEvent& event) override;
};

// The window controller over the six panes in toolbar order: toolbar items
// from macOS 11 on, a segmented control before; none (logged) when a pane is
// missing, since the window needs every one.
std::shared_ptr<SettingsWindowController> makeSettingsWindowController();
// Made on first use and kept for the rest of the run; empty while a pane is missing.
std::shared_ptr<SettingsWindowController> settingsWindowController();

// The status menu's Settings button: every pane is built before the first
// showing, the menu closes, and the window is closed and shown again at the
// pane the library chooses, in front of every other application's windows.
void showSettingsWindow();

// Adds "prefsClicked:" (the status menu's Settings button: logs it and shows
// the window) to the delegate's table.
void addSettingsWindowActions(DelegateActionTable& table);

// Forgets the window controller (a fresh start; part of resetSettingsPanes()).
void resetSettingsWindow();

}  // namespace orvane
