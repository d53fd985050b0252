#include "menu/arrangement_submenus.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/display_actions.h"
#include "menu/rebuild_cache.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"

namespace orvane {
namespace {

// One place beside the other display, in menu order; its picture (one of the
// app's own, RebuildCache::arrangementImages) has the same place in its list.
struct Position {
  const char* title;
  int side;
  int alignment;
  bool separatorBefore;
};
constexpr Position kPositions[] = {
    {"Left - Align Bottom", 1, 3, false},    {"Left - Align Center", 1, 2, false},
    {"Left - Align Top", 1, 1, false},       {"Corner - Top-Left", 1, 4, true},
    {"Top - Align Left", 3, 1, true},        {"Top - Align Center", 3, 2, false},
    {"Top - Align Right", 3, 3, false},      {"Corner - Top-Right", 2, 5, true},
    {"Right - Align Top", 2, 1, true},       {"Right - Align Center", 2, 2, false},
    {"Right - Align Bottom", 2, 3, false},   {"Corner - Bottom-Right", 2, 7, true},
    {"Bottom - Align Right", 4, 3, true},    {"Bottom - Align Center", 4, 2, false},
    {"Bottom - Align Left", 4, 1, false},    {"Corner - Bottom-Left", 1, 6, true},
};
static_assert(std::size(kPositions) == std::tuple_size_v<ArrangementImages>);

// The kinds of a places menu's items in menu order: the places and the separators between them.
constexpr auto kPositionKinds = [] {
  constexpr std::size_t separators =
      static_cast<std::size_t>(std::count_if(std::begin(kPositions), std::end(kPositions),
                                             [](const Position& p) { return p.separatorBefore; }));
  std::array<platform::MenuItem::Kind, std::size(kPositions) + separators> kinds{};
  std::size_t next = 0;
  for (const auto& position : kPositions) {
    if (position.separatorBefore) kinds[next++] = platform::MenuItem::Kind::separator;
    kinds[next++] = platform::MenuItem::Kind::item;
  }
  return kinds;
}();

// The sixteen places beside `other`, made in one block.
std::shared_ptr<platform::Menu> makePositionsMenu(const Display& display, const Display& other,
                                                  const ArrangementImages& images, platform::SharedAction move) {
  auto menu = std::make_shared<platform::Menu>();
  menu->reserveItems(kPositionKinds.size());
  const auto items = platform::MenuItem::makeBlock(kPositionKinds);
  std::size_t next = 0;
  for (std::size_t i = 0; i < std::size(kPositions); ++i) {
    const Position& position = kPositions[i];
    if (position.separatorBefore) menu->addItem(items[next++]);
    const auto& item = items[next++];
    // A tag that does not fit its fields would name other displays: the item is left out.
    auto tag = arrangementTag(display.tagNumber, other.tagNumber, position.side, position.alignment);
    if (!tag) continue;
    item->title = position.title;
    item->tag = *tag;
    item->action = move;
    item->image = images[i];
    menu->addItem(item);
  }
  return menu;
}

// The sixteen places beside `other`, made in one block (or the same menu of
// the last rebuild, taken over). The pictures show whatever "hideMenuIcons"
// says: they are the items' meaning.
std::shared_ptr<platform::Menu> positionsMenu(RebuildCache& cache, const Display& display, const Display& other,
                                              const ArrangementImages& images, platform::SharedAction move) {
  auto menu = cache.takePlacesMenu(display.tagNumber, other.tagNumber, images);
  if (!menu) menu = makePositionsMenu(display, other, images, move);
  cache.keepPlacesMenu(display.tagNumber, other.tagNumber, images, menu);
  return menu;
}

// An item titled `title`, without image or action, opening `submenu`.
std::shared_ptr<platform::MenuItem> plainParent(const std::string& title, std::shared_ptr<platform::Menu> submenu) {
  auto item = platform::MenuItem::make(title);
  item->setSubmenu(std::move(submenu));
  return item;
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeArrangementSubmenu(const std::shared_ptr<Display>& display) {
  if (!display) return nullptr;
  std::optional<RebuildCache> own;
  RebuildCache& cache = RebuildCache::current(own);
  // Other displays that show a picture of their own (not this display's, not
  // as a mirror target) and are online.
  std::vector<const DisplayFacts*> others;
  for (const auto& other : cache.displays()) {
    if (other.display->mirroring.effectiveDisplayId == display->mirroring.effectiveDisplayId) continue;
    if (other.showsMirroredPicture || !other.display->isOnline) continue;
    others.push_back(&other);
  }
  if (others.empty()) return nullptr;
  const ArrangementImages& images = cache.arrangementImages();
  const platform::SharedAction move("moveDisplay:");
  if (others.size() == 1)
    return makeSubmenuParent("Move Next to " + others.front()->name, "rectangle.3.offgrid",
                             positionsMenu(cache, *display, *others.front()->display, images, move));
  auto menu = std::make_shared<platform::Menu>();
  menu->reserveItems(others.size());
  for (const auto* other : others) menu->addItem(plainParent(other->name, positionsMenu(cache, *display, *other->display, images, move)));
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
