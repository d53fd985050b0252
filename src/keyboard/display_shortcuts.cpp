// The one-shot display shortcuts: controller reset, input selection, power and
// backlight, the main display, identical twins, rotation, HDR and the
// resolution commands. Guarded commands do nothing while the app sleeps or a
// reconfiguration is pending.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/controller.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "display/mode_switch_aftermath.h"
#include "display/resolution_order.h"
#include "keyboard/keyboard.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "ui/native_osd.h"

namespace orvane {
namespace {

// "ddcInput" + n + suffix as a settings key; n is 1 ... 5.
std::optional<PrefKey> ddcInputKey(int n, std::string_view suffix) {
  // The key is built by concatenation, so ddcInputKey(3, "KeyboardValue") asks for
  // "ddcInput3KeyboardValue"; every caller treats an empty result as nothing to do.
  return initRawValue<PrefKey>("ddcInput" + std::to_string(n) + std::string(suffix));
}

// Because std::map keeps its keys in ascending order, begin() gives the lowest mode number; an
// empty map gives nullopt so the caller can fall back or do nothing.
std::optional<std::int64_t> firstModeNumber(const std::map<std::int64_t, DisplayResolution>& modes) {
  if (modes.empty()) return std::nullopt;
  return modes.begin()->first;
}

}  // namespace

// Every resolution command ends here: the mode is set without keeping protections, the menu is
// refreshed only while the app object exists, and the aftermath runs last, once the new mode is in
// place.
void Keyboard::switchToMode(Display& display, std::int64_t modeNumber) {
  display.setResolution(modeNumber, KeepProtections::no);
  if (app) app->updateMenu();
  afterModeSwitch(display);
}

void Keyboard::resetDisplayController() {
  if (dropsCommandNow()) return;
  // Acts on the keyboard's video target list, which leaves out displays with keyboard control
  // turned off.
  for (const auto& display : targetDisplays(BuiltInOnly::no, AllDisplays::no)) {
    NativeOSD::showImage(display->identifier, Control::none, "exclamationmark.arrow.triangle.2.circlepath");
    // A controller that serves several controls is reset once.
    std::vector<std::shared_ptr<Controller>> seen;
    // Controllers are compared by shared_ptr identity. If brightness and contrast share one DDC
    // controller, it is reset once, not twice.
    for (const auto& [control, controller] : display->controller) {
      if (!controller || std::find(seen.begin(), seen.end(), controller) != seen.end()) continue;
      seen.push_back(controller);
      controller->resetToNeutral();
    }
  }
}

std::string Keyboard::inputShortcutPrefsId(int n) {
  const auto prefsIdKey = ddcInputKey(n, "KeyboardDisplayPrefsId");
  if (!prefsIdKey) return {};
  // A missing string becomes "", which callers read as "no display stored".
  return prefs().stringForKey(prefsKey(*prefsIdKey)).value_or("");
}

std::vector<std::shared_ptr<Display>> Keyboard::inputShortcutDisplays(int n, DisabledDisplays disabled) const {
  const std::string prefsId = inputShortcutPrefsId(n);
  // With no stored display the input goes to the keyboard target displays. A stored display that
  // cannot be found gives an empty list, so nothing is switched; there is no fallback.
  if (prefsId.empty()) return targetDisplays(BuiltInOnly::no, AllDisplays::no, disabled);
  if (auto display = displayWithPrefsId(prefsId)) return {display};
  return {};
}

void Keyboard::selectDDCInput(int n) {
  if (dropsCommandNow()) return;
  const auto valueKey = ddcInputKey(n, "KeyboardValue");
  if (!valueKey) return;
  const std::string prefsId = inputShortcutPrefsId(n);
  const std::int64_t value = prefs().integerForKey(prefsKey(*valueKey));
  log("ddcInput", n, "was pressed for display", prefsId, "input source", value);
  // Only 16 bits reach the wire: a larger or negative stored value would
  // select another input than the one stored.
  if (value < 0 || value > std::numeric_limits<std::uint16_t>::max()) {
    log("The input source " + describe(value) + " of ddcInput" + std::to_string(n) +
        " is outside 0...65535, nothing is sent");
    return;
  }
  // Displays without a DDC controller, or whose input-source control is marked unavailable, are
  // skipped. The others each get the same value.
  for (const auto& display : inputShortcutDisplays(n, DisabledDisplays::leftOut)) {
    auto ddc = ddcController(*display);
    if (!ddc || ddc->prefsBool(PrefKey::ddcControlIsUnavailable, Control::hardwareInputSource)) continue;
    // After the range check the narrowing cast keeps the value unchanged.
    ddc->sendCommand(Control::hardwareInputSource, static_cast<std::uint16_t>(value));
  }
}

void Keyboard::powerOff() {
  // The log comes before the suspension check, so a dropped press is logged as well.
  log("powerOff keyboard event registered");
  if (dropsCommandNow()) return;
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  if (auto ddc = ddcController(*display)) ddc->powerOff();
}

void Keyboard::setBacklight(bool on) {
  log("backlight keyboard event registered");
  if (dropsCommandNow()) return;
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  // Passes no forcing and no waiting to the controller's backlight call.
  if (auto ddc = ddcController(*display)) ddc->setBacklight(on, DDC::BacklightForce::no, DDC::BacklightWait::no);
}

void Keyboard::setMainScreen() {
  if (dropsCommandNow()) return;
  log("setMainScreen keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  // The display is made main first, and then its main-screen protection is saved with no value.
  setMainDisplay(display->identifier);
  display->saveProtections(PrefKey::protectAsMain, std::nullopt);
}

void Keyboard::swapIdenticalDisplays() {
  if (dropsCommandNow()) return;
  log("swapIdenticalDisplays keyboard event registered");
  // Only the front and back of each group are compared with the display under the pointer. If no
  // group matches, or no active display exists, the first group is swapped; with no groups,
  // nothing happens.
  const auto groups = identicalDisplayGroups();
  if (auto display = activeDisplay(UseMainScreen::no)) {
    for (const auto& group : groups) {
      if (group.empty()) continue;
      if (group.front()->identifier == display->identifier || group.back()->identifier == display->identifier)
        return orvane::swapIdenticalDisplays(group);
    }
  }
  if (!groups.empty()) orvane::swapIdenticalDisplays(groups.front());
}

void Keyboard::rotate(std::uint32_t degrees) {
  if (dropsCommandNow()) return;
  log("rotate keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display || !display->canChangeOrientation) return;
  if (appPrefsBool(PrefKey::isRotationShortcutExternalOnly) && display->isBuiltIn) return;
  // The current rotation is rounded to whole degrees before comparing, so 89.6 counts as 90.
  const auto current = static_cast<std::int64_t>(std::lround(platform::displayRotation(display->identifier)));
  // In toggle mode, pressing rotate90 on a display already at 90 degrees turns it back to 0; any
  // other key still sets its own angle.
  if (appPrefsBool(PrefKey::isRotationShortcutAsToggle) && current == static_cast<std::int64_t>(degrees)) degrees = 0;
  display->setRotation(degrees);
}

void Keyboard::toggleHDR() {
  log("toggleHDR keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display || !display->hasHDR) return;
  // Apple-capable, Apple-made and dummy displays are always asked to turn HDR on. Any other
  // display is switched to the opposite of its current HDR state.
  const bool on = display->isAppleCapable || display->isAppleMade || display->isDummy ||
                  !platform::displayIsHDREnabled(display->identifier);
  display->setHDR(on, KeepProtections::no);
}

void Keyboard::resolutionDefault() {
  if (dropsCommandNow()) return;
  log("resolutionDefault keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  // Default-size resolutions are filtered, ordered HiDPI first, and the first entry's mode number
  // is used. With no such resolution, the reference default mode number is used.
  auto ordered = hiDPIFirstOrder(resolutionList(display->filterDefaultSizeResolutions(display->resolutions)));
  switchToMode(*display, ordered.empty() ? display->referenceModes.defaultResolutionModeNumber : ordered.front().first);
}

void Keyboard::resolutionNative() {
  if (dropsCommandNow()) return;
  log("resolutionNative keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  // Takes the lowest native mode number, falling back to the reference native mode.
  const auto mode = firstModeNumber(display->nativeResolutionModes(display->resolutions));
  switchToMode(*display, mode.value_or(display->referenceModes.nativeResolutionModeNumber));
}

void Keyboard::resolutionNativeHiDPI() {
  if (dropsCommandNow()) return;
  log("resolutionNativeHiDPI keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  // Unlike resolutionNative there is no fallback: a display without a native HiDPI mode is left
  // unchanged.
  if (auto mode = firstModeNumber(display->nativeHiDPIResolutionModes(display->resolutions)))
    switchToMode(*display, *mode);
}

void Keyboard::resolutionPrevious() {
  if (dropsCommandNow()) return;
  log("resolutionPrevious keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  // Does nothing until the display has recorded a previous mode.
  if (!display || !display->previousResolutionModeNumber) return;
  switchToMode(*display, *display->previousResolutionModeNumber);
}

void Keyboard::resolutionFavorite(int n) {
  if (dropsCommandNow()) return;
  log("resolutionFavorite keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  auto favorite = display->resolutionFavorites.find(n);
  // A favorite slot n switches only if it exists and holds a mode number.
  if (favorite == display->resolutionFavorites.end() || !favorite->second.actionableDisplayNumber) return;
  switchToMode(*display, *favorite->second.actionableDisplayNumber);
}

void Keyboard::toggleLowResolution() {
  if (dropsCommandNow()) return;
  log("toggleHighResolution keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  // Acts only on a display that has HiDPI modes.
  if (display && display->hasHiDPI) display->toggleHighResolution();
}

}  // namespace orvane
