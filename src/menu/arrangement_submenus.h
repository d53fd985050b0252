// The arrangement and configuration-protection submenus of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// "Move Next to": for every other online display that shows a picture of its
// own (not this display's, not as a mirror), the sixteen places beside it.
// With one such display the item opens the places directly and names it;
// nothing without one.
std::shared_ptr<platform::MenuItem> makeArrangementSubmenu(const std::shared_ptr<Display>& display);
// "Config Protection": one switch per protection the display can have, each
// showing the protected value, and the commands that switch them all.
std::shared_ptr<platform::MenuItem> makeProtectionSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
