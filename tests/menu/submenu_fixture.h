// Reading the display submenus as a person does: the titles in order (with
// separators and check marks), one item by its title, and the two numbers
// an item's tag carries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/packed_tag.h"
#include "base/prefs.h"
#include "menu_fixture.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"

namespace orvane_test {

// "---" for a separator, else the title shown, after "[on] " when checked.
inline std::vector<std::string> titles(const platform::Menu& menu) {
  std::vector<std::string> out;
  for (auto& item : menu.items()) {
    if (item->isSeparatorItem()) {
      out.push_back("---");
      continue;
    }
    out.push_back((item->state == platform::ControlState::on ? "[on] " : "") + item->displayedTitle());
  }
  return out;
}
inline std::vector<std::string> titles(const std::shared_ptr<platform::MenuItem>& holder) {
  return holder && holder->submenu() ? titles(*holder->submenu()) : std::vector<std::string>{"(no submenu)"};
}

// The first item of the menu with that title; null when none.
inline std::shared_ptr<platform::MenuItem> itemTitled(const platform::Menu& menu, const std::string& title) {
  for (auto& item : menu.items())
    if (!item->isSeparatorItem() && item->displayedTitle() == title) return item;
  return nullptr;
}
inline std::shared_ptr<platform::MenuItem> itemTitled(const std::shared_ptr<platform::MenuItem>& holder,
                                                      const std::string& title) {
  return holder && holder->submenu() ? itemTitled(*holder->submenu(), title) : nullptr;
}

inline std::int64_t deviceField(const platform::MenuItem& item) { return orvane::tagDevice(item.tag); }
inline std::int64_t valueField(const platform::MenuItem& item) { return orvane::tagValue(item.tag); }

// The name of an item's image; empty without one.
inline std::string imageOf(const platform::MenuItem& item) { return item.image ? item.image->name : std::string(); }

// The status menu's fixture with the display submenus shown always (level 1).
class SubmenuTest : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    using orvane::PrefKey;
    for (PrefKey key : {PrefKey::menuLevelResolutionMenu, PrefKey::menuLevelRefreshRate, PrefKey::menuLevelColorDepth,
                        PrefKey::menuLevelRotation, PrefKey::menuLevelMove, PrefKey::menuLevelConfigProtection})
      orvane::prefs().set(orvane::prefsKey(key), std::int64_t{1});
    launchApp();
  }

  // The item that `path` reaches in the entry titled `entry` of the status
  // menu: its first title names an item of the entry, each further one an
  // item of the submenu before. Null when there is none.
  static std::shared_ptr<platform::MenuItem> entryItemAt(const std::string& entry,
                                                         const std::vector<std::string>& path) {
    std::shared_ptr<platform::MenuItem> found;
    for (auto& item : entryItems(entry))
      if (!found && !path.empty() && !item->isSeparatorItem() && item->displayedTitle() == path[0]) found = item;
    for (std::size_t i = 1; found && i < path.size(); ++i) found = itemTitled(found, path[i]);
    return found;
  }

  // Opens the status menu and selects that item as the person does: the
  // menu closes, then the item's action goes out with the item as sender.
  static ::testing::AssertionResult chooseInEntry(const std::string& entry, const std::vector<std::string>& path) {
    orvane::statusItem->popUpMenu();
    auto item = entryItemAt(entry, path);
    if (!item) return ::testing::AssertionFailure() << "no such item in \"" << entry << "\"";
    std::string why;
    if (!platform::sim::selectItem(item, &why)) return ::testing::AssertionFailure() << why;
    return ::testing::AssertionSuccess();
  }
};

}  // namespace orvane_test
