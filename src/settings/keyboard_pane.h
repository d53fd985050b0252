// The Keyboard pane: the media keys and every recordable shortcut.
#pragma once

#include "settings/pane_view_controller.h"

namespace orvane {

class KeyboardViewController : public PaneViewController {
 public:
  KeyboardViewController() : PaneViewController("Keyboard", "Keyboard", "keyboard") {}
  std::string kind() const override { return "keyboardViewController"; }
};

}  // namespace orvane
