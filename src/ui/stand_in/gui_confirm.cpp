/*
 * Shows the modal confirmation alert. It is skipped when the person has already dismissed it for
 * good, and that choice is recorded when they tick the suppression box.
 */
#include "ui/stand_in/gui_confirm.h"

#include "app/prefs.h"
#include "platform/widgets/button.h"

namespace orvane::GUI {

bool confirm(const std::string& message, const std::string& information, platform::AlertStyle style,
             std::optional<PrefKey> dismissal, bool okOnly) {
  // A stored true under the dismissal key counts as OK without any alert.
  if (dismissal && prefs().boolForKey(prefsKey(*dismissal))) return true;
  platform::Alert alert;
  alert.alertStyle = style;
  alert.messageText = message;
  alert.informativeText = information;
  alert.addButton("OK");
  if (!okOnly) alert.addButton("Cancel");
  alert.showsSuppressionButton = dismissal.has_value();
  // OK is always added first, so only the first-button return means OK.
  const bool ok = alert.runModal() == platform::kAlertFirstButtonReturn;
  // The suppression choice is stored whatever button closed the alert, so Cancel with the box
  // ticked also silences later alerts.
  if (dismissal && alert.suppressionButton() && alert.suppressionButton()->state != platform::ControlState::off)
    prefs().set(prefsKey(*dismissal), true);
  return ok;
}

}  // namespace orvane::GUI
