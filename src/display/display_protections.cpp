// Protections: a display's resolution, refresh rate, rotation, HDR state and
// main-display role recorded in its settings, and put back after every
// reconfiguration pass when they differ.
#include <algorithm>
#include <charconv>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/intel_i2c.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"

namespace orvane {
namespace {

// The protections saveProtections walks, in this order; a given key restricts the walk to that
// one.
constexpr PrefKey kProtections[] = {PrefKey::protectResolution, PrefKey::protectRefreshRate, PrefKey::protectRotation,
                                    PrefKey::protectHDR, PrefKey::protectAsMain};

// The newest main-display token; only the display whose stored token equals it is enforced as
// main.
std::int64_t mainToken() { return prefs().integerForKey(prefsKey(PrefKey::protectAsMainToken)); }

// A decimal number of a stored resolution text; 0 when it is not one (or does
// not fit 32 bits, which only a hand-edited setting can give).
std::int64_t sizePart(std::string_view text) {
  // Parsing into an unsigned 32-bit value makes a minus sign or a larger number fail, and both
  // give 0.
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// The HDR state as the protections see it.
bool protectionsHdrState(const Display& d) {
  // Apple-capable, Apple-made and dummy displays always count as HDR off, whatever the system
  // reports.
  return !(d.isAppleCapable || d.isAppleMade || d.isDummy) && platform::displayIsHDREnabled(d.identifier);
}

}  // namespace

void Display::saveProtections(std::optional<PrefKey> key, std::optional<ProtectionState> state, std::int64_t rotation) {
  // In safe mode no protection is recorded or removed.
  if (app && app->safeMode) return;
  auto& store = prefs();
  for (PrefKey p : kProtections) {
    if (key && *key != p) continue;
    const std::string name = prefsKey(p);
    // With no state, only protections already stored are refreshed and absent ones stay absent;
    // remove always deletes. For example, refreshing rotation with none stored writes nothing.
    if ((!state && !store.objectExists(name)) || state == ProtectionState::remove) {
      store.remove(name);
      continue;
    }
    switch (p) {
      case PrefKey::protectResolution:
        // Stored as text like "2560x1440 HiDPI", with the mode number kept beside it so
        // enforcement can try that exact mode first.
        store.set(name, std::to_string(currentMode.width) + "x" + std::to_string(currentMode.height) +
                            (currentMode.isHiDPI ? " HiDPI" : " LoDPI"));
        store.set(prefsKey(PrefKey::protectResolutionMode), resolutionModeNumber);
        break;
      case PrefKey::protectRefreshRate:
        // The refresh text is stored only when the current mode number is in the resolution table;
        // otherwise the old value stays.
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
          store.set(name, protectionsHdrState(*this));
        break;
      case PrefKey::protectAsMain: {
        if (!isMainDisplay()) {
          store.remove(name);
          break;
        }
        // Example: with the token at 4, recording gives this display 5 and sets the token to 5, so
        // a display still holding 4 is no longer enforced as main.
        const std::int64_t newest = mainToken();
        // A display already holding the newest token keeps it; nothing advances.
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

void Display::enforceProtections() {
  auto& store = prefs();
  const std::string resolutionKey = prefsKey(PrefKey::protectResolution);
  const std::string refreshKey = prefsKey(PrefKey::protectRefreshRate);
  if (store.objectExists(resolutionKey) || store.objectExists(refreshKey)) {
    const std::string wanted = store.stringForKey(resolutionKey).value_or("");
    const std::string wantedRefresh = store.stringForKey(refreshKey).value_or("");
    // "2560x1440 HiDPI" gives the size text "2560x1440", so w is 2560 and h is 1440. Without an
    // "x", h is 0 and no size mismatch can be found.
    const std::string sizeText = wanted.substr(0, wanted.find(' '));
    const auto x = sizeText.find('x');
    const std::int64_t w = sizePart(sizeText.substr(0, x));
    const std::int64_t h = x == std::string::npos ? 0 : sizePart(sizeText.substr(sizeText.rfind('x') + 1));
    const bool wantHiDPI = wanted.find("HiDPI") != std::string::npos;
    // The HiDPI flag is compared only on displays that have HiDPI modes; a size that parsed as 0
    // never mismatches.
    const bool sizeMismatch = w >= 1 && h >= 1 &&
                              (w != static_cast<std::int64_t>(currentMode.width) ||
                               h != static_cast<std::int64_t>(currentMode.height) ||
                               (hasHiDPI && wantHiDPI != currentMode.isHiDPI));
    const auto current = resolutions.find(resolutionModeNumber);
    // An empty wanted refresh, or a current mode missing from the table, never counts as a refresh
    // mismatch.
    const bool refreshMismatch =
        !wantedRefresh.empty() && current != resolutions.end() && current->second.refreshString != wantedRefresh;
    if (sizeMismatch || refreshMismatch) {
      log("Protected resolution or refresh rate mismatch detected for display", identifier);
      // Only the mismatched part changes: the other part of the target keeps the current mode's
      // values.
      const std::int64_t targetWidth = sizeMismatch ? w : currentMode.width;
      const std::int64_t targetHeight = sizeMismatch ? h : currentMode.height;
      const bool targetHiDPI = sizeMismatch ? wantHiDPI : currentMode.isHiDPI;
      const std::string targetRefresh =
          refreshMismatch ? wantedRefresh : (current != resolutions.end() ? current->second.refreshString : "");
      auto qualifies = [&](std::int64_t number) {
        auto it = resolutions.find(number);
        return it != resolutions.end() && it->second.width == targetWidth && it->second.height == targetHeight &&
               it->second.hiDPI == targetHiDPI && it->second.refreshString == targetRefresh;
      };
      std::optional<std::int64_t> target;
      const std::int64_t resolutionMode = store.integerForKey(prefsKey(PrefKey::protectResolutionMode));
      const std::int64_t refreshMode = store.integerForKey(prefsKey(PrefKey::protectRefreshRateMode));
      // Candidates are tried in order: the stored resolution mode, the stored refresh mode, then a
      // stepped search. Each must match the target's size, HiDPI flag and refresh text, and when
      // none does, nothing changes.
      if (!wanted.empty() && resolutionMode >= 1 && qualifies(resolutionMode)) {
        target = resolutionMode;
      } else if (!wantedRefresh.empty() && refreshMode >= 1 && qualifies(refreshMode)) {
        target = refreshMode;
      } else if (auto stepped = steppedResolutionModeNumber(static_cast<std::uint32_t>(targetWidth),
                                                            static_cast<std::uint32_t>(targetHeight), targetHiDPI,
                                                            targetRefresh, currentMode.bitsPerSample, 0);
                 stepped && *stepped >= 1 && qualifies(*stepped)) {
        target = stepped;
      }
      if (target) setResolution(*target, KeepProtections::yes);
    }
  }
  const std::string rotationKey = prefsKey(PrefKey::protectRotation);
  if (store.objectExists(rotationKey) && canChangeOrientation) {
    const std::int64_t wantedRotation = store.integerForKey(rotationKey);
    if (static_cast<std::int64_t>(platform::displayRotation(identifier)) != wantedRotation) {
      log("Protected rotation mismatch detected for display", identifier);
      // Checked before the cast, so a negative or over-32-bit stored rotation is logged but not
      // applied.
      if (wantedRotation >= 0 && wantedRotation <= 0xFFFFFFFF) setRotation(static_cast<std::uint32_t>(wantedRotation));
    }
  }
  const std::string hdrKey = prefsKey(PrefKey::protectHDR);
  if (store.objectExists(hdrKey) && hasHDR) {
    const bool wantedHDR = store.boolForKey(hdrKey);
    if (protectionsHdrState(*this) != wantedHDR) {
      log("Protected HDR status mismatch detected for display", identifier);
      setHDR(wantedHDR, KeepProtections::yes);
    }
  }
  const std::string mainKey = prefsKey(PrefKey::protectAsMain);
  // Only the display holding the newest token is made main; the entry is then refreshed through
  // saveProtections.
  if (store.objectExists(mainKey) && store.integerForKey(mainKey) == mainToken() && !isMainDisplay()) {
    log("Protected Main status mismatch detected for display", identifier);
    setMainDisplay(identifier);
    saveProtections(PrefKey::protectAsMain, std::nullopt);
  }
}

bool Display::readEDID(EDIDSource source, std::int64_t length, EDIDLength lengthMode) {
  // The source is recorded before the port check, so a failed read still tells which source was
  // asked.
  edid.i2c = source == EDIDSource::i2c;
  if (!intelServicePort) {
    edid.data.reset();
    edid.success = false;
    return false;
  }
  std::optional<std::vector<std::uint8_t>> bytes;
  if (source == EDIDSource::i2c) {
    const bool automatic = lengthMode == EDIDLength::automatic;
    // An automatic read takes the length as it is: the transport reads the base block and its extensions.
    const std::int64_t asked = automatic ? length : std::clamp<std::int64_t>(length, 1, 4096);
    // The length is clamped into the unsigned 32-bit range before the call, so a negative length
    // in automatic mode becomes 0.
    bytes = IntelI2C::readEDID(intelServicePort->service, static_cast<std::uint32_t>(std::clamp<std::int64_t>(
                                                              asked, 0, 0xFFFFFFFF)),
                               automatic);
  } else {
    bytes = IntelI2C::registryEDID(intelServicePort->service);
  }
  // An empty result counts as a failure and clears any earlier data, the same as a failed read.
  if (!bytes || bytes->empty()) {
    edid.data.reset();
    edid.success = false;
    return false;
  }
  edid.data = std::move(*bytes);
  edid.success = true;
  return true;
}

}  // namespace orvane
