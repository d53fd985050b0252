#include "menu/adjustment_submenus.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeImageAdjustmentsSubmenu(const std::shared_ptr<Display>&,
                                                                const std::vector<Control>&) {
  return nullptr;
}
std::shared_ptr<platform::MenuItem> makeDDCSubmenu(const std::shared_ptr<Display>&, const std::vector<Control>&) {
  return nullptr;
}

}  // namespace orvane
