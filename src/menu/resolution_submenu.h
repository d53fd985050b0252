// The "Set Resolution" submenu of a display's entry: its modes, grouped, with
// the favourites and the custom resolutions.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// The "Set Resolution" item with its submenu; nothing for a mirror target
// unless "allowResolutionMenuForMirrorTarget" is set. Not built yet: answers nothing.
std::shared_ptr<platform::MenuItem> makeResolutionSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
