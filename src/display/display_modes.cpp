// A display's mode table: read from the window server's mode descriptions,
// with the native and default modes and their fallbacks, and the mode titles.
#include <array>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "base/system_queries.h"
#include "display/display.h"
#include "display/mac_model_parameters.h"
#include "display/resolution_slider.h"
#include "platform/graphics/display_modes.h"
#include "platform/graphics/displays.h"
#include "platform/system/system_info.h"

namespace orvane {
namespace {

// The ProMotion and variable-refresh forms of a mode's refresh text (macOS 12
// and later). Sets the display's hasVRR when one applies.
void applyVariableRefresh(Display& display, DisplayResolution& mode) {
  // Below 12 the refresh text is left unchanged.
  if (!platform::isOperatingSystemAtLeast(12)) return;
  const auto number = static_cast<std::uint32_t>(mode.displayModeNumber);
  if (display.isAppleMade && platform::displayModeIsProMotion(display.identifier, number)) {
    // ProMotion replaces the text outright and sets no minRefreshRate.
    mode.refreshString = "ProMotion";
    display.hasVRR = true;
    return;
  }
  if (!platform::displayModeIsVariableRefresh(display.identifier, number)) return;
  float minimum = 0;
  platform::displayModeMinimumRefreshRate(display.identifier, number, minimum);
  // A minimum that is not a finite number gives no variable-refresh text.
  if (!std::isfinite(minimum) || minimum < 0 || minimum >= 4294967295.0f) return;
  const auto m = static_cast<std::uint32_t>(std::round(minimum));
  // A minimum of 47.6 rounds to 48. With a refreshRate of 120, the text becomes "VRR (48-"
  // followed by the old text and ")". A minimum that rounds to 0, or is not below the top rate,
  // leaves the mode unchanged.
  if (m == 0 || m >= mode.refreshRate) return;
  mode.refreshString = "VRR (" + std::to_string(m) + "-" + mode.refreshString + ")";
  mode.minRefreshRate = m;
  display.hasVRR = true;
}

}  // namespace

void Display::updateResolutions() {
  log("Updating resolutions for display", identifier);
  resolutions.clear();
  resolutionModeNumber = 0;
  // current starts at -1, so if the index query fails no mode is marked active and
  // resolutionModeNumber stays 0.
  std::int32_t count = 0, current = -1;
  platform::displayModeCount(identifier, count);
  platform::currentDisplayModeIndex(identifier, current);
  hasHiDPI = false;
  // Zeroing the native and default sizes marks them as unreported until the loop finds them, which
  // is what triggers the fallbacks after the loop.
  referenceModes.nativeResolutionModeNumber = 0;
  referenceModes.nativeWidth = referenceModes.nativeHeight = 0;
  referenceModes.defaultResolutionModeNumber = 0;
  referenceModes.defaultWidth = referenceModes.defaultHeight = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // A fresh buffer for each mode keeps one mode's description from carrying over into the next.
    std::array<std::uint8_t, kModeDescriptionLength> buffer{};
    platform::displayModeDescription(identifier, i, buffer);
    DisplayResolution mode = decodeDisplayResolution(buffer);
    mode.isActive = i == current;
    applyVariableRefresh(*this, mode);
    // Only a native mode whose point size equals its pixel size counts as native. If several
    // qualify, the last one read wins.
    if (mode.isNative && mode.width == mode.pixelsWide && mode.height == mode.pixelsHigh) {
      referenceModes.nativeResolutionModeNumber = mode.displayModeNumber;
      referenceModes.nativeWidth = static_cast<std::int32_t>(mode.width);
      referenceModes.nativeHeight = static_cast<std::int32_t>(mode.height);
    }
    // If several modes are flagged default, the last one read wins.
    if (mode.isDefault) {
      referenceModes.defaultResolutionModeNumber = mode.displayModeNumber;
      referenceModes.defaultWidth = static_cast<std::int32_t>(mode.width);
      referenceModes.defaultHeight = static_cast<std::int32_t>(mode.height);
    }
    // A HiDPI mode counts when its shorter side is useful: above 800 points
    // in landscape, above 720 in portrait.
    if (mode.hiDPI && ((mode.width >= mode.height && mode.height > 800) || (mode.width < mode.height && mode.width > 720)))
      hasHiDPI = true;
    if (i == current) resolutionModeNumber = mode.displayModeNumber;
    // Keyed by mode number, so a repeated number replaces the earlier entry.
    resolutions[mode.displayModeNumber] = std::move(mode);
  }
  // Must run before the fallbacks, because the default fallback copies currentMode, and the native
  // fallback uses the default mode number.
  takeCurrentModeFields();
  if (referenceModes.defaultWidth == 0 || referenceModes.defaultHeight == 0) applyDefaultResolutionFallback();
  if (referenceModes.nativeWidth == 0 || referenceModes.nativeHeight == 0) applyNativeResolutionFallback();
  resolutionAlternatives.clear();
  // Alternatives share size, density and native basis with the current mode, and include the
  // current mode itself.
  for (const auto& [number, mode] : resolutions)
    if (isAlternativeOfCurrentResolution(mode)) resolutionAlternatives[number] = mode;
  log("Resolution update done for display", identifier);
  if (resolutionSlider) resolutionSlider->reload();
  loadResolutionFavorites();
}

