// The alert that helps the person grant the accessibility permission the
// media keys need (keyboard/accessibility_need.h). Main thread only.
#pragma once

#include "base/delegate_action.h"

namespace orvane {

// "Permissions Configured" when nothing is needed; else "Fix Accessibility
// Permissions" with its three choices.
void showAccessibilityAlert();

// The delegate's action checkAccessibilityPrivileges: (the Keyboard pane's button sends it).
void addAccessibilityActions(DelegateActionTable& table);

}  // namespace orvane
