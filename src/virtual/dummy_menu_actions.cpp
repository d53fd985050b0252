// Creating a dummy (from a preset, from terms the user types, shaped like a
// display) with the offer to connect it, and connecting, disconnecting,
// reconnecting and discarding one.
#include <numeric>
#include <string>

#include "base/app_state.h"
#include "base/log.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/widgets/menu_item.h"
#include "virtual/dummy_action_support.h"
#include "virtual/dummy_actions.h"
#include "virtual/dummy_definitions.h"
#include "virtual/dummy_services.h"

namespace orvane {
namespace {

constexpr std::string_view kConnectQuestion =
    "Would you like to connect your new dummy?\n\nYou can connect/disconnect dummies any time in the app menu.";

// Which answers of the connect offer connect the new dummy. An offer ended
// with no button pressed (the run ended while it was open) connects it on
// neither.
enum class ConnectsOn { firstButton, anyButSecond };

// The connect offer's texts and buttons for one way of creating a dummy.
struct ConnectOffer {
  std::string_view question;
  std::string connect;
  std::string dontConnect;
  ConnectsOn connectsOn;
  std::string_view failure;  // the informative text when the connection fails
};

const ConnectOffer kPresetOffer{kConnectQuestion, "Connect", "No", ConnectsOn::firstButton, kConnectingFailed};
const ConnectOffer kCustomOffer{kConnectQuestion, "Connect", "No", ConnectsOn::firstButton, kAspectNotViable};
const ConnectOffer kForDisplayOffer{
    "Your new dummy was created and associated to the display. Would you like to connect your new dummy?.",
    "Connect Dummy", "Don't Connect Dummy", ConnectsOn::anyButSecond, kAspectNotViable};

// Asks whether to connect the new dummy and connects it when the user says so.
void offerConnection(Dummy& dummy, const ConnectOffer& offer) {
  const int answer = runAlert(platform::AlertStyle::warning, dummy.name() + " was created!", offer.question,
                              {offer.connect, offer.dontConnect});
  const bool connect = offer.connectsOn == ConnectsOn::firstButton
                           ? answer == platform::kAlertFirstButtonReturn
                           : answer != platform::kAlertSecondButtonReturn && answer != platform::kModalResponseAbort;
  if (connect && !dummy.connect(Dummy::ConnectIf::always))
    runAlert(platform::AlertStyle::warning, kUnableToConnectDummy, offer.failure);
}

// The new dummy by its tag number; logged when it cannot be found.
std::shared_ptr<Dummy> createdDummy(std::optional<std::int64_t> tagNumber) {
  auto dummy = tagNumber ? dummyWithTag(*tagNumber) : nullptr;
  if (!dummy) log("There seems to be a problem with the created dummy");
  return dummy;
}

void createDummy(platform::Object* sender) {
  const auto tag = menuItemTag(sender);
  if (!tag) return;
  log("Connecting dummy tagged in new menu as " + std::to_string(*tag));
  const auto tagNumber = addDummyFromDefinition(*tag);
  if (!tagNumber) {
    log("Could not create dummy using menu item tag number");
    return;
  }
  auto dummy = createdDummy(tagNumber);
  if (!dummy) return;
  log("Dummy successfully created");
  offerConnection(*dummy, kPresetOffer);
  refreshAfterDummiesChanged();
}

void createCustomDummy(platform::Object*) {
  const auto entry = runAspectEntryDialog("16", "9");
  if (entry.response != platform::kAlertFirstButtonReturn) return;
  if (!entry.width) {
    runAlert(platform::AlertStyle::warning, "Unable to create dummy",
             "The given aspect ratio or resolution does not seem to be right.");
    return;
  }
  auto dummy = createdDummy(
      addDummy(*entry.width, *entry.height, 0, std::nullopt, Dummy::InitialConnection::asStored, std::nullopt));
  if (!dummy) return;
  log("Dummy successfully created");
  offerConnection(*dummy, kCustomOffer);
  refreshAfterDummiesChanged();
}

// The panel sizes whose native height is read as that of a 16:10 panel.
bool isSixteenByTenPanel(std::int64_t width, std::int64_t height) {
  return (width == 2560 && height == 1664) || (width == 3456 && height == 2234) || (width == 3024 && height == 1964);
}

void createDummyForDisplay(platform::Object* sender) {
  const auto tag = menuItemTag(sender);
  if (!tag) return;
  log("Received dummy creation for display tagged " + std::to_string(*tag));
  if (*tag <= 0) return;
  auto display = displayWithTag(tagDevice(*tag), IncludeMementos::no);
  if (!display) return;
  std::int64_t width = display->referenceModes.nativeWidth;
  std::int64_t height = display->referenceModes.nativeHeight;
  if (isSixteenByTenPanel(width, height))
    height = static_cast<std::int64_t>(static_cast<float>(width) * 0.0625f * 10.0f);
  if (width < 1 || height < 1) {
    runAlert(platform::AlertStyle::warning, "Unable to create dummy",
             "An error occured while calculating dummy dimensions. Try creating the dummy manually!");
    return;
  }
  const std::int64_t divisor = std::gcd(width, height);
  auto dummy = createdDummy(addDummy(width / divisor, height / divisor, 0, std::nullopt,
                                     Dummy::InitialConnection::asStored, std::nullopt));
  if (dummy) {
    log("Dummy successfully created");
    dummy->associateDisplay(*display);
    prefs().set(dummy->prefsKey(PrefKey::customName), "Dummy for " + display->displayedName());
    offerConnection(*dummy, kForDisplayOffer);
  }
  refreshAfterDummiesChanged();
}

// Connects or disconnects the dummy by hand, unless its association decides
// its connection. The power button of a disconnected dummy's entry sends
// itself, so a button's tag counts as a menu item's. The pass that follows
// the system's display change rebuilds the menu.
void connectDisconnectDummy(platform::Object* sender) {
  auto dummy = dummyOfSender(sender, TaggedSender::menuItemOrView);
  if (!dummy) return;
  const std::string tag = std::to_string(senderTag(sender));
  const bool held = isHeldByAssociation(*dummy);
  if (dummy->prefsBool(PrefKey::isConnected)) {
    log("Disconnecting dummy tagged in menu as " + tag);
    if (!held)
      dummy->disconnect();
    else
      runAlert(platform::AlertStyle::warning, "This dummy cannot be manually disconnected!",
               "A dummy which is associated with a display will disconnect automatically when the associated display "
               "is disconnected. You can disable this in Settings");
    return;
  }
  log("Connecting dummy tagged in menu as " + tag);
  if (held)
    runAlert(platform::AlertStyle::warning, "This dummy cannot be manually connected!",
             "A dummy which is associated with a display will connect automatically when the associated display is "
             "connected. You can disable this in Settings.");
  else if (!dummy->connect(Dummy::ConnectIf::always))
    runAlert(platform::AlertStyle::warning, kUnableToConnectDummy, kConnectingFailed);
}

void cycleReconnectDummy(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  if (dummy->prefsBool(PrefKey::isConnected)) {
    const std::string tag = std::to_string(senderTag(sender));
    log("Disconnecting dummy tagged in menu as " + tag);
    dummy->disconnect();
    log("Connecting dummy tagged in menu as " + tag);
    if (!dummy->connect(Dummy::ConnectIf::always)) {
      if (app) app->updateMenu();
      runAlert(platform::AlertStyle::warning, kUnableToConnectDummy, kConnectingFailed);
    }
  }
  if (app) app->closeStatusMenu();
}

void discardDummy(platform::Object* sender) {
  auto dummy = dummyOfSender(sender);
  if (!dummy) return;
  const int answer =
      runAlert(platform::AlertStyle::critical, "Do you want to discard the dummy?",
               "If you would like to use a dummy later, use disconnect instead so macOS display configuration data is "
               "preserved.",
               {"Cancel", "Discard"});
  if (answer != platform::kAlertSecondButtonReturn) return;
  log("Removing dummy tagged in manage menu as " + std::to_string(senderTag(sender)));
  orvane::discardDummy(dummy->tagNumber);
  refreshAfterDummiesChanged();
}

}  // namespace

void addDummyMenuActions(DelegateActionTable& table) {
  table["createDummy:"] = delegateAction(createDummy);
  table["createCustomDummy:"] = delegateAction(createCustomDummy);
  table["createDummyForDisplay:"] = delegateAction(createDummyForDisplay);
  table["connectDisconnectDummy:"] = delegateAction(connectDisconnectDummy);
  table["cycleReconnectDummy:"] = delegateAction(cycleReconnectDummy);
  table["discardDummy:"] = delegateAction(discardDummy);
}

}  // namespace orvane
