/*
 * Makes submenu parent items, icon names and informational text lines. The "hideMenuIcons" setting
 * is read again on every call, so each rebuild follows its current value.
 */
#include "menu/submenu_parent.h"

#include "base/prefs.h"
#include "platform/widgets/application.h"
#include "platform/widgets/font.h"
#include "platform/widgets/named_colors.h"
#include "ui/gui_menu_items.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

bool menuIconsHidden() { return appPrefsBool(PrefKey::hideMenuIcons); }

}  // namespace

std::shared_ptr<platform::MenuItem> makeSubmenuParent(const std::string& title, const std::string& symbol,
                                                      std::shared_ptr<platform::Menu> submenu) {
  auto item = platform::MenuItem::make(title);
  // An empty symbol leaves the item without an image, even when menu icons are shown.
  if (!symbol.empty() && !menuIconsHidden()) item->image = GUI::menuSymbolImage(symbol);
  item->setSubmenu(std::move(submenu));
  return item;
}

std::string menuIconName(const std::string& name) { return menuIconsHidden() ? std::string() : name; }

std::shared_ptr<platform::MenuItem> makeTextLine(const std::string& text, TextLineWeight weight, double fontSize) {
  GUI::InfoMenuItemParams params;
  params.title = text;
  // The colour is resolved against the application's appearance at the moment the line is made, so
  // an appearance change shows only after the menu is rebuilt.
  params.textColor =
      platform::resolveColor(platform::NamedColor::headerText, platform::Application::shared()->effectiveAppearance());
  params.bold = weight == TextLineWeight::bold;
  params.fontSize = fontSize;
  return GUI::makeInfoMenuItem(params);
}

}  // namespace orvane
