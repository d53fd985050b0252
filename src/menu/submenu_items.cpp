#include "menu/submenu_items.h"

#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "ui/gui_menu_items.h"

namespace orvane {
namespace {

platform::Color headerTextColor() {
  return platform::resolveColor(platform::NamedColor::headerText,
                                platform::Application::shared()->effectiveAppearance());
}

}  // namespace

bool menuIconsHidden() { return prefs().boolForKey(prefsKey(PrefKey::hideMenuIcons)); }

std::string menuSymbol(const std::string& name) { return menuIconsHidden() ? std::string() : name; }

std::shared_ptr<platform::MenuItem> holderItem(const std::string& title, const std::string& imageName,
                                               const std::shared_ptr<platform::Menu>& submenu) {
  GUI::MenuItemParams params;
  params.title = title;
  params.imageName = menuSymbol(imageName);
  auto item = GUI::makeMenuItem(params);
  item->setSubmenu(submenu);
  return item;
}

std::shared_ptr<platform::MenuItem> sectionHeaderItem(const std::string& title) {
  GUI::InfoMenuItemParams params;
  params.title = title;
  params.textColor = headerTextColor();
  params.bold = true;
  params.fontSize = 13;
  return GUI::makeInfoMenuItem(params);
}

std::shared_ptr<platform::MenuItem> warningLineItem(const std::string& title) {
  GUI::InfoMenuItemParams params;
  params.title = title;
  params.textColor = headerTextColor();
  params.fontSize = 11;
  return GUI::makeInfoMenuItem(params);
}

std::shared_ptr<platform::MenuItem> actionItem(const std::string& title, const std::string& action,
                                               std::optional<std::int64_t> tag, const std::string& imageName) {
  GUI::MenuItemParams params;
  params.title = title;
  params.action = action;
  params.tag = tag;
  params.imageName = imageName;
  return GUI::makeMenuItem(params);
}

std::optional<std::int64_t> displayValueTag(const Display& display, std::int64_t value) {
  return deviceValueTag(display.tagNumber, value);
}

std::shared_ptr<platform::MenuItem> modeItem(const Display& display, std::int64_t modeNumber,
                                             const std::string& title, bool on) {
  auto tag = displayValueTag(display, modeNumber);
  if (!tag) return nullptr;
  GUI::StateMenuItemParams params;
  params.on = on;
  params.title = title;
  params.tag = tag;
  params.action = "displayResolution:";
  return GUI::makeStateMenuItem(params);
}

}  // namespace orvane
