// Whether the app needs the accessibility permission for the media keys, and
// the alert that helps the person grant it. Main thread only.
#pragma once

#include "app/app_delegate_actions.h"

namespace orvane {

// False when neither the brightness nor the volume keys are taken by the app
// (both "...MediaKeyAssumeControlMode" settings are 1); otherwise whether the
// process is not yet trusted (asked without the system's prompt).
bool isAccessibilityPromptNeeded();
// "Permissions Configured" when nothing is needed; else "Fix Accessibility
// Permissions" with its three choices.
void showAccessibilityAlert();

// The delegate's action checkAccessibilityPrivileges: (the Keyboard pane's button sends it).
void addAccessibilityActions(DelegateActionTable& table);

}  // namespace orvane
