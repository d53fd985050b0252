/*
 * Finds the first visible status item that has a menu and splits that menu into entries, starting
 * a new one at each header view and at the bottom-icons view. It also finds an item's parent by
 * walking up through supermenus, which is how it tells whether an item shows.
 */
#include "console/console_menu.h"

#include "menu/menu_bottom_icons.h"
#include "menu/menu_header.h"
#include "platform/sim/widgets.h"

namespace orvane::console {

std::shared_ptr<platform::StatusItem> statusItemWithMenu() {
  for (auto& item : platform::sim::statusItems())
    if (item->isVisible && item->menu) return item;
  return nullptr;
}

std::vector<MenuEntry> menuEntries(const platform::Menu& menu) {
  // Starts with one untitled entry that holds the items before the first header, so a menu with no
  // header gives one entry.
  std::vector<MenuEntry> entries(1);
  for (auto& item : menu.items()) {
    if (auto header = std::dynamic_pointer_cast<MenuViewHeader>(item->view())) {
      entries.push_back({header->titleField ? header->titleField->stringValue : std::string(), {}});
    } else if (std::dynamic_pointer_cast<MenuViewBottomIcons>(item->view())) {
      entries.push_back({});
    }
    // The header or bottom-icons item itself goes into the entry it starts.
    entries.back().items.push_back(item);
  }
  return entries;
}

std::shared_ptr<platform::MenuItem> parentItem(const platform::MenuItem& item) {
  auto menu = item.menu();
  if (!menu || !menu->supermenu()) return nullptr;
  for (auto& parent : menu->supermenu()->items())
    if (parent->submenu() == menu) return parent;
  return nullptr;
}

bool itemShows(const std::shared_ptr<platform::MenuItem>& item) {
  // The item does not show if any item on its way up is hidden.
  for (auto at = item; at; at = parentItem(*at))
    if (at->isHidden) return false;
  return true;
}

}  // namespace orvane::console
