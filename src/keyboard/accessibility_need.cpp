/*
 * Asks for accessibility trust only when at least one of the brightness or volume media-key modes
 * has the app take the keys, and the process is not yet trusted.
 */
#include "keyboard/accessibility_need.h"

#include "base/prefs.h"
#include "platform/system/accessibility.h"

namespace orvane {

bool isAccessibilityPromptNeeded() {
  if (prefs().integerForKey(prefsKey(PrefKey::videoMediaKeyAssumeControlMode)) == kMediaKeysLeftToSystem &&
      prefs().integerForKey(prefsKey(PrefKey::audioMediaKeyAssumeControlMode)) == kMediaKeysLeftToSystem)
    return false;
  return !platform::isProcessTrustedForAccessibility(false);
}

}  // namespace orvane
