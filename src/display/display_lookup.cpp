/*
 * Finds Display objects in the shared device list and reports what the window server and the
 * registry say about display IDs. Every single-display lookup goes through firstDisplay, which
 * walks devices() in order, skips entries that are not displays and, unless asked, mementos, and
 * returns the first match. Screen lookups all key a screen by screenDisplayID, so
 * displayForScreen, screenWithDisplayID and activeDisplay agree on a screen's ID.
 * globalDisplayBounds is shared state: updateGlobalDisplayBounds fills it, accessibilityZoomRect
 * scales it by the zoom factor, and resetDisplayLookups clears it together with the cached window
 * server connection.
 */
#include "display/display_lookup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/device.h"
#include "base/log.h"
#include "display/display.h"
#include "platform/graphics/display_info.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/zoom.h"
#include "platform/input/events.h"
#include "platform/iokit/registry.h"
#include "platform/system/system_info.h"

namespace orvane {

// Holds a default rect until updateGlobalDisplayBounds runs, and again after resetDisplayLookups.
// accessibilityZoomRect returns or divides it, so before the first update the zoom rect is built
// from that default size.
platform::Rect globalDisplayBounds;

namespace {

// The dynamic cast drops devices that are not displays. Because the walk returns on the first
// match, when two displays share an ID or tag the one earlier in devices() wins.
template <class Match>
std::shared_ptr<Display> firstDisplay(IncludeMementos includeMementos, Match match) {
  for (const auto& device : devices()) {
    auto display = std::dynamic_pointer_cast<Display>(device);
    if (!display || (display->isMemento && includeMementos == IncludeMementos::no)) continue;
    if (match(*display)) return display;
  }
  return nullptr;
}

// The product name entry is a dictionary keyed by locale. The English locales are tried in the
// listed order, so en_US beats en. When none of them holds a string, the first string in the map's
// iteration order is taken. The result is null when the key is missing, is not a dictionary, or
// holds no strings.
std::optional<std::string> englishProductName(const platform::Dictionary& info) {
  auto it = info.find(platform::DisplayInfoKey::productName);
  if (it == info.end()) return std::nullopt;
  const auto* names = it->second.asDictionary();
  if (!names) return std::nullopt;
  for (const char* language : {"en_US", "en", "en_GB", "en_AU"}) {
    auto n = names->find(language);
    if (n != names->end())
      if (const auto* text = n->second.asString()) return *text;
  }
  for (const auto& [language, value] : *names)
    if (const auto* text = value.asString()) return *text;
  return std::nullopt;
}

// Only values that fit an unsigned 32-bit number come back. A negative or larger value counts as
// missing, so it compares equal only to an absent vendor, model or serial in ioDisplayName.
std::optional<std::uint32_t> dictionaryNumber(const platform::Dictionary& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return std::nullopt;
  auto n = it->second.numberAsInteger();
  if (!n || *n < 0 || *n > 0xFFFFFFFFll) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// The window server connection the zoom is asked through, taken at first use.
std::optional<platform::ConnectionID>& windowServerConnection() {
  // A function-local static lives for the whole program. resetDisplayLookups empties it, so the
  // next accessibilityZoomRect call fetches a fresh connection.
  static std::optional<platform::ConnectionID> connection;
  return connection;
}

}  // namespace

std::optional<bool> dictionaryFlag(const platform::Dictionary& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) return std::nullopt;
  // The Boolean form is tried first. An integer counts only when it is exactly 0 or 1, so a 2 or a
  // -1 gives nullopt rather than true.
  if (auto b = it->second.asBool()) return *b;
  if (auto i = it->second.asInteger(); i && (*i == 0 || *i == 1)) return *i == 1;
  return std::nullopt;
}

std::optional<std::uint32_t> knownNumber(std::uint32_t value) {
  // Only 0xFFFFFFFF becomes absent here; 0 stays a known vendor or model, unlike in knownSerial.
  return value == 0xFFFFFFFF ? std::nullopt : std::optional<std::uint32_t>(value);
}
std::optional<std::uint32_t> knownSerial(std::uint32_t value) {
  return value == 0 ? std::nullopt : std::optional<std::uint32_t>(value);
}

std::vector<std::shared_ptr<Display>> allDisplays(IncludeMementos includeMementos) {
  std::vector<std::shared_ptr<Display>> result;
  // Applies the same filter as firstDisplay but collects every match, in device-list order.
  for (const auto& device : devices())
    if (auto display = std::dynamic_pointer_cast<Display>(device);
        display && (includeMementos == IncludeMementos::yes || !display->isMemento))
      result.push_back(display);
  return result;
}

std::shared_ptr<Display> displayWithID(std::uint32_t displayID, IncludeMementos includeMementos) {
  return firstDisplay(includeMementos, [&](const Display& d) { return d.identifier == displayID; });
}

std::shared_ptr<Display> displayWithTag(std::int64_t tagNumber, IncludeMementos includeMementos) {
  return firstDisplay(includeMementos, [&](const Display& d) { return d.tagNumber == tagNumber; });
}

std::shared_ptr<Display> displayWithPrefsId(std::string_view prefsId, IncludeMementos includeMementos) {
  return firstDisplay(includeMementos, [&](const Display& d) { return d.prefsId() == prefsId; });
}

std::shared_ptr<Display> displayWithUUID(std::string_view uuid, IncludeMementos includeMementos) {
  // A display whose uuid is unset never matches.
  return firstDisplay(includeMementos, [&](const Display& d) { return d.uuid && *d.uuid == uuid; });
}

std::shared_ptr<Display> displayWithParameters(std::uint32_t displayID, std::string_view name,
                                               std::optional<std::uint32_t> vendorNumber,
                                               std::optional<std::uint32_t> modelNumber, IsVirtual isVirtual,
                                               IsDummy isDummy, IncludeMementos includeMementos) {
  return firstDisplay(includeMementos, [&](const Display& d) {
    return d.identifier == displayID && d.rawName == name && d.vendorNumber == vendorNumber &&
           d.modelNumber == modelNumber && d.isVirtual == (isVirtual == IsVirtual::yes) &&
           d.isDummy == (isDummy == IsDummy::yes);
  });
}

std::shared_ptr<Display> builtInDisplay() {
  // Mementos are always excluded here, whatever the caller wants.
  return firstDisplay(IncludeMementos::no, [](const Display& d) { return platform::displayIsBuiltin(d.identifier); });
}

std::shared_ptr<Display> activeDisplay(UseMainScreen useMainScreen) {
  if (useMainScreen == UseMainScreen::yes) {
    auto main = platform::mainScreen();
    // Null when there is no main screen. allDisplays() is called with its default, so a memento is
    // never returned.
    return main ? displayForScreen(allDisplays(), *main) : nullptr;
  }
  const platform::Point mouse = platform::mouseLocation();
  // Screens are tried in the platform's order and the first one containing the mouse wins. With
  // one screen spanning x from 0 to 1920 and the next starting at 1920, a mouse at x = 1920
  // belongs to the second, because maxX is exclusive.
  for (const auto& screen : platform::screens()) {
    const platform::Rect& f = screen.frame;
    // An unflipped mouse rectangle: the left and top edges are inside.
    if (mouse.x >= f.minX() && mouse.x < f.maxX() && mouse.y > f.minY() && mouse.y <= f.maxY())
      return displayForScreen(allDisplays(), screen);
  }
  return nullptr;
}

std::shared_ptr<Display> displayForScreen(const std::vector<std::shared_ptr<Display>>& displays,
                                          const platform::Screen& screen) {
  const std::uint32_t id = screenDisplayID(screen);
  // Matching is by display ID only, and null entries in displays are skipped.
  for (const auto& display : displays)
    if (display && display->identifier == id) return display;
  return nullptr;
}

std::uint32_t screenDisplayID(const platform::Screen& screen) {
  // The NSScreenNumber entry takes precedence. The screen's own displayID field is used only when
  // that entry is missing or is not an integer. The cast keeps the low 32 bits.
  auto it = screen.deviceDescription.find("NSScreenNumber");
  if (it != screen.deviceDescription.end())
    if (auto n = it->second.numberAsInteger()) return static_cast<std::uint32_t>(*n);
  return screen.displayID;
}

std::optional<platform::Screen> screenWithDisplayID(const std::vector<platform::Screen>& screens,
                                                    std::uint32_t displayID) {
  for (const auto& screen : screens)
    if (screenDisplayID(screen) == displayID) return screen;
  return std::nullopt;
}

std::optional<platform::Screen> screenForDisplayID(std::uint32_t displayID) {
  return platform::screenForDisplay(displayID);
}

std::optional<platform::Screen> findScreenForDisplay(const std::vector<platform::Screen>& screens,
                                                     const Display& display) {
  return screenWithDisplayID(screens, display.identifier);
}

bool isMainDisplay(std::uint32_t displayID) {
  auto screen = screenForDisplayID(displayID);
  // The main screen sits at the origin of global coordinates. A display ID with no screen gives
  // false.
  return screen && screen->frame.origin.x == 0 && screen->frame.origin.y == 0;
}

std::optional<std::string> ioDisplayName(const platform::Screen& screen) {
  const std::uint32_t id = screenDisplayID(screen);
  // Unknown vendor, model or serial become absent, so they compare equal to dictionaryNumber's
  // nullopt for a registry entry that lacks the same key.
  const auto vendor = knownNumber(platform::displayVendorNumber(id));
  const auto model = knownNumber(platform::displayModelNumber(id));
  const auto serial = knownSerial(platform::displaySerialNumber(id));
  platform::IOIterator iterator = platform::kIONullObject;
  // If the matching query fails, nothing is iterated or released and the name is absent.
  if (platform::ioServiceGetMatchingServices(platform::serviceMatching("IODisplayConnect"), iterator) !=
      platform::IOReturn::success)
    return std::nullopt;
  std::optional<std::string> result;
  // Ends at the first service whose name was read, or when the iterator runs out.
  while (!result) {
    const platform::IOObject service = platform::ioIteratorNext(iterator);
    if (service == platform::kIONullObject) break;
    if (auto info = platform::ioDisplayCreateInfoDictionary(service, platform::kDisplayOnlyPreferredName)) {
      if (dictionaryNumber(*info, platform::DisplayInfoKey::vendorID) == vendor &&
          dictionaryNumber(*info, platform::DisplayInfoKey::productID) == model &&
          dictionaryNumber(*info, platform::DisplayInfoKey::serialNumber) == serial) {
        auto names = info->find(platform::DisplayInfoKey::productName);
        if (names != info->end())
          if (const auto* map = names->second.asDictionary(); map && !map->empty())
            if (const auto* text = map->begin()->second.asString()) result = *text;
      }
    }
    // Each service is released on every pass, including the one that set result, before the loop
    // test ends the walk.
    platform::ioObjectRelease(service);
  }
  platform::ioObjectRelease(iterator);
  return result;
}

// Identification.

std::vector<std::uint32_t> onlineDisplayIDs() {
  // Caps both the request and the copy loop at 32 IDs, so any extra entries in the returned list
  // are ignored.
  constexpr std::uint32_t kMaxDisplays = 32;
  const platform::DisplayList list = platform::onlineDisplayList(kMaxDisplays);
  if (list.status != platform::GraphicsStatus::success) {
    log("Unable to get display list");
    return {};
  }
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < list.displays.size() && i < kMaxDisplays; ++i)
    if (list.displays[i] != 0) ids.push_back(list.displays[i]);
  return ids;
}

