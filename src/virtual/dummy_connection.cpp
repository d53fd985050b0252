// Connecting a dummy brings its virtual display into the system, which may
// rearrange the desktop: the first time, and after an orientation change, the
// other displays' places and modes are recorded beforehand and put back
// afterwards, with the new display to the right of all of them.
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/displays.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"

namespace orvane {

namespace {

// Where a display was and which mode it had before the new display came.
struct DisplaySettings {
  std::uint32_t identifier = 0;
  std::int64_t currentResolution = 0;
  platform::Rect bounds;
};

// The displays of the device list the system has online, in list order.
// Remembered displays are left out, and so is a display that went offline (the
// dummy's own previous display after a connect cycle): the system may give its
// ID to the new display, which must not take the old display's mode.
std::vector<DisplaySettings> layoutSnapshot() {
  std::vector<DisplaySettings> snapshot;
  for (const auto& device : devices()) {
    const auto* display = dynamic_cast<const Display*>(device.get());
    if (!display || display->isMemento || !platform::displayIsOnline(display->identifier)) continue;
    snapshot.push_back({display->identifier, display->resolutionModeNumber, platform::displayBounds(display->identifier)});
  }
  return snapshot;
}

// A coordinate as the configuration calls take it: truncated toward zero.
std::int32_t coordinate(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// Puts every recorded display back at its origin and the new one right of them
// all, in one configuration; then every recorded display back to its mode, one
// configuration each. Both walk the record from its end.
void restoreLayout(const std::vector<DisplaySettings>& snapshot, platform::DisplayID newDisplay) {
  log("Dummy is connected for the first time, restoring previous display coordinates.");
  platform::ConfigurationRef config;
  platform::beginConfiguration(config);
  std::int32_t maxX = 0;
  for (auto entry = snapshot.rbegin(); entry != snapshot.rend(); ++entry) {
    platform::configureDisplayOrigin(config, entry->identifier, coordinate(entry->bounds.origin.x),
                                     coordinate(entry->bounds.origin.y));
    maxX = std::max(maxX, coordinate(entry->bounds.origin.x + entry->bounds.size.width + 1.0));
  }
  platform::configureDisplayOrigin(config, newDisplay, maxX, 0);
  platform::completeConfiguration(config, platform::ConfigureOption::permanently);
  log("Also restoring previous display resolutions.");
  for (auto entry = snapshot.rbegin(); entry != snapshot.rend(); ++entry) {
    platform::ConfigurationRef modeConfig;
    platform::beginConfiguration(modeConfig);
    platform::configureDisplayMode(modeConfig, entry->identifier,
                                   static_cast<std::uint32_t>(static_cast<std::int32_t>(entry->currentResolution)));
    platform::completeConfiguration(modeConfig, platform::ConfigureOption::permanently);
  }
}

}  // namespace

bool Dummy::connect(ConnectIf condition) {
  if (condition == ConnectIf::temporarilyDisconnected && !isTemporarilyDisconnected) return false;
  const std::string dummyName = name();
  log("Connecting dummy " + dummyName);
  if (virtualDisplay || (prefsBool(PrefKey::isConnected) && !isTemporarilyDisconnected)) {
    log("Attempted to connect the already connected display " + dummyName + ". Interpreting as connect cycle");
    disconnect();
  }
  if (isTemporarilyDisconnected) {
    log("Was temporarily disconnected");
    isTemporarilyDisconnected = false;
  }
  const bool flipped = prefsBool(PrefKey::isAspectFlipped);
  const bool restore = (!prefsBool(PrefKey::wasEverConnected) ||
                        prefsBool(PrefKey::wasLastConnectAspectFlipped) != flipped) &&
                       !appPrefsBool(PrefKey::disableAutoConfig);
  const auto snapshot = restore ? layoutSnapshot() : std::vector<DisplaySettings>{};
  auto display = createVirtualDisplay(prefsInteger(PrefKey::aspectWidth), prefsInteger(PrefKey::aspectHeight),
                                      prefsInteger(PrefKey::multiplierStep), SingleMode::no,
                                      flipped ? Portrait::yes : Portrait::no, dummyName, serial, HiDPI::yes,
                                      refreshRates);
  if (!display) {
    log("Failed to connect virtual display");
    return false;
  }
  virtualDisplay = display;
  prefs().set(prefsKey(PrefKey::isConnected), true);
  if (restore) restoreLayout(snapshot, display->displayID());
  auto uuid = platform::displayUUID(display->displayID());
  const std::string uuidText = uuid && !uuid->empty() ? *uuid : "UNKNOWN";
  log("Connected with display ID " + std::to_string(display->displayID()) + " and UUID " + uuidText);
  prefs().set(prefsKey(PrefKey::virtualDisplayUUID), uuidText);
  prefs().set(prefsKey(PrefKey::wasEverConnected), true);
  prefs().set(prefsKey(PrefKey::wasLastConnectAspectFlipped), flipped);
  log("Virtual display successfully connected");
  return true;
}

void Dummy::disconnect() {
  virtualDisplay.reset();
  prefs().set(prefsKey(PrefKey::isConnected), false);
  log("Disconnected virtual display: " + name());
}

}  // namespace orvane
