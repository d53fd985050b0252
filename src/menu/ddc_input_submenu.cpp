#include "menu/ddc_input_submenu.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeDDCInputSubmenu(const std::shared_ptr<Device>&) { return nullptr; }

}  // namespace orvane
