// AppKit button stand-in: push buttons, checkboxes and the status-bar button.
#pragma once

#include <string>

#include "platform/widgets/control.h"

namespace platform {

enum class ButtonType { momentaryPushIn, toggle, checkbox, radio };
enum class ControlState { off = 0, on = 1, mixed = -1 };

class Button : public Control {
 public:
  using Control::Control;
  std::string kind() const override { return buttonType == ButtonType::checkbox ? "checkbox" : "button"; }

  // A checkbox with this title, off.
  static std::shared_ptr<Button> checkbox(std::string title);

  std::string title;
  ButtonType buttonType = ButtonType::momentaryPushIn;
  ControlState state = ControlState::off;
  std::string imageName;  // an image asset or symbol, by name; empty: none
  std::string toolTip;

  // A click: toggles a checkbox or toggle button, then sends the action.
  void performClick();
};

}  // namespace platform
