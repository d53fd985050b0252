// The status item in the menu bar, the one menu it opens, the menu's
// delegate, and the lists in which a rebuild collects the menu's items, its
// sliders and its custom views.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/widgets/image.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/status_item.h"
#include "platform/widgets/view.h"

namespace orvane {

class Slider;

// The status item, once set up.
extern std::shared_ptr<platform::StatusItem> statusItem;
// The status item's menu, created once.
std::shared_ptr<platform::Menu> statusMenu();

// The menu's delegate: while the menu is open (and tracking swallows the
// keys) the app's own key matcher takes the shortcuts instead of the
// shortcut library.
class Menu : public platform::MenuDelegate {
 public:
  void menuWillOpen(platform::Menu&) override;
  void menuDidClose(platform::Menu&) override;
};
std::shared_ptr<Menu> statusMenuDelegate();

// The items of the rebuild under way, in their final order; the sliders and
// custom views of the menu shown (resizeMenuViews fits them to its width).
std::vector<std::shared_ptr<platform::MenuItem>>& menuItems();
std::vector<std::shared_ptr<Slider>>& menuSliders();
std::vector<std::shared_ptr<platform::View>>& menuViews();

// Creates the status item with the app's image and menu; shown unless "hideMenuIcon".
void setUpStatusItem();
// Rebuilds the whole menu from the device list and the settings (menu_rebuild.cpp).
void updateMenu();
// Sets the status item's image from the settings: the chosen symbol, the main
// display's image, or the app's own image.
void updateStatusItemIcon();
// The app's own status image: the bundle's display name followed by "Status";
// none when the app has no such image.
std::optional<platform::Image> bundleStatusImage();
// The menu opens: the shortcut library's handlers are removed and the local
// key monitor takes the keys. The menu closes: the monitor's handler is removed
// and the shortcuts are registered again.
void menuWillOpen();
void menuDidClose();
// Forgets the status item, the menu and the lists (a fresh start).
void resetStatusMenu();

}  // namespace orvane
