// The items of a virtual display's entry (its association and management
// submenus) and the option toggles of a device's entry.
#pragma once

#include <memory>
#include <vector>
#include "platform/widgets/menu_item.h"

namespace orvane {

class Device;
class Dummy;

// "Set up Association" (or "Change Association") and "Manage Dummy" with
// their submenus. Not built yet: each answers nothing.
std::shared_ptr<platform::MenuItem> makeAssociationSubmenu(const std::shared_ptr<Dummy>& dummy);
std::shared_ptr<platform::MenuItem> makeManageDummySubmenu(const std::shared_ptr<Dummy>& dummy);
// The device's option toggles, in order, added straight to its entry. Not built yet: answers none.
std::vector<std::shared_ptr<platform::MenuItem>> makeDisplayToggleItems(const std::shared_ptr<Device>& device);

}  // namespace orvane
