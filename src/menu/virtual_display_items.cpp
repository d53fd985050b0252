#include "menu/virtual_display_items.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeAssociationSubmenu(const std::shared_ptr<Dummy>&) { return nullptr; }
std::shared_ptr<platform::MenuItem> makeManageDummySubmenu(const std::shared_ptr<Dummy>&) { return nullptr; }
std::vector<std::shared_ptr<platform::MenuItem>> makeDisplayToggleItems(const std::shared_ptr<Device>&) { return {}; }

}  // namespace orvane
