// The Displays pane: every display's settings, chosen from a strip of devices.
#pragma once

#include "settings/pane_view_controller.h"

namespace orvane {

class DisplaysViewController : public PaneViewController {
 public:
  DisplaysViewController() : PaneViewController("Displays", "Displays", "display.2") {}
  std::string kind() const override { return "displaysViewController"; }
};

}  // namespace orvane