std::optional<platform::Dictionary> displayInfoDictionary(std::uint32_t displayID) {
  // On 11 and later the coreDisplayInfoDictionary source is tried first. SkyLight is used when
  // that source gives nothing, and it is the only source on older systems.
  if (platform::isOperatingSystemAtLeast(11))
    if (auto info = platform::coreDisplayInfoDictionary(displayID)) return info;
  return platform::skyLightInfoDictionary(displayID);
}

std::string displayName(std::uint32_t displayID) {
  // Tries the info dictionary's English name first, then the screen: its localizedName on 10.15
  // and later, or the registry name before that.
  if (auto info = displayInfoDictionary(displayID))
    if (auto name = englishProductName(*info)) return *name;
  if (auto screen = screenForDisplayID(displayID)) {
    if (platform::isOperatingSystemAtLeast(10, 15)) return screen->localizedName;
    return ioDisplayName(*screen).value_or("Unknown");
  }
  return "Unknown";
}

bool isVirtualDisplay(std::uint32_t displayID, std::string_view name,
                      const std::optional<platform::Dictionary>& infoDictionary) {
  // A dictionary passed in by the caller saves a second fetch; otherwise one is read for the ID.
  const auto info = infoDictionary ? infoDictionary : displayInfoDictionary(displayID);
  if (info) {
    const auto isVirtualDevice = dictionaryFlag(*info, platform::DisplayInfoKey::isVirtualDevice);
    // When isVirtualDevice is present it decides alone, even if it is false. With isVirtualDevice
    // false and isAirPlay true, the flag is false and the check falls through to the vendor and
    // name tests.
    const auto flag = isVirtualDevice ? isVirtualDevice : dictionaryFlag(*info, platform::DisplayInfoKey::isAirPlay);
    if (flag.value_or(false)) return true;
  }
  if (platform::displayVendorNumber(displayID) == kDummyVendorNumber) return true;
  std::string lower(name);
  // Lowercasing makes the word checks case-insensitive, so "Sidecar Display" matches "sidecar".
  // The unsigned char parameter keeps std::tolower away from negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"sidecar", "ipad", "airplay", "dummy", "luna display", "displaylink", "virtual"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::vector<std::uint32_t> displaysMirroring(std::uint32_t displayID) {
  std::vector<std::uint32_t> result;
  for (const std::uint32_t id : onlineDisplayIDs())
    if (platform::displayMirrorsDisplay(id) == displayID) result.push_back(id);
  return result;
}

