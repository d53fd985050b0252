// The tools section's switches of the system's colours: night shift, the
// night-shift-off-in-HDR option, true tone and the dark appearance.
#include "base/prefs.h"
#include "controls/blue_light.h"
#include "menu/color_ddc_actions.h"
#include "menu/status_menu.h"
#include "platform/widgets/appearance_theme.h"

namespace orvane {

void toggleBlueLight(platform::Object*) { BlueLight::nightShift(BlueLight::nightShift(2) ? 0 : 1); }

void toggleTurnOffBlueLightOnHDR(platform::Object*) {
  prefsToggle(prefsKey(PrefKey::turnOffBlueLightOnHDR));
  updateMenu();
}

void toggleTrueTone(platform::Object*) {
  auto& client = trueToneClient();
  if (client.supported()) client.setEnabled(!client.enabled());
  updateMenu();
}

void toggleDarkMode(platform::Object*) {
  const bool dark = platform::appearanceThemeLegacy() == platform::AppearanceTheme::dark;
  platform::setAppearanceThemeLegacy(dark ? platform::AppearanceTheme::light : platform::AppearanceTheme::dark);
  updateMenu();
}

}  // namespace orvane
