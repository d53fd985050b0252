#include "menu/arrangement_submenus.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeArrangementSubmenu(const std::shared_ptr<Display>&) { return nullptr; }
std::shared_ptr<platform::MenuItem> makeProtectionSubmenu(const std::shared_ptr<Display>&) { return nullptr; }

}  // namespace orvane
