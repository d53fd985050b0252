// The DDC input-source submenu of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Device;

// "DDC Input Source" with its submenu, or nothing. Not built yet: answers nothing.
std::shared_ptr<platform::MenuItem> makeDDCInputSubmenu(const std::shared_ptr<Device>& device);

}  // namespace orvane
