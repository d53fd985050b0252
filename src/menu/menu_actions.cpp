/*
 * Handles clicks on the status menu's own controls. Each action reads the sender's tag and finds
 * the owning device by that tag, with 0 meaning the tools section. It then toggles a preference or
 * forwards a delegate action by selector through the application. Collapsing rebuilds the whole
 * menu through updateMenu. More options only folds or unfolds items already in the menu and then
 * refits the views. The power action chooses between switching a virtual display and sending a DDC
 * power or backlight command.
 */
#include "menu/menu_actions.h"

#include <optional>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "menu/device_entry.h"
#include "menu/menu_rebuild.h"
#include "menu/status_menu.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/font.h"
#include "ui/gui_symbol_image.h"
#include "virtual/dummy.h"

namespace orvane {
namespace {

// The first device, display or virtual display, with that tag number.
std::shared_ptr<Device> deviceWithTag(std::int64_t tag) {
  // Scans devices() in order, so when tags repeat the first match wins; no match gives nullptr.
  for (auto& device : devices())
    if (device->tagNumber == tag) return device;
  return nullptr;
}

// Sends one of the delegate's actions with the sender, as the application does.
void sendToDelegate(const char* selector, platform::Object* sender) {
  // The delegate `app` is the target, and the sender is passed on unchanged, so the receiving
  // action reads this sender's tag.
  platform::Application::shared()->sendAction(std::string(selector), app, sender);
}

// What a real display's power button does, by "displayOnOffFunction".
void displayPowerAction(const Display& display, platform::Object* sender) {
  const std::int64_t function = display.prefsInteger(PrefKey::displayOnOffFunction);
  // Only 20, which maps to hardwarePower, and 30, which maps to hardwareBacklight, do anything;
  // any other value leaves the click unanswered.
  if (function != 20 && function != 30) return;
  auto ddc = usableDDCController(display);
  const Control control = function == 20 ? Control::hardwarePower : Control::hardwareBacklight;
  // Nothing is sent without a usable DDC controller, or when the chosen control is marked
  // unavailable for it.
  if (!ddc || ddc->prefsBool(PrefKey::ddcControlIsUnavailable, control)) return;
  if (function == 20) {
    log("Treating as DDC power off");
    sendToDelegate("ddcPowerOff:", sender);
    return;
  }
  log("Treating as DDC backlight switch");
  // The backlight command toggles: "On" is sent only when the controller's owning Display is still
  // alive and its backlightState is false; a lost owner or a non-Display owner gets "Off".
  auto owner = std::dynamic_pointer_cast<Display>(ddc->device.lock());
  sendToDelegate(owner && !owner->backlightState ? "ddcBacklightOn:" : "ddcBacklightOff:", sender);
}

}  // namespace

void collapsibleClicked(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  // Tag 0 uses the app-wide tools key. An unknown tag changes no preference, but the menu is still
  // rebuilt.
  if (tag == 0) {
    prefsToggle(prefsKey(PrefKey::isToolsMenuCollapsed));
  } else if (auto device = deviceWithTag(tag)) {
    prefsToggle(device->prefsKey(PrefKey::isMenuCollapsed));
  }
  // A full rebuild, because collapsing changes which items exist, not just their heights.
  updateMenu();
}

void powerButtonClicked(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  log("Power button clicked for " + std::to_string(tag));
  auto device = deviceWithTag(tag);
  if (!device) return;
  if (auto display = std::dynamic_pointer_cast<Display>(device)) {
    // A display flagged isDummy that has a virtual display behind it is switched through that
    // virtual display; every other display takes the DDC path.
    std::shared_ptr<Dummy> dummy = display->isDummy ? dummyShownBy(*display) : nullptr;
    if (dummy) {
      // The header belongs to the display; the virtual display is switched
      // through an item of its own tag, and the button keeps its tag.
      log("Treating as dummy disconnect, overwriting sender tag");
      // A fresh item carries the virtual display's tag, because the header button carries the
      // display's tag and the receiving action looks devices up by tag.
      auto item = platform::MenuItem::make("");
      item->tag = dummy->tagNumber;
      sendToDelegate("connectDisconnectDummy:", item.get());
    } else {
      displayPowerAction(*display, sender);
    }
  } else {
    // A device that is not a Display is forwarded with the original sender, whose tag already
    // names it.
    log("Treating as dummy connect/disconnect");
    sendToDelegate("connectDisconnectDummy:", sender);
  }
  // Runs for every device that was found, whatever the branch did; an unknown tag returns early
  // and leaves the menu open.
  statusMenu()->cancelTrackingWithoutAnimation();
}

void moreOptionsClicked(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  bool isMore = false;
  if (tag == 0) {
    const std::string key = prefsKey(PrefKey::isToolsMoreOptions);
    prefsToggle(key);
    // The toggled value is read back, so isMore holds the new state. An unknown tag leaves isMore
    // false, which folds that tag's items.
    isMore = prefs().boolForKey(key);
  } else if (auto device = deviceWithTag(tag)) {
    const std::string key = device->prefsKey(PrefKey::isMoreOptions);
    prefsToggle(key);
    isMore = prefs().boolForKey(key);
  }
  // Works in place on the items already in the menu rather than rebuilding it.
  applyMoreOptions(statusMenu()->items(), tag, isMore);
  // Only a Button sender gets its chevron swapped: up with "Less..." when expanded, down with
  // "More..." when folded.
  if (auto* button = platform::objectAs<platform::Button>(sender))
    button->image = GUI::symbolImage(isMore ? "chevron.compact.up" : "chevron.compact.down", isMore ? "Less..." : "More...",
                                     GUI::SymbolMode::pane, {}, platform::Font::systemFontSize, 2.0);
  // Unfolded view items get their heights back, so the views are fitted to the menu width again.
  resizeMenuViews();
}

void addStatusMenuActions(DelegateActionTable& table) {
  table["collapsibleClicked:"] = delegateAction(collapsibleClicked);
  table["powerButtonClicked:"] = delegateAction(powerButtonClicked);
  table["moreOptionsClicked:"] = delegateAction(moreOptionsClicked);
  // Accepts any sender and does nothing.
  table["none:"] = delegateAction([](platform::Object*) {});
}

}  // namespace orvane
