/*
 * Runs a modal confirmation alert. When a dismissal key is given, it adds an accessory stack
 * holding a separator and a "don't show again" checkbox. The checkbox's state is written to the
 * preferences only after the user confirms.
 */
#include "ui/gui_confirm.h"

#include "base/prefs.h"
#include "platform/widgets/application.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/stack_view.h"
#include "ui/gui_constants.h"

namespace orvane::GUI {

bool confirm(const std::string& message, const std::string& information, platform::AlertStyle style,
             std::optional<PrefKey> dismissal, bool okOnly) {
  // A stored true skips the alert entirely and counts as confirmed, even when okOnly is false.
  if (dismissal && prefs().boolForKey(prefsKey(*dismissal))) return true;
  platform::Alert alert;
  alert.alertStyle = style;
  alert.messageText = message;
  alert.informativeText = information;
  std::shared_ptr<platform::Button> dontShowAgain;
  if (dismissal) {
    // A 280-point-wide vertical stack holding the one-point separator above the checkbox.
    auto stack = std::make_shared<platform::StackView>(platform::makeRect(0, 0, 280, 30));
    stack->orientation = platform::UserInterfaceOrientation::vertical;
    auto separator = std::make_shared<platform::Box>(platform::makeRect(0, 0, 280, 1));
    separator->boxType = platform::BoxType::separator;
    separator->borderColor =
        platform::resolveColor(platform::NamedColor::separator, platform::Application::shared()->effectiveAppearance());
    dontShowAgain = platform::Button::checkbox("Don't show this warning again!");
    dontShowAgain->font = platform::Font::systemFont(smallFontSize);
    dontShowAgain->controlSize = platform::ControlSize::small;
    // The box and its title, as a checkbox sizes itself.
    dontShowAgain->setFrameSize({dontShowAgain->font.sizeOf(dontShowAgain->title).width + 20, 14});
    stack->addArrangedSubview(separator);
    stack->addArrangedSubview(dontShowAgain);
    alert.accessoryView = stack;
  }
  alert.addButton("OK");
  if (!okOnly) alert.addButton("Cancel");
  // OK is added first, so only the first-button return counts as confirmed; Cancel gives false.
  const bool confirmed = alert.runModal() == platform::kAlertFirstButtonReturn;
  // dontShowAgain exists exactly when dismissal is set, which this same check requires; an
  // unticked box stores false.
  if (dismissal && confirmed) prefs().set(prefsKey(*dismissal), dontShowAgain->state == platform::ControlState::on);
  return confirmed;
}

}  // namespace orvane::GUI
