// Protections: a display's resolution, refresh rate, rotation, HDR state and
// main-display role recorded in its settings, and put back after every
// reconfiguration pass when they differ.
#include "app/app_delegate.h"
#include "app/display_registry.h"
#include "app/log.h"
#include "app/prefs.h"
#include "display/display.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"

namespace orvane {
namespace {

constexpr PrefKey kProtections[] = {PrefKey::protectResolution, PrefKey::protectRefreshRate, PrefKey::protectRotation,
                                    PrefKey::protectHDR, PrefKey::protectAsMain};

std::int64_t mainToken() { return prefs().integerForKey(prefsKey(PrefKey::protectAsMainToken)); }

}  // namespace

void Display::saveProtections(std::optional<PrefKey> key, std::optional<ProtectionState> state, std::int64_t rotation) {
  if (app && app->safeMode) return;
  auto& store = prefs();
  for (PrefKey p : kProtections) {
    if (key && *key != p) continue;
    const std::string name = prefsKey(p);
    if ((!state && !store.objectExists(name)) || state == ProtectionState::remove) {
      store.remove(name);
      continue;
    }
    switch (p) {
      case PrefKey::protectResolution:
        store.set(name, std::to_string(width) + "x" + std::to_string(height) + (isHiDPI ? " HiDPI" : " LoDPI"));
        store.set(prefsKey(PrefKey::protectResolutionMode), resolutionModeNumber);
        break;
      case PrefKey::protectRefreshRate:
        if (auto it = resolutions.find(resolutionModeNumber); it != resolutions.end()) {
          store.set(name, it->second.refreshString);
          store.set(prefsKey(PrefKey::protectRefreshRateMode), resolutionModeNumber);
        }
        break;
      case PrefKey::protectRotation:
        if (canChangeOrientation)
          store.set(name, rotation == -1 ? static_cast<std::int64_t>(platform::displayRotation(identifier)) : rotation);
        break;
      case PrefKey::protectHDR:
        if (hasHDR)
          store.set(name, !(isAppleCapable || isAppleMade || isDummy) && platform::displayIsHDREnabled(identifier));
        break;
      case PrefKey::protectAsMain: {
        if (!isMainDisplay()) {
          store.remove(name);
          break;
        }
        const std::int64_t newest = mainToken();
        if (store.objectExists(name) && store.integerForKey(name) == newest) break;
        const std::int64_t next = newest + 1;
        // A refresh only advances the token: nobody holds the newest one then,
        // so the main-display protection pauses until a display is protected again.
        if (state == ProtectionState::record) store.set(name, next);
        store.set(orvane::prefsKey(PrefKey::protectAsMainToken), next);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace orvane
