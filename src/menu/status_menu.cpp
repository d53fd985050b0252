#include "menu/status_menu.h"

#include "app/prefs.h"

namespace orvane {

std::shared_ptr<platform::StatusItem> statusItem;

namespace {
std::shared_ptr<platform::Menu>& menuSlot() {
  static std::shared_ptr<platform::Menu> menu;
  return menu;
}
}  // namespace

std::shared_ptr<platform::Menu> statusMenu() {
  if (!menuSlot()) menuSlot() = std::make_shared<platform::Menu>();
  return menuSlot();
}

void setUpStatusItem() {
  statusItem = platform::StatusItem::create(platform::kVariableStatusItemLength);
  statusItem->button()->setImageName("status");
  statusItem->menu = statusMenu();
  statusItem->isVisible = !prefs().boolForKey(prefsKey(PrefKey::hideMenuIcon));
}

// The menu's contents come with the status-menu subsystem.
void updateMenu() {}
void updateStatusItemIcon() {}

void resetStatusMenu() {
  statusItem.reset();
  menuSlot().reset();
}

}  // namespace orvane
