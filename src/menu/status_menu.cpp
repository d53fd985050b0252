#include "menu/status_menu.h"

#include "app/app_delegate.h"
#include "base/prefs.h"
#include "keyboard/keyboard.h"
#include "platform/input/shortcuts.h"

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

void menuWillOpen() {
  platform::GlobalShortcuts::removeAllHandlers();
  if (app && app->keyboard && app->keyboard->carbonEventMonitor) app->keyboard->carbonEventMonitor->start();
}

void menuDidClose() {
  if (!app || !app->keyboard) return;
  if (auto& monitor = app->keyboard->carbonEventMonitor; monitor && monitor->eventHandler) monitor->stop();
  app->keyboard->registerShortcuts();
}

void resetStatusMenu() {
  statusItem.reset();
  menuSlot().reset();
}

}  // namespace orvane
