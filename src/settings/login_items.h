// Starting the app at login: the legacy helper login item and the modern
// per-app login-item service.
#pragma once

#include "platform/core/value.h"

namespace orvane {

// Whether the user's job list holds the legacy helper ("<bundle id>Helper")
// with "OnDemand" true; false when there is no such job or no list.
bool isLegacyLoginItemEnabled();

// The same question asked of a given job list (a list of job dictionaries).
bool isLegacyLoginItemEnabled(const platform::Array& jobs);

// Turns the legacy helper login item on or off.
void setLegacyLoginItemEnabled(bool on);

// Flips starting at login. From macOS 13 the app's own login item is used and
// a legacy helper still enabled is turned off; a failure is logged and leaves
// the login state as the system has it.
void toggleStartAtLogin();

}  // namespace orvane
