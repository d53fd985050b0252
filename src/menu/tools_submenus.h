// The submenus of the tools section: creating a virtual display from a
// preset, managing all virtual displays at once, and the system's colours
// (night shift, true tone, dark mode).
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

// "Create New Dummy" with its submenu. Not built yet: answers nothing.
std::shared_ptr<platform::MenuItem> makeCreateDummySubmenu();
// "Manage Dummies"; nothing when no virtual display exists. Not built yet: answers nothing.
std::shared_ptr<platform::MenuItem> makeManageDummiesSubmenu();
// "System Colors"; nothing when the Mac has no night shift. Not built yet: answers nothing.
std::shared_ptr<platform::MenuItem> makeSystemColorsSubmenu();

}  // namespace orvane
