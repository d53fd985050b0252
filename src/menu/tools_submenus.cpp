#include "menu/tools_submenus.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeCreateDummySubmenu() { return nullptr; }
std::shared_ptr<platform::MenuItem> makeManageDummiesSubmenu() { return nullptr; }
std::shared_ptr<platform::MenuItem> makeSystemColorsSubmenu() { return nullptr; }

}  // namespace orvane
