// The DDC input-source submenu of a display's entry.
#pragma once

#include <memory>

#include "platform/widgets/menu_item.h"

namespace orvane {

class Device;

// "DDC Input Source" with its submenu, or nothing (no DDC controller, input
// selection marked unavailable, or no input of priority 1 to 4). The inputs
// are listed by priority; those above the unfolded priority
// ("ddcInputSourcePriorityShown", at least 1) are hidden, and a row at the
// bottom unfolds one more priority.
std::shared_ptr<platform::MenuItem> makeDDCInputSubmenu(const std::shared_ptr<Device>& device);

}  // namespace orvane
