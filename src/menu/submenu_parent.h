// The pieces the per-display submenus of the status menu are made of: the
// parent item that carries a submenu, the symbol name of an item unless menu
// icons are hidden, and the informational text lines.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"

namespace orvane {

// An item titled `title` carrying `submenu`: no action, an empty key
// equivalent, and the symbol `symbol` in menu-item rendering at the system
// font size unless "hideMenuIcons" is set.
std::shared_ptr<platform::MenuItem> makeSubmenuParent(const std::string& title, const std::string& symbol,
                                                      std::shared_ptr<platform::Menu> submenu);
// `name`, or empty when "hideMenuIcons" is set.
std::string menuIconName(const std::string& name);

enum class TextLineWeight { regular, bold };
// A line of text in the header text colour and the system font of that size and weight.
std::shared_ptr<platform::MenuItem> makeTextLine(const std::string& text, TextLineWeight weight, double fontSize);

}  // namespace orvane
