// The arrangement and configuration-protection submenus of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// The arrangement item with its submenu, or nothing; "Config Protection" with
// its submenu. Not built yet: each answers nothing.
std::shared_ptr<platform::MenuItem> makeArrangementSubmenu(const std::shared_ptr<Display>& display);
std::shared_ptr<platform::MenuItem> makeProtectionSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
