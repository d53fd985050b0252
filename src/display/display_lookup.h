// The lookups every part of the app finds displays with: the Display objects
// of the device list by ID, tag, prefs ID, UUID or screen; the built-in, the
// active and the main display; the screens of displays; what the system says
// of a display ID (its name, info dictionary, whether it is virtual, who
// mirrors it); and the union of the display bounds. The reconciliation of the
// device list with the system's displays is the app's (app/display_registry.h).
// Main thread only.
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
enum class UseMainScreen : bool { no, yes };
std::shared_ptr<Display> activeDisplay(UseMainScreen useMainScreen);
// The first display of `displays` shown on `screen`.
std::shared_ptr<Display> displayForScreen(const std::vector<std::shared_ptr<Display>>& displays,
                                          const platform::Screen& screen);

// Screen lookups, over `screens` or the current screens.
// The screen's display number ("NSScreenNumber").
std::uint32_t screenDisplayID(const platform::Screen& screen);
std::optional<platform::Screen> screenForDisplayID(std::uint32_t displayID);
std::optional<platform::Screen> screenWithDisplayID(const std::vector<platform::Screen>& screens,
                                                    std::uint32_t displayID);
std::optional<platform::Screen> findScreenForDisplay(const std::vector<platform::Screen>& screens,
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
// A flag of an info dictionary: a Boolean, or a number 0 or 1 as Foundation
// bridges it; anything else counts as missing.
std::optional<bool> dictionaryFlag(const platform::Dictionary& info, const char* key);
// The window server reports an unknown vendor or model as 0xFFFFFFFF and a
// missing serial as 0; the display model keeps those as absent.
std::optional<std::uint32_t> knownNumber(std::uint32_t value);
std::optional<std::uint32_t> knownSerial(std::uint32_t value);

// The union of the bounds of all online displays.
extern platform::Rect globalDisplayBounds;
// Recomputes globalDisplayBounds and logs its size.
void updateGlobalDisplayBounds();
// The part of globalDisplayBounds the accessibility zoom shows; the whole
// desktop when the zoom cannot be read or its factor is unusable.
platform::Rect accessibilityZoomRect();

// Forgets the bounds and the zoom's connection (a fresh start).
void resetDisplayLookups();

}  // namespace orvane
