// The reconciliation of the device list with the system's display list, run
// by the reconfiguration pass, and what the last one found. The lookups over
// the displays it keeps are display/'s (display/display_lookup.h). Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_lookup.h"
#include "platform/core/value.h"

namespace orvane {

// Reconciliation, run by the reconfiguration pass.
// Brings the device list in step with the online displays: new displays are
// created, known ones refreshed, lost ones kept as mementos or removed.
void updateDisplays();
// Refreshes a known display from the current pass.
void updateDisplayConfiguration(Display& display, std::uint32_t displayID, const std::string& name,
                                std::optional<platform::Dictionary> infoDictionary);
// Appends " (1)", " (2)", ... to the names of displays that share a name.
void disambiguateDisplayNames();

// State of the last reconciliation.
// The number of the last reconciliation (0 before the first).
std::int64_t displayConfigurationPass();
// Some online display is one of the app's virtual displays / is virtual.
bool isDummyDisplayPresent();
bool isVirtualDisplayPresent();
// The lid state read by the last reconciliation; empty before the first.
std::optional<bool> isClamshellMode();
// Displays the last reconciliation kept as disconnected by the app.
int appDisconnectedDisplayCount();

// Forgets the registry's state (a fresh start).
void resetDisplayRegistry();

}  // namespace orvane
