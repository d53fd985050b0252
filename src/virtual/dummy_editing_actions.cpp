// Renaming, resizing and flipping a dummy. A connected dummy is reconnected
// so that its virtual display is made again with the new name, size or
// orientation; a disconnected one keeps the new settings for its next connect.
#include <string>

#include "base/app_state.h"
#include "base/prefs.h"
#include "platform/widgets/application.h"
#include "platform/widgets/text_field.h"
#include "virtual/dummy_action_support.h"
#include "virtual/dummy_actions.h"

namespace orvane {
namespace {

constexpr double kNameFieldWidth = 200;
constexpr double kNameFieldHeight = 24;

// Makes the dummy's virtual display again from its settings; whether it is connected afterwards.
bool reconnect(Dummy& dummy) {
  dummy.disconnect();
  return dummy.connect(Dummy::ConnectIf::always);
}

void renameDummy(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  std::string information = "Please provide a name for the dummy!";
  if (dummy->prefsBool(PrefKey::isConnected)) information += "\n\nWarning! The dummy will reconnect on name change.";
  auto field = std::make_shared<platform::TextField>(platform::makeRect(0, 0, kNameFieldWidth, kNameFieldHeight));
  field->stringValue = dummy->name();
  const int answer = runAlert(platform::AlertStyle::warning, "Rename Dummy", information, {"OK", "Cancel"}, field);
  if (answer != platform::kAlertFirstButtonReturn || field->stringValue.empty()) return;
  const std::string oldName = dummy->name();
  prefs().set(dummy->prefsKey(PrefKey::customName), field->stringValue);
  if (dummy->name() == oldName) return;
  // The reconnect also closes the status menu.
  platform::Application::shared()->sendAction("cycleReconnectDummy:", app, sender);
  if (app) app->updateMenu();
  if (app) app->refreshSettingsPanes();
}

void resizeDummy(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  const auto entry = runAspectEntryDialog(std::to_string(dummy->prefsInteger(PrefKey::aspectWidth)),
                                          std::to_string(dummy->prefsInteger(PrefKey::aspectHeight)));
  if (entry.response != platform::kAlertFirstButtonReturn || !entry.width) return;
  prefs().set(dummy->prefsKey(PrefKey::aspectWidth), *entry.width);
  prefs().set(dummy->prefsKey(PrefKey::aspectHeight), *entry.height);
  // A resize always takes the default step of the new terms, not a preset's.
  prefs().set(dummy->prefsKey(PrefKey::multiplierStep), dummy->defaultMultiplierStep());
  if (dummy->prefsBool(PrefKey::isConnected) && !reconnect(*dummy))
    runAlert(platform::AlertStyle::warning, kUnableToConnectDummy, kAspectNotViable);
  if (app) app->updateMenu();
  if (app) app->refreshSettingsPanes();
  if (app) app->closeStatusMenu();
}

void aspectFlipped(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  // The orientation of a dummy that follows its display is the pass's business.
  if (dummy->hasAssociatedDisplays() && dummy->prefsBool(PrefKey::isFollowAssociatedOrientation)) {
    runAlert(platform::AlertStyle::warning, "The aspect ratio of this dummy cannot be manually flipped!",
             "A dummy which is associated with a display will match its orientation automatically when the associated "
             "display is connected. You can disable this in Settings.");
    return;
  }
  prefsToggle(dummy->prefsKey(PrefKey::isAspectFlipped));
  // A failed reconnect leaves the dummy disconnected without a word.
  if (dummy->prefsBool(PrefKey::isConnected)) reconnect(*dummy);
  if (app) app->updateMenu();
  if (app) app->refreshSettingsPanes();
  if (app) app->closeStatusMenu();
}

}  // namespace

void addDummyEditingActions(DelegateActionTable& table) {
  table["renameDummy:"] = delegateAction(renameDummy);
  table["resizeDummy:"] = delegateAction(resizeDummy);
  table["aspectFlipped:"] = delegateAction(aspectFlipped);
}

}  // namespace orvane
