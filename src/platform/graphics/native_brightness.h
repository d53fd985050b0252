// DisplayServices stand-in: the system's own brightness control of built-in
// panels and Apple displays, its change notifications, and ambient-light
// compensation. Brightness runs from 0 (darkest) to 1 (brightest).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/graphics/display_types.h"

namespace platform {

// Whether the system can set the display's brightness.
bool displayCanChangeBrightness(DisplayID display);
// The display's brightness; failure for a display without native brightness.
GraphicsStatus displayBrightness(DisplayID display, float& brightness);
// Sets the brightness (limited to 0 ... 1); registered observers hear of it.
GraphicsStatus setDisplayBrightness(DisplayID display, float brightness);
// Tells the system that the brightness changed to this value (after a set).
GraphicsStatus displayBrightnessChanged(DisplayID display, float brightness);

using BrightnessChangeCallback = std::function<void(std::uintptr_t observer, DisplayID display)>;
// Calls `callback` with `observer` whenever the display's brightness changes,
// by this process or from outside. The call may arrive on any queue. One registration per
// (display, observer); registering again replaces the callback.
GraphicsStatus registerForBrightnessChangeNotifications(DisplayID display, std::uintptr_t observer,
                                                        BrightnessChangeCallback callback);
GraphicsStatus unregisterForBrightnessChangeNotifications(DisplayID display, std::uintptr_t observer);

bool displayHasAmbientLightCompensation(DisplayID display);
// Whether the compensation is on; false for a display without it.
bool displayAmbientLightCompensationEnabled(DisplayID display);
GraphicsStatus enableAmbientLightCompensation(DisplayID display, bool enabled);
// Restarts the ambient-light measurement of every display.
GraphicsStatus resetAmbientLightAll();

}  // namespace platform
