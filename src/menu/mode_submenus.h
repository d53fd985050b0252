// The refresh-rate, colour-depth and rotation submenus of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// "Refresh Rate", "Color Depth" and "Screen Rotation" with their submenus, or
// nothing. Not built yet: each answers nothing.
std::shared_ptr<platform::MenuItem> makeRefreshRateSubmenu(const std::shared_ptr<Display>& display);
std::shared_ptr<platform::MenuItem> makeColorDepthSubmenu(const std::shared_ptr<Display>& display);
std::shared_ptr<platform::MenuItem> makeRotationSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
