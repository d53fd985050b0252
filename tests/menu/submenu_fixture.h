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
#include "support/lookups.h"
#include "support/results.h"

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

inline std::int64_t deviceField(const platform::MenuItem& item) { return orvane::tagDevice(item.tag); }
inline std::int64_t valueField(const platform::MenuItem& item) { return orvane::tagValue(item.tag); }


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
  // item of the submenu before.
  static std::shared_ptr<platform::MenuItem> entryItemAt(const std::string& entry, const std::vector<std::string>& path,
                                                         const char* file = __builtin_FILE(),
                                                         int line = __builtin_LINE()) {
    if (path.empty()) lookupFailed("item at an empty path", "", file, line);
    auto found = entryItem(entry, path[0], file, line);
    for (std::size_t i = 1; i < path.size(); ++i) found = itemTitled(found, path[i], file, line);
    return found;
  }
  // For tests of an item's absence: whether `path` reaches an item.
  static bool hasEntryItemAt(const std::string& entry, const std::vector<std::string>& path) {
    if (path.empty()) return false;
    auto found = findEntryItem(entry, path[0]);
    for (std::size_t i = 1; found && i < path.size(); ++i)
      found = found->submenu() ? findItemTitled(*found->submenu(), path[i]) : nullptr;
    return found != nullptr;
  }

  // Opens the status menu and selects that item as the person does: the
  // menu closes, then the item's action goes out with the item as sender.
  static ::testing::AssertionResult chooseInEntry(const std::string& entry, const std::vector<std::string>& path) {
    orvane::statusItem->popUpMenu();
    auto item = entryItemAt(entry, path);
    return orvane_test::succeeded(platform::sim::selectItem(item));
  }
};

}  // namespace orvane_test
