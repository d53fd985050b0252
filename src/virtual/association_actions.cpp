// Editing a dummy's association with real displays from its association
// submenu: associating it with a display (in multiple mode, choosing an
// associated display again removes it), removing every association,
// switching between one and several associated displays, and the four
// switches of the association rules. The rules themselves act in the
// reconfiguration pass; these actions connect or disconnect a dummy only
// with the user's answer, or after telling that an association connects it.
#include <map>
#include <string>

#include "base/app_state.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/widgets/menu_item.h"
#include "virtual/dummy_action_support.h"
#include "virtual/dummy_actions.h"

namespace orvane {
namespace {

using Associations = std::map<std::string, std::string>;

bool isPresent(const std::string& prefsId) { return displayWithPrefsId(prefsId, IncludeMementos::no) != nullptr; }

bool anyPresent(const Associations& associations) {
  for (const auto& [prefsId, name] : associations)
    if (isPresent(prefsId)) return true;
  return false;
}

// Offers to disconnect a dummy that was disassociated from a present display.
void offerDisconnect(Dummy& dummy) {
  const int answer =
      runAlert(platform::AlertStyle::warning, "Do you want to disconnect the dummy as well?",
               "The dummy was disassociated from a connected display but the dummy is still connected.",
               {"Disconnect", "No"});
  if (answer == platform::kAlertFirstButtonReturn) dummy.disconnect();
}

// The offer after removing associations that had a present display, for a connected dummy.
void offerDisconnectIfHeldBy(Dummy& dummy, const Associations& associations) {
  if (dummy.prefsBool(PrefKey::isConnected) && anyPresent(associations)) offerDisconnect(dummy);
}

// The other dummies associated with the display lose that association, after
// one question; "No" (or any answer but the first) keeps them all.
void offerToDisassociateOthers(const Dummy& dummy, const std::string& displayPrefsId) {
  bool confirmed = false;
  for (const auto& other : allDummies()) {
    if (other->serial == dummy.serial || !other->associatedDisplays().contains(displayPrefsId)) continue;
    if (!confirmed) {
      const int answer = runAlert(platform::AlertStyle::warning, "Disassociate other associated dummies?",
                                  "At least one other dummy is associated with this display. To avoid confusion, it "
                                  "is best to avoid this situation.",
                                  {"Disassociate", "No"});
      if (answer != platform::kAlertFirstButtonReturn) return;
      confirmed = true;
    }
    other->disassociateDisplay(displayPrefsId);
  }
}

// Removes the association in multiple mode; the disconnect offer follows when
// none of the remaining associated displays is present.
void removeAssociation(Dummy& dummy, const std::string& displayPrefsId) {
  dummy.disassociateDisplay(displayPrefsId);
  if (dummy.prefsBool(PrefKey::isConnected) && !anyPresent(dummy.associatedDisplays())) offerDisconnect(dummy);
}

void addAssociation(Dummy& dummy, const Display& display) {
  dummy.associateDisplay(display);
  offerToDisassociateOthers(dummy, display.prefsId());
  if (dummy.prefsBool(PrefKey::isConnected) || dummy.prefsBool(PrefKey::isDisableEnforceAssociatedConnect)) return;
  runAlert(platform::AlertStyle::informational, "This dummy will now be connected",
           "The dummy is now associated with a display that is connected therefore the dummy will automtically "
           "connect. You can disable auto-connect for associated displays in Settings.");
  // A failed connect leaves the dummy associated and disconnected; the pass tries again.
  dummy.connect(Dummy::ConnectIf::always);
}

void associateDummy(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  const auto identifier = menuItemIdentifier(sender);
  if (!identifier) return;
  const std::string& prefsId = *identifier;
  if (dummy->associatedDisplays().contains(prefsId)) {
    // In single mode another display replaces the association and "None" removes it.
    if (dummy->prefsBool(PrefKey::allowMultipleAssociatedDisplays)) removeAssociation(*dummy, prefsId);
  } else if (auto display = displayWithPrefsId(prefsId, IncludeMementos::no)) {
    addAssociation(*dummy, *display);
  }
  // A display that is not present cannot be newly associated: only the menu is rebuilt.
  if (app) app->updateMenu();
}

void disassociateDummyAllDisplays(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  const auto associations = dummy->associatedDisplays();
  if (associations.empty()) return;
  dummy->disassociateDisplay(std::nullopt);
  offerDisconnectIfHeldBy(*dummy, associations);
  if (app) app->updateMenu();
}

void allowMultipleAssociatedDisplays(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  const auto associations = dummy->associatedDisplays();
  // Only "Proceed" goes on: "Cancel", or the run ending with the question
  // open, leaves the mode and the associations as they are.
  if (!associations.empty() &&
      runAlert(platform::AlertStyle::warning, "Switching association mode",
               "This operation will disassociate the dummy from all displays. You will need to set up association "
               "again.",
               {"Proceed", "Cancel"}) != platform::kAlertFirstButtonReturn)
    return;
  offerDisconnectIfHeldBy(*dummy, associations);
  dummy->disassociateDisplay(std::nullopt);
  prefsToggle(dummy->prefsKey(PrefKey::allowMultipleAssociatedDisplays));
  if (app) app->updateMenu();
}

// Flips one per-dummy switch; the association rules take it up at the next
// reconfiguration pass, so none is requested.
void toggleDummyPreference(platform::Object* sender, PrefKey key) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  prefsToggle(dummy->prefsKey(key));
  if (app) app->updateMenu();
}

template <PrefKey key>
void toggle(platform::Object* sender) {
  toggleDummyPreference(sender, key);
}

}  // namespace

void addAssociationActions(DelegateActionTable& table) {
  table["associateDummy:"] = delegateAction(associateDummy);
  table["disassociateDummyAllDisplays:"] = delegateAction(disassociateDummyAllDisplays);
  table["allowMultipleAssociatedDisplays:"] = delegateAction(allowMultipleAssociatedDisplays);
  table["isDisableEnforceAssociatedConnect:"] = delegateAction(toggle<PrefKey::isDisableEnforceAssociatedConnect>);
  table["isEnforceAssociatedMirror:"] = delegateAction(toggle<PrefKey::isEnforceAssociatedMirror>);
  table["isActivateFullScreenStream:"] = delegateAction(toggle<PrefKey::isActivateFullScreenStream>);
  table["isFollowAssociatedOrientation:"] = delegateAction(toggle<PrefKey::isFollowAssociatedOrientation>);
}

}  // namespace orvane
