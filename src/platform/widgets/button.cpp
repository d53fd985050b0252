/*
 * Names button types and kinds, builds preset buttons, and simulates a click: toggling types
 * advance their state, and a radio turns on and clears its group siblings before the action is
 * sent. The kind depends on the button type first, then on the bezel style.
 */
#include "platform/widgets/button.h"

namespace platform {

const char* buttonTypeText(ButtonType type) {
  switch (type) {
    case ButtonType::momentaryLight: return "momentaryLight";
    case ButtonType::pushOnPushOff: return "pushOnPushOff";
    case ButtonType::toggle: return "toggle";
    case ButtonType::checkbox: return "checkbox";
    case ButtonType::radio: return "radio";
    case ButtonType::momentaryChange: return "momentaryChange";
    case ButtonType::onOff: return "onOff";
    case ButtonType::momentaryPushIn: return "momentaryPushIn";
  }
  return "?";
}

std::string Button::kind() const {
  // Checkbox and radio types decide the kind before the bezel is looked at, so a radio with a
  // disclosure bezel still reports radio.
  if (buttonType == ButtonType::checkbox) return "checkbox";
  if (buttonType == ButtonType::radio) return "radio";
  if (bezelStyle == BezelStyle::disclosure || bezelStyle == BezelStyle::pushDisclosure) return "disclosure";
  return "button";
}

namespace {
std::shared_ptr<Button> make(std::string title, ButtonType type, Action action) {
  auto b = std::make_shared<Button>();
  b->title = std::move(title);
  b->buttonType = type;
  b->action = std::move(action);
  return b;
}
}  // namespace

std::shared_ptr<Button> Button::checkbox(std::string title, Action action) {
  return make(std::move(title), ButtonType::checkbox, std::move(action));
}
std::shared_ptr<Button> Button::radio(std::string title, Action action) {
  return make(std::move(title), ButtonType::radio, std::move(action));
}
std::shared_ptr<Button> Button::push(std::string title, Action action) {
  return make(std::move(title), ButtonType::momentaryPushIn, std::move(action));
}
std::shared_ptr<Button> Button::withImage(Image image, Action action) {
  auto b = make("", ButtonType::momentaryPushIn, std::move(action));
  b->image = std::move(image);
  b->imagePosition = ImagePosition::imageOnly;
  return b;
}

void Button::performClick() {
  // A disabled button neither changes state nor sends its action.
  if (!isEnabled) return;
  // Holds the button alive in case the action drops its last other owner; a button not owned by a
  // shared_ptr gets null here.
  auto keep = weak_from_this().lock();
  switch (buttonType) {
    case ButtonType::checkbox:
    case ButtonType::toggle:
    case ButtonType::pushOnPushOff:
    // A state left mixed while mixed is not allowed falls to the last branch and becomes on.
    case ButtonType::onOff:
      // With a mixed state allowed the cycle is off, mixed, on; else on and off.
      if (state == ControlState::on)
        state = ControlState::off;
      else if (state == ControlState::off && allowsMixedState)
        state = ControlState::mixed;
      else
        state = ControlState::on;
      break;
    case ButtonType::radio:
      // The group is found by scanning siblings at click time, so a radio without a superview only
      // turns itself on.
      state = ControlState::on;
      // Radio buttons of one superview with the same action form a group.
      if (auto parent = superview())
        for (auto& sibling : parent->subviews())
          if (auto other = std::dynamic_pointer_cast<Button>(sibling);
              other && other.get() != this && other->buttonType == ButtonType::radio && other->action == action)
            other->state = ControlState::off;
      break;
    default:
      break;
  }
  // Sent after the state change, so the action sees the new state.
  sendAction();
}

}  // namespace platform
