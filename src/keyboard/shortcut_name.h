// The names of the recordable global shortcuts. A name's raw value is the
// suffix of the shortcut library's settings key for its recording, so the
// spellings must stay as they are ("contrastsDown" included).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/enum_cases.h"

// Every name in declaration order, with whether a held key repeats it.
#define ORVANE_SHORTCUT_NAME_LIST(X) \
  X(brightnessUp, true) X(brightnessDown, true) X(brightnessFineUp, true) X(brightnessFineDown, true) \
  X(contrastUp, true) X(contrastsDown, true) X(contrastFineUp, true) X(contrastFineDown, true) \
  X(gammaUp, true) X(gammaDown, true) X(temperatureUp, true) X(temperatureDown, true) \
  X(blueLightUp, true) X(blueLightDown, true) X(toggleBlueLight, false) X(toggleTrueTone, false) \
  X(resetDisplayController, false) X(ddcInput1, false) X(ddcInput2, false) X(ddcInput3, false) \
  X(ddcInput4, false) X(ddcInput5, false) X(powerOff, false) X(backlightOff, false) X(backlightOn, false) \
  X(volumeUp, true) X(volumeDown, true) X(volumeFineUp, true) X(volumeFineDown, true) X(mute, false) \
  X(disconnectDummyWithMouse, false) X(reconnectDummyWithMouse, false) X(disconnectAllDummies, false) \
  X(connectAllDummies, false) X(reconnectConnectedDummies, false) X(disconnectDisplayWithMouse, false) \
  X(connectAllDisplays, false) X(disconnectAllDisplaysButMain, false) X(resolutionUp, true) \
  X(resolutionDown, true) X(toggleLowResolution, false) X(resolutionDefault, false) \
  X(resolutionNative, false) X(resolutionNativeHiDPI, false) X(resolutionPrevious, false) \
  X(resolutionFavorite1, false) X(resolutionFavorite2, false) X(resolutionFavorite3, false) \
  X(resolutionFavorite4, false) X(resolutionFavorite5, false) X(toggleHDR, false) X(setMainScreen, false) \
  X(swapIdenticalDisplays, false) X(rotate0, false) X(rotate90, false) X(rotate180, false) X(rotate270, false) \
  X(stopAllStreaming, false) X(toggleHideAllStreaming, false) X(togglePauseStreaming, false) \
  X(startStopPIPWindow, false) X(streamPartialToggle, false) X(streamPartialWidthUp, true) \
  X(streamPartialWidthDown, true) X(streamPartialHeightUp, true) X(streamPartialHeightDown, true) \
  X(streamPartialOriginXUp, true) X(streamPartialOriginXDown, true) X(streamPartialOriginYUp, true) \
  X(streamPartialOriginYDown, true) X(pipPartialToggle, false) X(pipPartialWidthUp, true) \
  X(pipPartialWidthDown, true) X(pipPartialHeightUp, true) X(pipPartialHeightDown, true) \
  X(pipPartialOriginXUp, true) X(pipPartialOriginXDown, true) X(pipPartialOriginYUp, true) \
  X(pipPartialOriginYDown, true) X(quitApp, false) X(none, false)

namespace orvane {

enum class ShortcutName : std::uint8_t {
#define ORVANE_SHORTCUT_NAME_CASE(name, repeats) name,
  ORVANE_SHORTCUT_NAME_LIST(ORVANE_SHORTCUT_NAME_CASE)
#undef ORVANE_SHORTCUT_NAME_CASE
};

// The stored name ("contrastsDown").
std::string_view rawValue(ShortcutName name);
inline std::string describe(ShortcutName name) { return std::string(rawValue(name)); }
// Whether a held key repeats the name's step.
bool isRepeatable(ShortcutName name);
// The 80 names registered with the shortcut library, in registration order.
std::span<const ShortcutName> registrationOrder();
// The order in which the menu-open matcher tries the names: the registration
// order with backlightOn before backlightOff.
std::span<const ShortcutName> matcherOrder();

template <>
std::optional<ShortcutName> initRawValue<ShortcutName>(std::string_view raw);
template <>
std::span<const ShortcutName> allCases<ShortcutName>();

}  // namespace orvane
