/*
 * Keeps the app's status-bar item and the one status menu, with its delegate, in shared state. It
 * also keeps the item, slider and view lists that other code fills through the accessors.
 * setUpStatusItem wires the icon, menu, delegate and visibility. updateStatusItemIcon picks the
 * icon from the chosen symbol, the main display's icon or the bundle image, in that order. While
 * the menu is open, global shortcut handlers are removed and the key event monitor runs; closing
 * stops the monitor and registers the shortcuts again. resetStatusMenu drops all of this.
 */
#include "menu/status_menu.h"

#include "base/app_state.h"
#include "base/prefs.h"
#include "base/system_queries.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "menu/rebuild_cache.h"
#include "platform/input/shortcuts.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image_catalog.h"
#include "ui/gui_symbol_image.h"
#include "ui/slider.h"

namespace orvane {

// Null until setUpStatusItem runs, and again after resetStatusMenu.
std::shared_ptr<platform::StatusItem> statusItem;

namespace {

struct StatusMenuGlobals {
  std::shared_ptr<platform::Menu> menu;
  std::shared_ptr<Menu> delegate;
  std::vector<std::shared_ptr<platform::MenuItem>> items;
  std::vector<std::shared_ptr<Slider>> sliders;
  std::vector<std::shared_ptr<platform::View>> views;
};

// A function-local static, built on first use.
StatusMenuGlobals& globals() {
  static StatusMenuGlobals g;
  return g;
}

bool statusMenuSetting(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

// The status icon's rendering of a symbol: menu mode at the system font size.
std::optional<platform::Image> statusSymbol(const std::string& name) {
  return GUI::symbolImage(name, "", GUI::SymbolMode::menuItem, {}, platform::Font::systemFontSize, 2.0);
}

}  // namespace

// Made on first request. After resetStatusMenu, the next call makes a fresh menu.
std::shared_ptr<platform::Menu> statusMenu() {
  if (!globals().menu) globals().menu = std::make_shared<platform::Menu>();
  return globals().menu;
}

std::shared_ptr<Menu> statusMenuDelegate() {
  if (!globals().delegate) globals().delegate = std::make_shared<Menu>();
  return globals().delegate;
}

std::vector<std::shared_ptr<platform::MenuItem>>& menuItems() { return globals().items; }
std::vector<std::shared_ptr<Slider>>& menuSliders() { return globals().sliders; }
std::vector<std::shared_ptr<platform::View>>& menuViews() { return globals().views; }

// The delegate only forwards to the free functions below.
void Menu::menuWillOpen(platform::Menu&) { orvane::menuWillOpen(); }
void Menu::menuDidClose(platform::Menu&) { orvane::menuDidClose(); }

std::optional<platform::Image> bundleStatusImage() {
  // The image's name is the bundle's display name followed by "Status".
  return platform::imageNamed(infoPlistString("CFBundleDisplayName") + "Status");
}

void setUpStatusItem() {
  statusItem = platform::StatusItem::create(platform::kVariableStatusItemLength);
  if (auto button = statusItem->button()) button->image = bundleStatusImage();
  statusItem->menu = statusMenu();
  statusMenu()->setDelegate(statusMenuDelegate());
  // The item is hidden when the hideMenuIcon preference is set.
  statusItem->isVisible = !statusMenuSetting(PrefKey::hideMenuIcon);
}

void updateStatusItemIcon() {
  if (!statusItem || !statusItem->button()) return;
  auto& button = *statusItem->button();
  // The symbol the person chose; a name the system does not know shows the dashed rectangle.
  if (statusMenuSetting(PrefKey::isAppMenuIconSFSymbol)) {
    const std::string name = prefs().stringForKey(prefsKey(PrefKey::appMenuIconSFSymbolName)).value_or("");
    if (!name.empty()) {
      auto image = statusSymbol(name);
      // A symbol name the system cannot render falls back to "rectangle.dashed".
      button.image = image ? image : statusSymbol("rectangle.dashed");
      return;
    }
  }
  if (statusMenuSetting(PrefKey::matchMenuIconWithDisplay)) {
    for (auto& display : allDisplays(IncludeMementos::no)) {
      // Only the first main display is used. If it has no icon, the loop breaks to the bundle
      // image.
      if (!display->isMainDisplay()) continue;
      if (auto image = display->iconImage(static_cast<std::uint8_t>(GUI::SymbolMode::menuItem), {},
                                          platform::Font::systemFontSize, 2.0)) {
        button.image = image;
        return;
      }
      break;
    }
  }
  button.image = bundleStatusImage();
}

void menuWillOpen() {
  platform::GlobalShortcuts::removeAllHandlers();
  // Global shortcuts are removed while the menu is open, and the event monitor runs in their
  // place.
  if (app && app->keyboard && app->keyboard->carbonEventMonitor) app->keyboard->carbonEventMonitor->start();
}

void menuDidClose() {
  if (!app || !app->keyboard) return;
  // The monitor is stopped only when it has a handler. The shortcuts are registered again in any
  // case.
  if (auto& monitor = app->keyboard->carbonEventMonitor; monitor && monitor->eventHandler) monitor->stop();
  app->keyboard->registerShortcuts();
}

void resetStatusMenu() {
  statusItem.reset();
  RebuildCache::forgetKeptMenus();
  // Replacing the globals drops the menu, delegate and every list, so later accessors start empty.
  globals() = StatusMenuGlobals{};
}

}  // namespace orvane
