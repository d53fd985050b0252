// SkyLight appearance-theme stand-in: the system-wide light or dark theme that
// the system's own settings switch. The application and its views follow it
// unless they set an appearance of their own. Main thread only.
#pragma once

namespace platform {

enum class AppearanceTheme { light = 0, dark = 1 };

// The system's theme now: dark while the system appearance is a dark one.
AppearanceTheme appearanceThemeLegacy();
// Switches the system to the light (aqua) or dark (darkAqua) appearance.
void setAppearanceThemeLegacy(AppearanceTheme theme);

}  // namespace platform
