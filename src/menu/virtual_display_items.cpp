/*
 * Builds the items of a virtual display's entry and the option toggles of any device's entry. The
 * association submenu lists every real display as a switch that carries the display's prefsId. It
 * then adds associated displays that are absent, a none choice, and option switches keyed by their
 * pref names. The manage submenu holds per-dummy actions tagged with the dummy's tagNumber. The
 * toggle list joins a dummy's portrait switch with its paired display's HiDPI, main-display, HDR
 * and auto-brightness switches.
 */
#include "menu/virtual_display_items.h"

#include <set>
#include <string>

#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/device_entry.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"
#include "platform/graphics/display_settings.h"
#include "virtual/dummy.h"

namespace orvane {
namespace {

// A display the dummy can be associated with, carrying the display's prefsId
// as identifier so that the action knows which display it stands for.
std::shared_ptr<platform::MenuItem> associationItem(const Dummy& dummy, const std::string& title,
                                                    const std::string& displayPrefsId, bool on, StateStyle style) {
  auto item = stateItem(title, "associateDummy:", dummy.tagNumber, on, style);
  // The tag names only the dummy; the identifier is what tells the associateDummy: action which
  // display was picked.
  item->identifier = displayPrefsId;
  return item;
}

// The association options, each a switch whose action is its key's name.
constexpr struct {
  const char* title;
  PrefKey key;
} kAssociationOptions[] = {
    {"Disable Dummy Auto-Connect", PrefKey::isDisableEnforceAssociatedConnect},
    {"Enforce Dummy as Mirror Main", PrefKey::isEnforceAssociatedMirror},
    {"Autostart Full Screen Streaming", PrefKey::isActivateFullScreenStream},
    {"Dummy Follows Display Rotation", PrefKey::isFollowAssociatedOrientation},
    {"Allow Multiple Display Association", PrefKey::allowMultipleAssociatedDisplays},
};

// "Portrait Orientation" while the dummy is not square: on while it is taller than wide.
std::shared_ptr<platform::MenuItem> portraitItem(const Dummy& dummy) {
  const std::int64_t width = dummy.prefsInteger(PrefKey::aspectWidth);
  const std::int64_t height = dummy.prefsInteger(PrefKey::aspectHeight);
  if (width == height) return nullptr;
  const bool flipped = dummy.prefsBool(PrefKey::isAspectFlipped);
  // Portrait is judged against the stored shape: 16x9 is portrait only when flipped, 9x16 only
  // when not flipped.
  const bool portrait = height < width ? flipped : !flipped;
  // The suffix shows only while the dummy has associations and follows their orientation.
  const bool automatic = dummy.hasAssociatedDisplays() && dummy.prefsBool(PrefKey::isFollowAssociatedOrientation);
  return stateItem(std::string("Portrait Orientation") + (automatic ? " (Automatic)" : ""), "aspectFlipped:",
                   dummy.tagNumber, portrait, StateStyle::check);
}

void addDisplayToggles(std::vector<std::shared_ptr<platform::MenuItem>>& items, Display& display) {
  const std::int64_t t = display.tagNumber;
  // A mirror target shows another display's mode and cannot lead the desktop.
  if (display.hasHiDPI && !display.mirroring.isMirrorTarget)
    items.push_back(
        stateItem("High Resolution (HiDPI)", "highResolution:", t, display.currentMode.isHiDPI, StateStyle::check));
  if (!display.mirroring.isMirrorTarget)
    items.push_back(
        stateItem("Set as Main Display", "setAsMainDisplay:", t, isMainDisplay(display.identifier), StateStyle::check));
  if (display.hasHDR) {
    // The HDR state is followed only for other makers' real displays.
    const bool tracked = !display.isAppleCapable && !display.isAppleMade && !display.isDummy;
    items.push_back(stateItem("Enable HDR Mode", "toggleHDR:", t,
                              tracked && platform::displayIsHDREnabled(display.identifier), StateStyle::check));
  }
  if (display.hasAutoBrightness) {
    // Called with no new value and with read-back, its answer is used as the current
    // auto-brightness state.
    const bool on = display.setAutoBrightness(std::nullopt, Display::SeekSuspension::honour,
                                              Display::UpscalingSuspension::honour, Display::ReadBack::read);
    items.push_back(stateItem("Auto Brightness", "toggleAutoBrightness:", t, on, StateStyle::check));
  }
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeAssociationSubmenu(const std::shared_ptr<Dummy>& dummy) {
  if (!dummy) return nullptr;
  const auto associated = dummy->associatedDisplays();
  // When several associations are allowed, the items use check marks; otherwise the display items
  // act as radio choices.
  const StateStyle style =
      dummy->prefsBool(PrefKey::allowMultipleAssociatedDisplays) ? StateStyle::check : StateStyle::radio;
  auto menu = std::make_shared<platform::Menu>();
  std::set<std::string> listed;
  for (auto& display : allDisplays(IncludeMementos::no)) {
    if (display->isDummy) continue;
    const std::string id = display->prefsId();
    // listed records every real display shown, so the next loop adds only associated displays that
    // are absent.
    listed.insert(id);
    menu->addItem(associationItem(*dummy, display->displayedName(), id, associated.contains(id), style));
  }
  // Associated displays that are not here, by their stored names, in prefsId order.
  for (const auto& [id, name] : associated)
    if (!listed.contains(id)) menu->addItem(associationItem(*dummy, name + " (Disconnected)", id, true, style));
  // None is a radio item that is on exactly when there are no associations, whichever style the
  // display items use.
  menu->addItem(stateItem("None (Disassociated)", "disassociateDummyAllDisplays:", dummy->tagNumber,
                          associated.empty(), StateStyle::radio));
  menu->addItem(platform::MenuItem::separator());
  for (const auto& option : kAssociationOptions)
    menu->addItem(stateItem(option.title, std::string(rawValue(option.key)) + ":", dummy->tagNumber,
                            dummy->prefsBool(option.key), StateStyle::check));
  // The title and icon show whether any association exists yet.
  return associated.empty() ? makeSubmenuParent("Set up Association", "link.badge.plus", menu)
                            : makeSubmenuParent("Change Association", "link", menu);
}

std::shared_ptr<platform::MenuItem> makeManageDummySubmenu(const std::shared_ptr<Dummy>& dummy) {
  if (!dummy) return nullptr;
  const std::int64_t t = dummy->tagNumber;
  auto menu = std::make_shared<platform::Menu>();
  // Reconnecting is offered only for a connected dummy.
  if (dummy->prefsBool(PrefKey::isConnected))
    menu->addItem(actionItem("Reconnect Dummy", "cycleReconnectDummy:", t,
                             menuIconName("exclamationmark.arrow.triangle.2.circlepath")));
  menu->addItem(actionItem("Rename Dummy", "renameDummy:", t, menuIconName("pencil")));
  menu->addItem(actionItem("Resize Dummy", "resizeDummy:", t, menuIconName("rectangle.expand.vertical")));
  menu->addItem(actionItem("Discard Dummy", "discardDummy:", t, menuIconName("trash")));
  return makeSubmenuParent("Manage Dummy", "gearshape.2", menu);
}

std::vector<std::shared_ptr<platform::MenuItem>> makeDisplayToggleItems(const std::shared_ptr<Device>& device) {
  // Either side of the pair may be missing: a dummy gives the portrait switch, and an online
  // display gives its toggles.
  auto [display, dummy] = pairedDevices(device);
  std::vector<std::shared_ptr<platform::MenuItem>> items;
  if (dummy)
    if (auto item = portraitItem(*dummy)) items.push_back(item);
  if (display && display->isOnline) addDisplayToggles(items, *display);
  // The leading separator is added only when some toggle exists, so an entry without toggles gets
  // no stray separator.
  if (!items.empty()) items.insert(items.begin(), platform::MenuItem::separator());
  return items;
}

}  // namespace orvane
