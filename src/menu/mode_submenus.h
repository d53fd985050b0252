// The refresh-rate, colour-depth and rotation submenus of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// "Refresh Rate": the rates of the current size and depth, then "More Refresh
// Rates" with the modes of every other rate; nothing for a mirror target
// (unless "allowResolutionMenuForMirrorTarget" is set) or with fewer than two items.
std::shared_ptr<platform::MenuItem> makeRefreshRateSubmenu(const std::shared_ptr<Display>& display);
// "Color Depth": the same for the depths of the current size and rate.
std::shared_ptr<platform::MenuItem> makeColorDepthSubmenu(const std::shared_ptr<Display>& display);
// "Screen Rotation": the four quarter turns, the one the system reports
// checked; nothing for a display that cannot rotate.
std::shared_ptr<platform::MenuItem> makeRotationSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
