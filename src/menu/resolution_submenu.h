// The "Set Resolution" submenu of a display's entry: its favourite modes and
// their editing, the default, native and halved-native modes, the undo of the
// last mode change, the modes of the current rate and depth, and every other
// mode under "More Resolutions". Each item names the display and a mode (or
// a favourite number) in its tag.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// The "Set Resolution" item with its submenu; nothing for a mirror target
// unless "allowResolutionMenuForMirrorTarget" is set. Reads only.
std::shared_ptr<platform::MenuItem> makeResolutionSubmenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
