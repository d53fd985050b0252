#include "menu/arrangement_submenus.h"

#include <algorithm>
#include <string>

#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/display_actions.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"

namespace orvane {
namespace {

// One place beside the other display, in menu order; its image is one of the
// app's own pictures of the arrangement.
struct Position {
  const char* title;
  int side;
  int alignment;
  const char* image;
  bool separatorBefore;
};
constexpr Position kPositions[] = {
    {"Left - Align Bottom", 1, 3, "1", false},    {"Left - Align Center", 1, 2, "2", false},
    {"Left - Align Top", 1, 1, "3", false},       {"Corner - Top-Left", 1, 4, "4", true},
    {"Top - Align Left", 3, 1, "5", true},        {"Top - Align Center", 3, 2, "6", false},
    {"Top - Align Right", 3, 3, "7", false},      {"Corner - Top-Right", 2, 5, "8", true},
    {"Right - Align Top", 2, 1, "9", true},       {"Right - Align Center", 2, 2, "10", false},
    {"Right - Align Bottom", 2, 3, "11", false},  {"Corner - Bottom-Right", 2, 7, "12", true},
    {"Bottom - Align Right", 4, 3, "13", true},   {"Bottom - Align Center", 4, 2, "14", false},
    {"Bottom - Align Left", 4, 1, "15", false},   {"Corner - Bottom-Left", 1, 6, "16", true},
};

std::shared_ptr<platform::Menu> positionsMenu(const Display& display, const Display& other) {
  auto menu = std::make_shared<platform::Menu>();
  for (const auto& position : kPositions) {
    if (position.separatorBefore) menu->addItem(platform::MenuItem::separator());
    // The pictures show whatever "hideMenuIcons" says: they are the items' meaning.
    if (auto tag = arrangementTag(display.tagNumber, other.tagNumber, position.side, position.alignment))
      menu->addItem(actionItem(position.title, "moveDisplay:", tag, position.image));
  }
  return menu;
}

// Whether `other` shows another display's picture as a mirror target.
bool isMirrorTarget(const Display& other) {
  auto shown = displayWithID(other.effectiveDisplayId, IncludeMementos::no);
  if (!shown) return false;
  const auto& targets = shown->mirrorTargetDisplayIdList;
  return std::find(targets.begin(), targets.end(), other.identifier) != targets.end();
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeArrangementSubmenu(const std::shared_ptr<Display>& display) {
  if (!display) return nullptr;
  std::vector<std::shared_ptr<Display>> others;
  for (auto& other : allDisplays(IncludeMementos::no)) {
    if (other->effectiveDisplayId == display->effectiveDisplayId) continue;
    if (isMirrorTarget(*other) || !other->isOnline) continue;
    others.push_back(other);
  }
  if (others.empty()) return nullptr;
  if (others.size() == 1)
    return makeSubmenuParent("Move Next to " + others.front()->displayedName(), "rectangle.3.offgrid",
                      positionsMenu(*display, *others.front()));
  auto menu = std::make_shared<platform::Menu>();
  for (auto& other : others) menu->addItem(makeSubmenuParent(other->displayedName(), "", positionsMenu(*display, *other)));
  return makeSubmenuParent("Move Next to", "rectangle.3.offgrid", menu);
}

std::shared_ptr<platform::MenuItem> makeProtectionSubmenu(const std::shared_ptr<Display>& display) {
  if (!display) return nullptr;
  auto menu = std::make_shared<platform::Menu>();
  auto addSwitch = [&](const std::string& title, const char* action, bool on) {
    menu->addItem(stateItem(title, action, display->tagNumber, on, StateStyle::check));
  };
  // A switch that is on shows the recorded value in brackets.
  auto addRecordSwitch = [&](const char* title, PrefKey key, const char* closing, const char* action) {
    const bool on = display->prefsExists(key);
    addSwitch(std::string(title) + (on ? " (" + display->prefsString(key).value_or("") + closing : ""), action, on);
  };
  addRecordSwitch("Protect Screen Resolution", PrefKey::protectResolution, ")", "protectResolution:");
  addRecordSwitch("Protect Refresh Rate", PrefKey::protectRefreshRate, ")", "protectRefreshRate:");
  if (display->canChangeOrientation)
    addRecordSwitch("Protect Rotation", PrefKey::protectRotation, "°)", "protectRotation:");
  if (display->hasHDR) {
    const bool on = display->prefsExists(PrefKey::protectHDR);
    const char* state = display->prefsBool(PrefKey::protectHDR) ? "HDR On" : "HDR Off";
    addSwitch(std::string("Protect HDR Status") + (on ? std::string(" (") + state + ")" : ""), "protectHDR:", on);
  }
  if (isMainDisplay(display->identifier)) {
    const bool on = display->prefsExists(PrefKey::protectAsMain) &&
                    display->prefsInteger(PrefKey::protectAsMain) ==
                        prefs().integerForKey(prefsKey(PrefKey::protectAsMainToken));
    addSwitch("Protect Main Status", "protectAsMain:", on);
  }
  menu->addItem(platform::MenuItem::separator());
  menu->addItem(actionItem("Enable All Protections", "protectAll:", display->tagNumber, menuIconName("checkmark.shield")));
  menu->addItem(
      actionItem("Disable All Protections", "protectRemoveAll:", display->tagNumber, menuIconName("shield.slash")));
  menu->addItem(platform::MenuItem::separator());
  menu->addItem(makeTextLine("⚠ Only settings made via the app are protected!", TextLineWeight::regular, 11));
  return makeSubmenuParent("Config Protection", "shield.lefthalf.fill", menu);
}

}  // namespace orvane
