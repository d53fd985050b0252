// The application delegate's answers to the status menu's own views: the
// collapse buttons of the headers and the bottom row's tools button, the
// header power buttons, the more-options chevrons and the no-op of
// informational items. The settings button's action is the settings window's
// (settings/settings_window.h).
#pragma once

#include "base/delegate_action.h"

namespace orvane {

// Adds "collapsibleClicked:", "powerButtonClicked:", "moreOptionsClicked:"
// and "none:" to the delegate's table.
void addStatusMenuActions(DelegateActionTable& table);

// The actions, each taking the sender (a button or a menu item carrying the
// owner's tag number: a device's, or 0 for the tools section).
// Inverts the owner's collapsed state and rebuilds the menu.
void collapsibleClicked(platform::Object* sender);
// Connects or disconnects a virtual display, or switches a display's power or
// backlight over DDC as its "displayOnOffFunction" says; then closes the menu.
void powerButtonClicked(platform::Object* sender);
// Inverts the owner's expanded state and shows or hides its items in place.
void moreOptionsClicked(platform::Object* sender);

}  // namespace orvane
