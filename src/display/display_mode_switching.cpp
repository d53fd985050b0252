// Switching a display's mode, HiDPI state, rotation and HDR, and the lookups
// of modes by size that the switches and the keyboard use.
#include <algorithm>
#include <cstdlib>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/blue_light.h"
#include "controls/color.h"
#include "display/display.h"
#include "display/resolution_order.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/system/system_info.h"

namespace orvane {
namespace {

using ModeTable = std::map<std::int64_t, DisplayResolution>;

// Copies each entry whose mode passes keep, keeping its mode number as the key.
ModeTable filtered(const ModeTable& table, auto&& keep) {
  ModeTable out;
  for (const auto& [number, mode] : table)
    if (keep(mode)) out[number] = mode;
  return out;
}

}  // namespace

void Display::setResolution(std::int64_t modeNumber, KeepProtections keep) {
  log("Changing resolution for display " + prefsId() + " to " + describe(modeNumber));
  // The previous mode is remembered only on a real change, so reapplying the current mode keeps
  // the earlier remembered one.
  if (modeNumber != resolutionModeNumber) previousResolutionModeNumber = resolutionModeNumber;
  platform::ConfigurationRef config;
  platform::beginConfiguration(config);
  platform::configureDisplayMode(config, identifier, static_cast<std::uint32_t>(modeNumber));
  // The mode is applied inside a configuration transaction that is completed as permanent.
  platform::completeConfiguration(config, platform::ConfigureOption::permanently);
  // Rereads the mode table so that resolutionModeNumber and currentMode describe the newly applied
  // mode.
  updateResolutions();
  if (keep == KeepProtections::no) {
    saveProtections(PrefKey::protectResolution, std::nullopt);
    saveProtections(PrefKey::protectRefreshRate, std::nullopt);
  }
}

void Display::toggleHighResolution() {
  ResolutionList candidates;
  if (auto current = resolutions.find(resolutionModeNumber); current != resolutions.end()) {
    // Candidates are modes of the opposite density to currentMode with the same refresh text and
    // bit depth. If the current mode is missing from the table, there are none.
    for (const auto& [number, mode] : resolutions)
      if (mode.hiDPI != currentMode.isHiDPI && mode.refreshString == current->second.refreshString &&
          mode.bitsPerSample == currentMode.bitsPerSample)
        candidates.emplace_back(number, mode);
  }
  // The large starting distance lets any realistic candidate win. From 1920x1080, a candidate of
  // 1920x1080 scores 0 and one of 1280x720 scores 640 + 360 = 1000, so 1920x1080 is chosen.
  std::int64_t best = 64000000;
  std::optional<std::int64_t> choice;
  for (const auto& [number, mode] : sizeOrder(std::move(candidates))) {
    const std::int64_t d = std::llabs(static_cast<std::int64_t>(mode.width) - currentMode.width) +
                           std::llabs(static_cast<std::int64_t>(mode.height) - currentMode.height);
    // Later candidates win ties: among equally near sizes the last in size order.
    if (d <= best) {
      best = d;
      choice = number;
    }
  }
  if (choice) {
    setResolution(*choice, KeepProtections::no);
    // The app pass runs only when app is set.
    if (app) app->configureWithToken(0, AppState::ForcePass::yes, AppState::FullPass::no);
  }
  // Protections are cleared even when no candidate was found.
  saveProtections(PrefKey::protectResolution, std::nullopt);
  saveProtections(PrefKey::protectRefreshRate, std::nullopt);
}

std::optional<std::int64_t> Display::defaultResolutionModeNumberForCurrentRefresh() const {
  // Of the modes with the default size at the current refresh and depth, takes the first in
  // HiDPI-first order.
  const auto list = hiDPIFirstOrder(resolutionList(filterDefaultSizeResolutions(resolutions)));
  if (list.empty()) return std::nullopt;
  return list.front().first;
}

std::map<std::int64_t, DisplayResolution> Display::filterDefaultSizeResolutions(const ModeTable& table) const {
  const DisplayReferenceModes& r = referenceModes;
  return filtered(table, [&](const DisplayResolution& m) {
    // A negative default size matches nothing. The sign test comes before the casts to unsigned,
    // so a negative size cannot wrap into a real width.
    return r.defaultWidth >= 0 && r.defaultHeight >= 0 && m.width == static_cast<std::uint32_t>(r.defaultWidth) &&
           m.height == static_cast<std::uint32_t>(r.defaultHeight) && m.refreshString == currentMode.refreshString &&
           m.bitsPerSample == currentMode.bitsPerSample;
  });
}

std::map<std::int64_t, DisplayResolution> Display::nativeResolutionModes(const ModeTable& table) const {
  const DisplayReferenceModes& r = referenceModes;
  return filtered(table, [&](const DisplayResolution& m) {
    return !m.hiDPI && static_cast<std::int64_t>(m.width) == r.nativeWidth &&
           static_cast<std::int64_t>(m.height) == r.nativeHeight && m.refreshString == currentMode.refreshString &&
           m.bitsPerSample == currentMode.bitsPerSample;
  });
}

std::map<std::int64_t, DisplayResolution> Display::nativeHiDPIResolutionModes(const ModeTable& table) const {
  const DisplayReferenceModes& r = referenceModes;
  return filtered(table, [&](const DisplayResolution& m) {
    // The HiDPI native size is half the native size: native 2560x1440 matches 1280x720 HiDPI.
    // Integer division truncates odd sizes.
    return m.hiDPI && static_cast<std::int64_t>(m.width) == r.nativeWidth / 2 &&
           static_cast<std::int64_t>(m.height) == r.nativeHeight / 2 && m.refreshString == currentMode.refreshString &&
           m.bitsPerSample == currentMode.bitsPerSample;
  });
}

std::optional<std::int64_t> Display::steppedResolutionModeNumber(std::uint32_t w, std::uint32_t h, bool hiDPI,
                                                                 std::optional<std::string> refresh,
                                                                 std::optional<std::uint32_t> bits,
                                                                 std::int64_t step) const {
  const bool lessThan720p = appPrefsBool(PrefKey::enableLessThan720p);
  ResolutionList kept;
  std::uint32_t lastWidth = 0, lastHeight = 0;
  for (auto& entry : sizeOrder(resolutionList(resolutions))) {
    const DisplayResolution& m = entry.second;
    // Sizes under 720 high are dropped unless the app preference allows them.
    if (m.height < 720 && !lessThan720p) continue;
    // The native mode is kept whatever its density.
    if (m.hiDPI != hiDPI && entry.first != referenceModes.nativeResolutionModeNumber) continue;
    // Keeps a size only when it grows in width or height over the last kept one, so repeated sizes
    // in size order collapse to their first entry.
    if (!(m.width > lastWidth || m.height > lastHeight)) continue;
    if (refresh && m.refreshString != *refresh) continue;
    if (bits && m.bitsPerSample != *bits) continue;
    lastWidth = m.width;
    lastHeight = m.height;
    kept.push_back(std::move(entry));
  }
  if (kept.empty()) return std::nullopt;
  std::int64_t base = 0;
  bool met = false;
  // base ends at the last index whose width is at most w, and the scan stops at an exact size
  // match. For kept widths 1280, 1600, 1920 and 2560 with w = 1920, base is 2. A step of +1 gives
  // 2560, and a step of -5 clamps to index 0. A w below every width leaves base at 0.
  for (std::size_t i = 0; i < kept.size() && !met; ++i) {
    const DisplayResolution& m = kept[i].second;
    if (m.width <= w) base = static_cast<std::int64_t>(i);
    if (m.width == w && m.height == h) met = true;
  }
  const std::int64_t last = static_cast<std::int64_t>(kept.size()) - 1;
  const std::int64_t target = std::clamp(base + step, std::int64_t{0}, last);
  return kept[static_cast<std::size_t>(target)].first;
}

void Display::setRotation(std::uint32_t angle) {
  if (!canChangeOrientation) return;
  platform::setDisplayRotation(identifier, angle);
  // Reads the rotation back to confirm it; nothing is saved unless it matches the requested angle.
  const auto now = static_cast<std::int64_t>(platform::displayRotation(identifier));
  if (now != static_cast<std::int64_t>(angle)) {
    log("Orientation went wrong, rotation not applied");
    return;
  }
  log("Orientation successfully changed to", angle);
  saveProtections(PrefKey::protectRotation, std::nullopt, now);
}

void Display::setHDR(bool enable, KeepProtections keep) {
  // Below 11 nothing changes, and the protections are left as they are.
  if (!platform::isOperatingSystemAtLeast(11)) return;
  platform::setDisplayHDREnabled(identifier, enable);
  disableUpscaleAfterHDRChange();
  const bool nonAppleHDRCapable = !isAppleCapable && !isAppleMade && !isDummy && hasHDR;
  const bool turnOffBlueLight = appPrefsBool(PrefKey::turnOffBlueLightOnHDR);
  // Tests the HDR state read back after the switch, not the enable argument, so an enable that did
  // not take effect goes to the restore branch.
  if (nonAppleHDRCapable && platform::displayIsHDREnabled(identifier)) {
    if (turnOffBlueLight) {
      if (platform::BlueLightClient::supportsBlueLightReduction()) {
        platform::BlueLightStatus status;
        blueLightClient().getBlueLightStatus(status);
        // Night shift is turned off, and that fact recorded, only when the second status byte is
        // non-zero.
        if (status.bytes[1] != 0) {
          restoreState.blueLightWasTurnedOffByHDRSwitch = true;
          BlueLight::nightShift(0);
        }
      }
      auto& trueTone = trueToneClient();
      if (trueTone.supported() && trueTone.available() && trueTone.enabled()) {
        restoreState.trueToneWasTurnedOffByHDRSwitch = true;
        trueTone.setEnabled(false);
        trueTone.enabled();
      }
    }
  } else if (turnOffBlueLight) {
    if (platform::BlueLightClient::supportsBlueLightReduction() && restoreState.blueLightWasTurnedOffByHDRSwitch)
      BlueLight::nightShift(1);
    auto& trueTone = trueToneClient();
    if (trueTone.supported() && trueTone.available() && restoreState.trueToneWasTurnedOffByHDRSwitch) {
      trueTone.setEnabled(true);
      trueTone.enabled();
    }
    restoreState.blueLightWasTurnedOffByHDRSwitch = false;
    restoreState.trueToneWasTurnedOffByHDRSwitch = false;
  }
  // Protections are cleared only when keep is no.
  if (keep == KeepProtections::no) saveProtections(PrefKey::protectHDR, std::nullopt);
}

void Display::disableUpscaleAfterHDRChange() {
  auto software = controller.find(Control::softwareBrightness);
  auto color = software == controller.end() ? nullptr : std::dynamic_pointer_cast<Color>(software->second);
  // Acts only when software brightness is served by a Color controller.
  if (!color) return;
  // The log is skipped when the disableUpscaleOnHDR preference is set, but upscale is switched off
  // either way.
  if (!prefsBool(PrefKey::disableUpscaleOnHDR)) logUpscaleUnavailable();
  color->isHDRUpscale = false;
  color->refresh();
}

bool Display::logUpscaleUnavailable() const {
  log("Display", identifier, "upscale cannot be enabled on Intel");
  // The result is false every time.
  return false;
}

}  // namespace orvane
