// The image-adjustment and DDC submenus of a display's entry; controls that
// already have a slider in the entry are left out of them.
#pragma once

#include <memory>
#include <vector>

#include "base/control.h"
#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// "Image Adjustments" and "DDC Control" with their submenus, or nothing;
// `shownControls` are the controls the entry shows as sliders.
std::shared_ptr<platform::MenuItem> makeImageAdjustmentsSubmenu(const std::shared_ptr<Display>& display,
                                                                const std::vector<Control>& shownControls);
std::shared_ptr<platform::MenuItem> makeDDCSubmenu(const std::shared_ptr<Display>& display,
                                                   const std::vector<Control>& shownControls);

}  // namespace orvane
