// The status menu as the console finds its way in it: the status item that
// has it, its entries (one per display, each under its header), and whether
// an item shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/status_item.h"

namespace orvane::console {

// The status item whose menu the person opens: the first visible one with a menu.
std::shared_ptr<platform::StatusItem> statusItemWithMenu();

// One entry of the status menu: its header's title (empty for the items
// before the first header and for the bottom row) and its top-level items.
struct MenuEntry {
  std::string title;
  std::vector<std::shared_ptr<platform::MenuItem>> items;
};
std::vector<MenuEntry> menuEntries(const platform::Menu& menu);

// Whether the item shows (neither it nor an item on its way to the top is hidden).
bool itemShows(const std::shared_ptr<platform::MenuItem>& item);
// The item that holds `item`'s menu as its submenu, if any.
std::shared_ptr<platform::MenuItem> parentItem(const platform::MenuItem& item);

}  // namespace orvane::console
