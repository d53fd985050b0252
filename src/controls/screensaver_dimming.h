// The app-wide brightness and DDC backlight work around the screensaver and
// wake: dimming while the screensaver runs, giving back what it took, and
// lifting a brightness left nearly black after wake. Main thread only.
#pragma once

namespace orvane {

// Lowers the brightness of the displays that ask for it (or switches off the
// DDC backlight of secondary displays) when the screensaver starts.
void dimForScreensaver();
// Gives back the dimmed brightness and the switched-off DDC backlights; does
// nothing while the app sleeps or a reconfiguration request is pending.
void refreshBacklightState();
// Raises a combined or software brightness left below 0.15 after wake.
void raiseDimmedBrightnessAfterWake();
// After wake, each display's controls that a change made while the screens
// slept moved, which never reached the screens, go back to what they were
// before it (Controller::takeBackChangesMadeAsleep).
void takeBackChangesMadeAsleep();
// At sleep, every seek of every display under way stops where it is
// (Controller::stopSeekForSleep).
void stopSeeksForSleep();
// After wake, every seek of every display that was under way at the sleep
// goes on to its control's value (Controller::resumeSeekStoppedBySleep);
// does nothing while the app sleeps or a reconfiguration request is pending,
// when a monitor takes no write: the wake's pass ends by calling it.
void resumeSeeksStoppedBySleep();

// The delay of the second backlight switch-on after the screensaver.
inline constexpr double kBacklightRestoreDelay = 2.0;
// Floors of the screensaver dimming of the main display, and the level nearly
// black brightness is lifted to after wake.
inline constexpr float kMainDisplaySoftwareDimFloor = 0.3f;
inline constexpr float kMainDisplayNativeDimFloor = 0.1f;
inline constexpr float kWakeBrightnessFloor = 0.15f;

}  // namespace orvane
