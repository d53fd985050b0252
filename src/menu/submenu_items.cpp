/*
 * Builds plain action items and display-mode state items through the GUI item makers, and packs a
 * display's tag number together with a value into one tag.
 */
#include "menu/submenu_items.h"

#include "base/packed_tag.h"
#include "display/display.h"
#include "ui/gui_menu_items.h"

namespace orvane {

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
  // A mode number too large for the value field gives no tag, so this answers null and the caller
  // must skip the item.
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
