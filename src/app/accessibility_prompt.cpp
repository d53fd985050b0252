/*
 * Shows the alert that guides the person to the accessibility permission. When
 * isAccessibilityPromptNeeded answers false, the menu is refreshed and an informational alert only
 * reminds them that a restart is needed. Otherwise a warning alert explains the need and offers
 * three buttons: ask the system for trust, do nothing, or leave both media-key modes to the
 * system. The delegate's action table routes "checkAccessibilityPrivileges:" through appDelegate()
 * to the same alert.
 */
#include "app/accessibility_prompt.h"

#include "app/app_delegate.h"
#include "base/prefs.h"
#include "keyboard/accessibility_need.h"
#include "menu/status_menu.h"
#include "platform/system/accessibility.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/text_field.h"
#include "settings/panes.h"

namespace orvane {
namespace {

// A 400 by 165 point container holding a read-only, borderless, transparent text field, inset 30
// points and justified, which becomes the warning alert's accessory view.
std::shared_ptr<platform::View> explanationView() {
  auto view = std::make_shared<platform::View>(platform::makeRect(0, 0, 400, 165));
  auto text = std::make_shared<platform::TextField>(platform::makeRect(30, 0, 340, 145));
  text->alignment = platform::TextAlignment::justified;
  text->isEditable = false;
  text->isBordered = false;
  text->drawsBackground = false;
  text->stringValue =
      "To make your Apple keyboard's brightness and volume keys control your external display, please add the app "
      "to\nSystem Settings > Privacy & Security > Accessibility!\n\nAfter this, you'll have to restart the app.\n\n"
      "If you don't want to do this, you can disable these features - you can enable them anytime in Settings.";
  view->addSubview(text);
  return view;
}

}  // namespace

void showAccessibilityAlert() {
  // Nothing is needed, so the menu is refreshed before the alert, and the alert offers no choices.
  if (!isAccessibilityPromptNeeded()) {
    updateMenu();
    platform::Alert alert;
    alert.alertStyle = platform::AlertStyle::informational;
    alert.messageText = "Permissions Configured";
    alert.informativeText =
        "If you just configured Accessibility Permissions, you'll need to restart the app to take effect!";
    alert.runModal();
    return;
  }
  platform::Alert alert;
  alert.alertStyle = platform::AlertStyle::warning;
  alert.messageText = "Fix Accessibility Permissions";
  alert.addButton("Let's Fix This Now!");
  alert.addButton("I'll Fix This Later...");
  alert.addButton("Disable These Features!");
  alert.accessoryView = explanationView();
  // The first button asks the system to prompt for trust. The third sets both video and audio
  // modes to kMediaKeysLeftToSystem, then refreshes the menu and panes so they show it. The second
  // button, or any other response, changes nothing.
  switch (alert.runModal()) {
    case platform::kAlertFirstButtonReturn:
      platform::isProcessTrustedForAccessibility(true);
      break;
    case platform::kAlertThirdButtonReturn:
      prefs().set(prefsKey(PrefKey::videoMediaKeyAssumeControlMode), kMediaKeysLeftToSystem);
      prefs().set(prefsKey(PrefKey::audioMediaKeyAssumeControlMode), kMediaKeysLeftToSystem);
      updateMenu();
      refreshSettingsPanes();
      break;
    default:
      break;
  }
}

void AppDelegate::checkAccessibilityPrivileges(const void*) { showAccessibilityAlert(); }

void addAccessibilityActions(DelegateActionTable& table) {
  // The delegate is looked up on each call, so the action does nothing while `app` is not an
  // AppDelegate.
  table["checkAccessibilityPrivileges:"] = delegateAction([](platform::Object* sender) {
    if (auto delegate = appDelegate()) delegate->checkAccessibilityPrivileges(sender);
  });
}

}  // namespace orvane