platform::Rect accessibilityZoomRect() {
  auto& connection = windowServerConnection();
  if (!connection) connection = platform::mainConnectionID();
  platform::ZoomParameters zoom;
  // A failed zoom query falls back to the whole desktop.
  if (platform::zoomParameters(*connection, zoom) != platform::GraphicsStatus::success)
    return globalDisplayBounds;
  // A factor the zoom cannot have would divide the desktop by nothing.
  if (!std::isfinite(zoom.factor) || zoom.factor <= 0) {
    log("Accessibility zoom factor " + describe(zoom.factor) + " is not usable, using the whole desktop");
    return globalDisplayBounds;
  }
  // With a 3840x1080 desktop and a factor of 2, the rect is 1920x540. Centred on (1000, 500), its
  // origin is (40, 230). The result is not clamped to the desktop.
  const double w = globalDisplayBounds.size.width / zoom.factor;
  const double h = globalDisplayBounds.size.height / zoom.factor;
  return platform::makeRect(zoom.centre.x - w * 0.5, zoom.centre.y - h * 0.5, w, h);
}

void updateGlobalDisplayBounds() {
  platform::Rect bounds;
  // Starts from a default rect and unions in the bounds of each online display. When the display
  // list cannot be read, the result stays the default rect.
  for (const std::uint32_t id : onlineDisplayIDs()) bounds = platform::rectUnion(bounds, platform::displayBounds(id));
  globalDisplayBounds = bounds;
  log("Global display coordinate space size is " + describe(bounds.size.width) + "x" + describe(bounds.size.height));
}

void resetDisplayLookups() {
  globalDisplayBounds = {};
  windowServerConnection().reset();
}

}  // namespace orvane
