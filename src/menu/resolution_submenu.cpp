#include "menu/resolution_submenu.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeResolutionSubmenu(const std::shared_ptr<Display>&) { return nullptr; }

}  // namespace orvane
