/*
 * Models one connected display. The constructor picks its prefs identity from the UUID or a
 * serial-based string. updateAttributes re-queries the system for capability flags, mirroring, EDR
 * headroom, HDR and resolutions. setupControllers builds the brightness, colour, overlay and
 * underscan controllers in a fixed order. tearDown closes streams and releases the service port
 * once, and the destructor covers a display never torn down.
 */
#include "display/display.h"

#include <algorithm>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display_lookup.h"
#include "display/pass_steps.h"
#include "platform/core/unicode_text.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/native_brightness.h"
#include "platform/iokit/io_object.h"
#include "platform/system/system_info.h"
#include "ui/gui.h"

namespace orvane {
namespace {

// `text` without its white space (Unicode's); a byte that starts no
// well-formed UTF-8 sequence is kept as it is.
std::string withoutWhitespace(std::string_view text) {
  std::string out;
  // Each step advances by the decoded sequence's length, so multi-byte scalars are copied or
  // dropped whole.
  for (std::size_t i = 0; i < text.size();) {
    const auto [scalar, length] = platform::decodeUtf8At(text, i);
    if (!platform::isWhitespace(scalar)) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string chooseIdentifier(std::uint32_t identifier, const std::optional<std::string>& uuid, std::string_view name,
                             std::optional<std::uint32_t> vendor, std::optional<std::uint32_t> model,
                             std::optional<std::uint32_t> serial) {
  // The app-wide pref forces the serial identity even when a UUID is known. An absent or empty
  // UUID falls back to it too.
  const bool alwaysSerial = prefs().boolForKey(std::string(rawValue(PrefKey::alwaysUseSerialForDisplayPrefsId)));
  if (alwaysSerial || !uuid || uuid->empty())
    return Display::serialIdentity(name, vendor, model, serial, identifier);
  return *uuid;
}

// Values below 1 become 1: 0.8 gives 1.0, and 2.5 stays 2.5.
float atLeastOne(double value) { return std::max(1.0f, static_cast<float>(value)); }

// The potential and reference EDR queries are used only from system 10.15.4 on.
bool hasExtendedDynamicRangeQueries() { return platform::isOperatingSystemAtLeast(10, 15, 4); }

}  // namespace

std::string Display::serialIdentity(std::string_view name, std::optional<std::uint32_t> vendorNumber,
                                    std::optional<std::uint32_t> modelNumber, std::optional<std::uint32_t> serial,
                                    std::uint32_t identifier) {
  // Example: name "My Screen", vendor 10, model 20, no serial, identifier 3 gives "MyScreen10203";
  // missing vendor or model count as 0.
  return withoutWhitespace(name) + std::to_string(vendorNumber.value_or(0)) + std::to_string(modelNumber.value_or(0)) +
         std::to_string(serial.value_or(identifier));
}

Display::Display(std::uint32_t identifier, std::optional<std::string> uuid, std::string name,
                 std::optional<std::uint32_t> vendorNumber, std::optional<std::uint32_t> modelNumber,
                 std::optional<std::uint32_t> serial, IsVirtual isVirtual, IsDummy isDummy,
                 std::optional<platform::Dictionary> infoDictionary)
    : Device(kClassName, chooseIdentifier(identifier, uuid, name, vendorNumber, modelNumber, serial)),
      identifier(identifier),
      name(name),
      rawName(name),
      isDummy(isDummy == IsDummy::yes),
      isVirtual(isVirtual == IsVirtual::yes),
      infoDictionary(std::move(infoDictionary)),
      uuid(std::move(uuid)) {
  screen = platform::screenForDisplay(identifier);
  log("Display init with prefsIdentifier " + prefsId());
  this->vendorNumber = vendorNumber;
  this->modelNumber = modelNumber;
  // Without a serial, the member keeps its default.
  if (serial) this->serial = *serial;
  // Called with no new dictionary, so the one passed to the constructor is used.
  updateAttributes();
}

Display::~Display() {
  // Windows are closed by tearDown() before the display leaves the list; only
  // the service reference is given back here, in case nobody tore it down.
  if (intelServicePort) platform::ioObjectRelease(intelServicePort->service);
}

void Display::tearDown() {
  // Repeated calls do nothing after the first.
  if (tornDown_) return;
  tornDown_ = true;
  if (streams) streams->closeAll();
  Display::releaseIntelServicePort();
}

void Display::updateAttributes(std::optional<platform::Dictionary> newInfoDictionary) {
  // The ID may have changed since the screen was last matched, and screens
  // come and go: match it again so the values below are this display's.
  screen = platform::screenForDisplay(identifier);
  // With no new dictionary, the previous one stays in use.
  if (newInfoDictionary) infoDictionary = std::move(newInfoDictionary);
  isBuiltIn = platform::displayIsBuiltin(identifier);
  if (infoDictionary) {
    const auto& d = *infoDictionary;
    // A missing key leaves isAirPlay and isTV as they were. Rotation and underscan instead fall
    // back to defaults computed from the display kind. Without any dictionary, all four keep their
    // values.
    isAirPlay = dictionaryFlag(d, "kCGDisplayIsAirPlay").value_or(isAirPlay);
    canChangeOrientation = dictionaryFlag(d, "kCGDisplaySupportsRotation").value_or(!isVirtual && !isDummy);
    hasUnderscanSupport = dictionaryFlag(d, "DisplaySupportsUnderscan")
                              .value_or(!isBuiltIn && !isVirtual && !isDummy && platform::isOperatingSystemAtLeast(11));
    isTV = dictionaryFlag(d, "DisplayIsTV").value_or(isTV);
  }
  const bool forceAsThirdParty = prefsBool(PrefKey::forceAsThirdParty);
  float brightness = -1;
  // The -1 start means brightness counts as readable only when the call succeeds and gives a
  // nonnegative value.
  const bool brightnessReadable =
      platform::displayBrightness(identifier, brightness) == platform::GraphicsStatus::success && brightness >= 0;
  // forceAsThirdParty clears both Apple flags, so an otherwise real display becomes a non-Apple
  // real display.
  isAppleCapable = (platform::displayCanChangeBrightness(identifier) || brightnessReadable) && !forceAsThirdParty;
  isAppleMade = vendorNumber == kAppleVendorNumber && !forceAsThirdParty;
  isNonAppleRealDisplay = !isVirtual && !isDummy && !isAppleCapable && !isAppleMade;
  isOverrideCapable = !isVirtual && !isDummy;
  overridePrefsId = overridePrefsItem(vendorNumber.value_or(0), modelNumber.value_or(0));
  // Virtual and dummy displays get colour tables only through the pref.
  isColorTableCapable = (isVirtual || isDummy) ? prefsBool(PrefKey::forceColorManipulation) : true;
  hasAutoBrightness = platform::displayHasAmbientLightCompensation(identifier);
  // Without the queries or a matched screen, both headrooms are 1.0.
  if (hasExtendedDynamicRangeQueries() && screen) {
    configuredPotentialEDR = atLeastOne(screen->maximumPotentialEDR);
    configuredReferenceEDR = atLeastOne(screen->maximumReferenceEDR);
  } else {
    configuredPotentialEDR = 1.0f;
    configuredReferenceEDR = 1.0f;
  }
  // Mirroring is refreshed before the HDR chain, which reads it.
  updateMirrorState();
  // The first matching case wins. For example, a mirror target whose source lacks HDR is not HDR,
  // even if it supports HDR itself.
  if (!platform::isOperatingSystemAtLeast(11)) {
    hasHDR = false;
  } else if (mirroring.isInMirrorSet && mirroring.isMirrorTarget &&
             !platform::displaySupportsHDR(mirroring.mirrorSourceDisplayId)) {
    hasHDR = false;
  } else if (isAppleCapable || isAppleMade) {
    hasHDR = false;
  } else if (isDummy) {
    hasHDR = platform::displaySupportsHDR(identifier);
  } else if (hasHDR && platform::displayIsHDREnabled(identifier)) {
    hasHDR = true;  // stays capable while HDR is on, whatever the support query says now
  } else {
    hasHDR = platform::displaySupportsHDR(identifier);
  }
  updateResolutions();
  loadResolutionFavorites();
}

void Display::updateMirrorState() {
  const bool hardware = platform::displayIsInHardwareMirrorSet(identifier);
  const bool software = platform::displayIsInMirrorSet(identifier);
  const std::uint32_t mirrored = platform::displayMirrorsDisplay(identifier);
  DisplayMirroring& m = mirroring;
  // Example: display 2 mirroring display 1 gets effective id 1, becomes a target, and its source
  // id is 1. Outside any mirror set, or when the mirrored id is 0, the effective id is the
  // display's own.
  m.effectiveDisplayId = ((hardware || software) && mirrored != 0) ? mirrored : identifier;
  if (hardware) {
    m.isInMirrorSet = true;
    m.isMirrorSource = m.effectiveDisplayId == identifier;
  } else {
    m.isInMirrorSet = software;
    m.isMirrorSource = m.isInMirrorSet && m.effectiveDisplayId == identifier;
  }
  m.isMirrorTarget = m.isInMirrorSet && m.effectiveDisplayId != identifier;
  m.mirrorSourceDisplayId = m.isMirrorTarget ? m.effectiveDisplayId : 0;
  // The ids of the displays that mirror this one.
  m.mirrorTargetDisplayIdList = displaysMirroring(identifier);
}

bool Display::isNonAppleHDR() const {
  // The forceDDCBrightnessWithHDR pref makes this false whatever the display's state.
  return hasHDR && !isAppleCapable && !isAppleMade && !isDummy && platform::displayIsHDREnabled(identifier) &&
         isNonAppleRealDisplay && !prefsBool(PrefKey::forceDDCBrightnessWithHDR);
}

void Display::setupControllers() {
  log("Setting up controllers");
  // Apple and DDC controllers come first, then the service ports, whose result decides whether the
  // DDC controllers are removed. Combined brightness comes after the other controllers, followed
  // by the upscale reset and the combined sync.
  setupAppleController();
  setupDDCController();
  updateServicePorts();
  if (!hasIntelDDCController()) removeDDCControllers();
  setupColorController();
  setupOverlayController();
  if (hasUnderscanSupport)
    setupUnderscanController();
  else
    removeUnderscanControllers();
  // In HDR a non-Apple display's brightness stays in software: the combined
  // controller is left as it was.
  if (!isNonAppleHDR()) setupCombinedController();
  disableUpscaleAfterHDRChange();
  scheduleCombinedSync();
}

std::optional<platform::Image> Display::iconImage(std::uint8_t renderingMode,
                                                 const std::vector<platform::Color>& paletteColors, double pointSize,
                                                 double padding) const {
  const auto mode = static_cast<GUI::SymbolMode>(renderingMode);
  // A custom symbol is tried only from system 11 on, at the system font size and padding 2.0
  // rather than the arguments. If it is empty or fails to render, the built-in choice below is
  // used.
  if (platform::isOperatingSystemAtLeast(11)) {
    if (auto custom = prefsString(PrefKey::customDisplayedImage); custom && !custom->empty())
      if (auto image = GUI::symbolImage(*custom, "", mode, paletteColors, platform::Font::systemFontSize, 2.0))
        return image;
  }
  const bool isImac = app && app->isImac;
  std::string symbol = "display";
  // The first match wins. A built-in display gets the laptop symbol unless app->isImac is set, and
  // then the desktop symbol at the end.
  if (isDummy)
    symbol = "rectangle.and.paperclip";
  else if (isBuiltIn && !isImac)
    symbol = "laptopcomputer";
  else if (isTV)
    symbol = "tv";
  else if (isAirPlay)
    symbol = "tv.and.mediabox";
  else if (isVirtual)
    symbol = "ipad.landscape";
  else if (isBuiltIn)
    symbol = "desktopcomputer";
  return GUI::symbolImage(symbol, "", mode, paletteColors, pointSize, padding);
}

std::string Display::displayedName() const {
  // A non-empty custom name wins over the system name.
  if (auto custom = prefsString(PrefKey::customDisplayedName); custom && !custom->empty()) return *custom;
  return name;
}

bool Display::isMainDisplay() const { return orvane::isMainDisplay(identifier); }

void Display::releaseIntelServicePort() {
  // Does nothing when no port is held. The reset below keeps the destructor from releasing it
  // again.
  if (!intelServicePort) return;
  log("Releasing Intel service port");
  platform::ioObjectRelease(intelServicePort->service);
  intelServicePort.reset();
}

float Display::currentEDR() const {
  // The screen is looked up anew on each call, without the version check the other two queries
  // use.
  auto s = screenForDisplayID(identifier);
  return s ? atLeastOne(s->maximumEDR) : 1.0f;
}

float Display::potentialEDR() const {
  // Before system 10.15.4 this is always 1.
  if (!hasExtendedDynamicRangeQueries()) return 1.0f;
  auto s = screenForDisplayID(identifier);
  return s ? atLeastOne(s->maximumPotentialEDR) : 1.0f;
}

float Display::referenceEDR() const {
  if (!hasExtendedDynamicRangeQueries()) return 1.0f;
  auto s = screenForDisplayID(identifier);
  return s ? atLeastOne(s->maximumReferenceEDR) : 1.0f;
}

// Always turns compensation on, whatever it was before.
void Display::restoreAmbientLightCompensation() { platform::enableAmbientLightCompensation(identifier, true); }

}  // namespace orvane
