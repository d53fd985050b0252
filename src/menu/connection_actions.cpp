// Marking a display as disconnected by the app, and bringing it back. The
// mark takes effect in the reconfiguration pass that the action requests: the
// display stays in the list without controllers and windows, and the system
// keeps it in its own layout.
#include "base/app_state.h"
#include "base/log.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/color_ddc_actions.h"
#include "menu/status_menu.h"
#include "ui/gui_confirm.h"

namespace orvane {
namespace {

constexpr const char* kIncompatibleDisplays =
    "Some displays are not compatible with this feature and may not turn off or remain off.\n\n"
    "If you can't turn the display back on using the app, try reconnecting the display manually (or in case of the "
    "MacBook display, close and open the lid).";

}  // namespace

void connectDisconnectDisplay(platform::Object* sender) {
  auto display = displayWithTag(senderTag(sender), IncludeMementos::no);
  if (!display) return;
  log("Attempting to toggle connection for display", display->identifier);
  if (display->isOnline) {
    if (!GUI::confirm("Disconnecting a Display",
                      std::string("This should remove the display from the display layout and make the display enter "
                                  "standby mode.\n\n") +
                          kIncompatibleDisplays,
                      platform::AlertStyle::warning, PrefKey::warningDismissedDisconnect, false))
      return;
    display->isAppDisconnected = true;
  } else {
    display->isAppDisconnected = false;
  }
  // Both ways the next pass applies the change.
  if (app) app->configureWithToken(0, AppState::ForcePass::no, AppState::FullPass::no);
  statusMenu()->cancelTrackingWithoutAnimation();
}

void connectAllDisplays(platform::Object*) { log("Attempting to connect all displays"); }

void disconnectAllDisplaysButMain(platform::Object*) {
  log("Attempting to disconnect all but main display");
  GUI::confirm("Disconnecting Displays",
               std::string("This should remove displays from the display layout and make compatible displays enter "
                           "standby mode.\n\n") +
                   kIncompatibleDisplays,
               platform::AlertStyle::warning, PrefKey::warningDismissedDisconnect, false);
}

}  // namespace orvane
