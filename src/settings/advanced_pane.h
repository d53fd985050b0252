// The Advanced pane: the app's advanced options and the reset of all settings.
#pragma once

#include "settings/pane_view_controller.h"

namespace orvane {

class AdvancedViewController : public PaneViewController {
 public:
  AdvancedViewController() : PaneViewController("Advanced", "Advanced", "gearshape.2") {}
  std::string kind() const override { return "advancedViewController"; }
};

}  // namespace orvane