void Display::takeCurrentModeFields() {
  auto it = resolutions.find(resolutionModeNumber);
  // Without a current mode in the table, currentMode keeps its previous values.
  if (it == resolutions.end()) return;
  const DisplayResolution& mode = it->second;
  currentMode.width = mode.width;
  currentMode.height = mode.height;
  currentMode.isHiDPI = mode.hiDPI;
  currentMode.bitsPerSample = mode.bitsPerSample;
  currentMode.refreshRate = mode.refreshRate;
  currentMode.refreshString = mode.refreshString;
  // The pixel size is twice the point size for HiDPI: 1440x900 HiDPI gives 2880x1800.
  const std::uint32_t factor = currentMode.isHiDPI ? 2 : 1;
  currentMode.pixelWidth = currentMode.width * factor;
  currentMode.pixelHeight = currentMode.height * factor;
  log("Display has a current pixel size of " + describe(currentMode.pixelWidth) + " by " +
      describe(currentMode.pixelHeight) + " with mode id " + describe(resolutionModeNumber));
}

void Display::applyDefaultResolutionFallback() {
  log("Mac does not report default resolution - taking current as default");
  referenceModes.defaultWidth = static_cast<std::int32_t>(currentMode.width);
  referenceModes.defaultHeight = static_cast<std::int32_t>(currentMode.height);
  referenceModes.defaultResolutionModeNumber = resolutionModeNumber;
}

// The native size from the table of Mac models for a built-in display, else
// the default mode's pixel size; the native mode is then the first
// native-based low-density mode of that size, or the default mode.
void Display::applyNativeResolutionFallback() {
  const std::string model = machineModel();
  const auto params = isBuiltIn ? macModelParameters(model) : std::nullopt;
  if (params && params->hasBuiltIn) {
    log("Mac does not report native resolution - using native resolution from predefined table for this Mac "
        "model's built-in display");
    // The table sizes are for the unrotated panel, so at 90 or 270 degrees they are swapped:
    // 2560x1600 becomes 1600x2560.
    const auto rotation = static_cast<std::int64_t>(platform::displayRotation(identifier));
    const bool turned = rotation == 90 || rotation == 270;
    referenceModes.nativeWidth = turned ? params->pixelsHigh : params->pixelsWide;
    referenceModes.nativeHeight = turned ? params->pixelsWide : params->pixelsHigh;
  } else if (auto it = resolutions.find(referenceModes.defaultResolutionModeNumber); it != resolutions.end()) {
    log("Mac does not report native resolution, no predefined match found for", model,
        "- taking default pixel size as native resolution");
    referenceModes.nativeWidth = static_cast<std::int32_t>(it->second.pixelsWide);
    referenceModes.nativeHeight = static_cast<std::int32_t>(it->second.pixelsHigh);
  }
  // Starts from the default mode number; the first low-density, native-based mode of the native
  // size in mode-number order replaces it.
  referenceModes.nativeResolutionModeNumber = referenceModes.defaultResolutionModeNumber;
  for (const auto& [number, mode] : resolutions) {
    if (static_cast<std::int64_t>(mode.width) == referenceModes.nativeWidth &&
        static_cast<std::int64_t>(mode.height) == referenceModes.nativeHeight && !mode.hiDPI && mode.isNativeBased) {
      referenceModes.nativeResolutionModeNumber = number;
      break;
    }
  }
}

bool Display::isAlternativeOfCurrentResolution(const DisplayResolution& mode) const {
  auto it = resolutions.find(resolutionModeNumber);
  // False when the current mode is missing from the table.
  if (it == resolutions.end()) return false;
  const DisplayResolution& current = it->second;
  return mode.width == current.width && mode.height == current.height && mode.hiDPI == current.hiDPI &&
         mode.isNativeBased == current.isNativeBased;
}

std::string Display::resolutionTitle(std::int64_t modeNumber, const ResolutionTitleStyle& style) const {
  auto it = resolutions.find(modeNumber);
  if (it == resolutions.end()) return "Unknown";
  const DisplayResolution& r = it->second;
  std::string number;
  if (style.includeModeNumber) {
    char buffer[24];
    // The mode number is zero-padded to three digits, so mode 7 reads "007 - ".
    std::snprintf(buffer, sizeof buffer, "%03lld", static_cast<long long>(r.displayModeNumber));
    number = std::string(buffer) + " - ";
  }
  const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
  const std::string density = style.includeDPI ? (r.hiDPI ? " HiDPI" : " LoDPI") : "";
  std::string refresh, depth;
  if (style.includeRefreshAndDepth) {
    // The leading separator is dropped when that part opens the title.
    refresh = (style.refreshFirst ? "" : ", ") + r.refreshString;
    depth = (style.depthFirst ? "" : ", ") + std::to_string(r.bitsPerSample) + " bpc";
  }
  const std::string isDefault = r.isDefault ? ", Default" : "";
  std::string native;
  if (r.isNative) {
    native = ", Native";
  } else if (static_cast<std::int64_t>(r.width) == referenceModes.nativeWidth) {
    const std::int64_t difference = static_cast<std::int64_t>(r.height) - referenceModes.nativeHeight;
    if (difference == 0)
      native = ", Native";
    else if (difference == 1 || difference == -1)
      native = ", Near-native";
  }
  const std::string tail = isDefault + native + (r.isNativeBased ? "" : ", Unsafe") + (r.isInvalid ? ", Invalid" : "");
  // refreshFirst takes precedence over depthFirst. The depth-first layout omits the mode number.
  if (style.refreshFirst) return refresh + " - " + number + size + density + depth + tail;
  if (style.depthFirst) return depth + " - " + size + density + refresh + tail;
  return number + size + density + refresh + depth + tail;
}

}  // namespace orvane
