#include "menu/mode_submenus.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeRefreshRateSubmenu(const std::shared_ptr<Display>&) { return nullptr; }
std::shared_ptr<platform::MenuItem> makeColorDepthSubmenu(const std::shared_ptr<Display>&) { return nullptr; }
std::shared_ptr<platform::MenuItem> makeRotationSubmenu(const std::shared_ptr<Display>&) { return nullptr; }

}  // namespace orvane
