// The status item in the menu bar and its menu.
#pragma once

#include <memory>

#include "platform/widgets/menu.h"
#include "platform/widgets/status_item.h"

namespace orvane {

// The status item, once set up.
extern std::shared_ptr<platform::StatusItem> statusItem;
// The status item's menu, created once.
std::shared_ptr<platform::Menu> statusMenu();

// Creates the status item with the app's image and menu; shown unless "hideMenuIcon".
void setUpStatusItem();
// Rebuilds the whole menu from the device list and the settings.
void updateMenu();
// Sets the status item's image from the settings.
void updateStatusItemIcon();
// The menu opens: the shortcut library's handlers are removed and the local
// key monitor takes the keys. The menu closes: the monitor's handler is removed
// and the shortcuts are registered again.
void menuWillOpen();
void menuDidClose();
// Forgets the status item (a fresh start).
void resetStatusMenu();

}  // namespace orvane
