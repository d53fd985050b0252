// Brightness and DDC backlights around the screensaver, wake and the end of
// every reconfiguration pass. Main thread; the delayed backlight switches run
// on a background queue.
#pragma once

namespace orvane {

// The screensaver started: dims the displays that ask for it (or switches off
// the DDC backlight of secondary displays that ask for that).
void dimForScreensaver();
// Gives back the brightness and the backlights that dimForScreensaver took
// (refreshBacklightState is declared with the pass's steps, pass_services.h).
void refreshBacklightState();
// After wake: lifts brightness left nearly black to 0.15.
void raiseDimmedBrightnessAfterWake();

// The delay of the second backlight switch-on after the screensaver.
inline constexpr double kBacklightRestoreDelay = 2.0;
// Floors of the screensaver dimming of the main display, and the level nearly
// black brightness is lifted to after wake.
inline constexpr float kMainDisplaySoftwareDimFloor = 0.3f;
inline constexpr float kMainDisplayNativeDimFloor = 0.1f;
inline constexpr float kWakeBrightnessFloor = 0.15f;

}  // namespace orvane
