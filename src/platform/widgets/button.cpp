#include "platform/widgets/button.h"

namespace platform {

std::shared_ptr<Button> Button::checkbox(std::string title) {
  auto b = std::make_shared<Button>();
  b->buttonType = ButtonType::checkbox;
  b->title = std::move(title);
  return b;
}

void Button::performClick() {
  if (!isEnabled) return;
  if (buttonType == ButtonType::checkbox || buttonType == ButtonType::toggle)
    state = state == ControlState::on ? ControlState::off : ControlState::on;
  sendAction();
}

}  // namespace platform
