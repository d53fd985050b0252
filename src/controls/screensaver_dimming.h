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

}  // namespace orvane
