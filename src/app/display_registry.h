// The registry of displays: reconciliation with the system's display list,
// the lookups every part of the app finds displays with, and the
// identification of display IDs. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/graphics/screens.h"
#include "platform/widgets/geometry.h"

namespace orvane {

class Display;
enum class IsVirtual : bool;
enum class IsDummy : bool;
using DisplayGroup = std::vector<std::shared_ptr<Display>>;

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
// Online displays grouped by equal serial, vendor and model numbers, in list
// order; groups of one are kept.
const std::vector<DisplayGroup>& identicalDisplays();

// Lookups over the device list: Display objects only, in list order, the first
// match; mementos only when asked for. Null when nothing matches.
enum class IncludeMementos : bool { no, yes };
std::vector<std::shared_ptr<Display>> allDisplays(IncludeMementos includeMementos = IncludeMementos::no);
std::shared_ptr<Display> displayWithID(std::uint32_t displayID, IncludeMementos includeMementos = IncludeMementos::no);
std::shared_ptr<Display> displayWithTag(std::int64_t tagNumber, IncludeMementos includeMementos = IncludeMementos::no);
std::shared_ptr<Display> displayWithPrefsId(std::string_view prefsId,
                                            IncludeMementos includeMementos = IncludeMementos::no);
std::shared_ptr<Display> displayWithUUID(std::string_view uuid, IncludeMementos includeMementos = IncludeMementos::no);
// Matches the ID, the raw name, vendor and model (both absent counts as equal)
// and the virtual and dummy flags; the serial takes no part.
std::shared_ptr<Display> displayWithParameters(std::uint32_t displayID, std::string_view name,
                                               std::optional<std::uint32_t> vendorNumber,
                                               std::optional<std::uint32_t> modelNumber, IsVirtual isVirtual,
                                               IsDummy isDummy, IncludeMementos includeMementos = IncludeMementos::no);
// The first non-memento display the window server calls built in.
std::shared_ptr<Display> builtInDisplay();
// The display of the main screen, or of the screen under the mouse.
std::shared_ptr<Display> activeDisplay(bool useMainScreen);
// The first display of `displays` shown on `screen`.
std::shared_ptr<Display> displayForScreen(const std::vector<std::shared_ptr<Display>>& displays,
                                          const platform::Screen& screen);

// Screen lookups, over `screens` or the current screens.
// The screen's display number ("NSScreenNumber").
std::uint32_t screenDisplayID(const platform::Screen& screen);
std::optional<platform::Screen> screenForDisplayID(std::uint32_t displayID);
std::optional<platform::Screen> findScreenForDisplay(const std::vector<platform::Screen>& screens,
                                                     const Display& display);
std::optional<platform::Screen> fullScreenTargetScreen(const std::vector<platform::Screen>& screens,
                                                       const Display& display);
// True when the screen of that display has its origin at (0, 0).
bool isMainDisplay(std::uint32_t displayID);
// The registry's product name of the display behind the screen, matched by vendor, model and serial.
std::optional<std::string> ioDisplayName(const platform::Screen& screen);

// Identification of display IDs.
// The non-zero IDs of at most 32 online displays, in the system's order;
// empty (and logged) when the list cannot be read.
std::vector<std::uint32_t> onlineDisplayIDs();
std::optional<platform::Dictionary> displayInfoDictionary(std::uint32_t displayID);
// The English product name, else the screen's name, else "Unknown".
std::string displayName(std::uint32_t displayID);
// By the info dictionary, the app's vendor number, or words in the name.
bool isVirtualDisplay(std::uint32_t displayID, std::string_view name,
                      const std::optional<platform::Dictionary>& infoDictionary);
// The online displays that mirror this one.
std::vector<std::uint32_t> displaysMirroring(std::uint32_t displayID);

// The union of the bounds of all online displays.
extern platform::Rect globalDisplayBounds;
// Recomputes globalDisplayBounds and logs its size.
void updateGlobalDisplayBounds();

// Forgets the registry's state (a fresh start).
void resetDisplayRegistry();

}  // namespace orvane
