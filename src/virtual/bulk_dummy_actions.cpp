// Acting on every dummy at once: connecting, disconnecting and reconnecting
// them (the pass that follows the system's display change rebuilds the menu),
// and, after asking, disassociating or discarding them all.
#include "base/app_state.h"
#include "base/log.h"
#include "virtual/dummy_action_support.h"
#include "virtual/dummy_actions.h"
#include "virtual/dummy_services.h"

namespace orvane {
namespace {

void connectAllDummies(platform::Object*) {
  log("Connecting all dummies");
  // A true answer brings the warning that associated dummies were not connected by hand, while the
  // other dummies were.
  if (connectDisconnectedDummies())
    runAlert(platform::AlertStyle::warning, "Dummies associated with displays cannot be manually connected!",
             "A dummy which is associated with a display will automatically connect when the associated display is "
             "connected. All other dummies were connected. You can disable auto-connect for associated dummies in "
             "Settings.");
}

void disconnectAllDummies(platform::Object*) {
  log("Disconnecting all dummies");
  // A true answer brings the matching warning that associated dummies were left connected.
  if (disconnectConnectedDummies())
    runAlert(platform::AlertStyle::warning, "Dummies associated with displays cannot be manually disconnected!",
             "A dummy which is associated with a display will automatically disconnect when the associated display is "
             "disconnected. All other dummies were disconnected. You can disable auto-disconnect for associated "
             "dummies in Settings.");
}

void reconnectAllDummies(platform::Object*) {
  log("Disconnecting all dummies");
  reconnectConnectedDummies();
}

void discardAllDummies(platform::Object*) {
  // Cancel is the first button, so only the second-button return (Discard) goes on; any other way
  // of ending the alert keeps every dummy.
  const int answer = runAlert(platform::AlertStyle::critical, "Do you want to discard all dummies?",
                              "If you would like to use the dummies later, it is better to use disconnect so macOS "
                              "display configuration data is preserved.",
                              {"Cancel", "Discard"});
  if (answer != platform::kAlertSecondButtonReturn) return;
  log("Removing dummies");
  // The qualified name reaches the service that discards the dummies. The unqualified name would
  // find this action itself, which needs a sender.
  orvane::discardAllDummies();
  // The settings panes are left as they are.
  if (app) app->updateMenu();
  // Stored after the discard, so the kept serials reflect what remains.
  storeDummySerials();
}

// Removes every association; the association mode and switches stay, and no
// dummy is disconnected.
void disassociateAllDummies(platform::Object*) {
  const int answer = runAlert(platform::AlertStyle::critical,
                              "Do you want to disassociate all dummies from all displays?",
                              "Connected dummies will remain connected after this operation.", {"Cancel", "Disassociate"});
  // Here too Cancel is first, and only Disassociate goes on.
  if (answer != platform::kAlertSecondButtonReturn) return;
  log("Disassociating dummies");
  // std::nullopt removes every association of a dummy in one call.
  for (const auto& dummy : allDummies()) dummy->disassociateDisplay(std::nullopt);
  if (app) app->updateMenu();
}

}  // namespace

// Registers the five bulk actions under their selector names, the keys under which the delegate's
// menu actions are looked up.
void addBulkDummyActions(DelegateActionTable& table) {
  table["connectAllDummies:"] = delegateAction(connectAllDummies);
  table["disconnectAllDummies:"] = delegateAction(disconnectAllDummies);
  table["reconnectAllDummies:"] = delegateAction(reconnectAllDummies);
  table["disassociateAllDummies:"] = delegateAction(disassociateAllDummies);
  table["discardAllDummies:"] = delegateAction(discardAllDummies);
}

}  // namespace orvane
