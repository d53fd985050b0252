/*
 * Binds one slider row to one control of a Controller, which the slider holds weakly. The slider
 * reads the control's range, icon and value from the controller's record for it and writes knob
 * moves back as values. On creation it registers itself in that record. The range must be in place
 * before a value is shown, and makeView sets it before refreshing. With an icon-click toggle
 * control, a press on the knob that is released with value and knob unchanged flips that companion
 * Bool instead of setting a value.
 */
#include "ui/controller_slider.h"

#include "controls/controller.h"
#include "platform/widgets/widget_event.h"

namespace orvane {

std::shared_ptr<ControllerSlider> ControllerSlider::create(const std::shared_ptr<Controller>& controller,
                                                           Control control,
                                                           std::optional<Control> iconClickToggleControl,
                                                           std::function<std::string(float)> valueBoxFormatter,
                                                           std::string label) {
  std::shared_ptr<ControllerSlider> slider(new ControllerSlider(control, std::move(label)));
  slider->controller = controller;
  slider->iconClickToggleControl = iconClickToggleControl;
  slider->valueBoxFormatter = std::move(valueBoxFormatter);
  // With no controller the slider is still made, just unregistered; the record then points at this
  // slider for the control.
  if (controller) controller->record(control).slider = slider;
  return slider;
}

SliderScale ControllerSlider::scale() const {
  // The scale holds pointers to snapTo and valueBoxFormatter, so it is usable only while this
  // slider lives.
  return SliderScale{minValue, maxValue, &snapTo, snapTolerance, &valueBoxFormatter};
}

std::shared_ptr<platform::View> ControllerSlider::makeView(bool disabled) {
  auto owner = controller.lock();
  // An empty symbol when the controller is gone or its record gives no icon.
  const std::string symbol = owner ? owner->recordOf(control).icon.value_or("") : std::string();
  auto row = makeStandardRow(symbol, value, disabled);
  // The range comes from the record before refresh, so the first knob position uses the control's
  // own bounds.
  setRange(std::nullopt, std::nullopt);
  refresh();
  return row;
}

void ControllerSlider::setRange(std::optional<float> minimum, std::optional<float> maximum) {
  auto owner = controller.lock();
  // An explicit bound wins, then the record's, then 0 or 1. For example, setRange(nullopt, 100)
  // with a record minimum of 10 gives 10 to 100.
  minValue = minimum ? *minimum : owner ? owner->recordOf(control).minValue.value_or(0.0f) : 0.0f;
  maxValue = maximum ? *maximum : owner ? owner->recordOf(control).maxValue.value_or(1.0f) : 1.0f;
  applyScrollWheelMinimum();
}

void ControllerSlider::applyScrollWheelMinimum() {
  if (!keenSlider) return;
  // Equal bounds would divide by zero below, so the scroll-wheel minimum is cleared instead.
  if (!minScrollWheelValue || maxValue == minValue) {
    keenSlider->minScrollWheelValue.reset();
    return;
  }
  // The minimum as a fraction of the range. For example, 20 over a range of 0 to 100 gives 0.2.
  keenSlider->minScrollWheelValue = (*minScrollWheelValue - minValue) / (maxValue - minValue);
}

void ControllerSlider::snapSlider() { snapKnob(scale()); }

void ControllerSlider::refresh() {
  auto owner = controller.lock();
  const auto current = owner ? owner->getValue(control) : std::nullopt;
  // Only a float value is taken; no value, or one of another kind, keeps the current value but
  // still refreshes the boxes.
  const float* number = current ? std::get_if<float>(&*current) : nullptr;
  setValue(number ? *number : value);
}

void ControllerSlider::setValue(float newValue) {
  value = newValue;
  // While minValued is set, the knob sits at minValue even though value records newValue.
  if (keenSlider) keenSlider->setDoubleValue(knobPosition(minValued ? minValue : newValue, minValue, maxValue));
  updateValueBoxes();
}

void ControllerSlider::updateValueBoxes() { fillValueBoxes(scale()); }

void ControllerSlider::endIconClick() {
  iconClickToggleInProgress = false;
  iconClickToggleInProgressControlSliderValue = 2.0f;
  iconClickToggleInProgressSliderValue = 2.0f;
}

void ControllerSlider::sliderMoved(KeenSlider& sender) {
  // A strong reference keeps this slider alive for the rest of the call, even if the controller
  // drops it while values change.
  auto keep = shared_from_this();
  auto owner = controller.lock();
  if (!owner) return;
  // Snapping comes first, so every read of sender.floatValue below sees the snapped position.
  snapSlider();
  if (iconClickToggleControl) {
    const Control toggle = *iconClickToggleControl;
    const auto level = owner->getValue(control);
    const auto state = owner->getValue(toggle);
    const float* v = level ? std::get_if<float>(&*level) : nullptr;
    const bool* b = state ? std::get_if<bool>(&*state) : nullptr;
    if (v && b) {
      // c is where the control's current value sits on the knob's scale; k is where the knob is
      // now.
      const float c = static_cast<float>(knobPosition(*v, minValue, maxValue));
      const float k = sender.floatValue();
      const bool pressed = platform::pressedMouseButtons() != 0;
      // The icon of the slider the controller shows for this control.
      auto shown = owner->recordOf(control).slider;
      if (iconClickToggleInProgress) {
        // An exact comparison: any change in the value or the knob since the press ends the click.
        if (c == iconClickToggleInProgressControlSliderValue && k == iconClickToggleInProgressSliderValue) {
          if (!pressed) {
            // Let go where it was pressed: the click switches the companion control.
            endIconClick();
            // The toggle takes the place of writing a value, so the release leaves this control's
            // value as it was.
            owner->toggle(toggle);
            return;
          }
        } else {
          // The value changed or the knob moved: an ordinary drag after all.
          endIconClick();
          // Restores the ordinary icon, the companion's when it is on and this control's
          // otherwise, and falls through to write the dragged value.
          if (shown) shown->setIconSymbol(owner->recordOf(*b ? toggle : control).icon.value_or(""));
        }
      } else if (pressed && k < ICON_CLICK_TOGGLE_SLIDER_VALUE_MAX_LIMIT &&
                 ((*b && c > 0) || (!*b && c > ICON_CLICK_TOGGLE_CONTROL_SLIDER_VALUE_MIN_LIMIT))) {
        iconClickToggleInProgress = true;
        iconClickToggleInProgressControlSliderValue = c;
        iconClickToggleInProgressSliderValue = k;
        if (shown) shown->setIconSymbol(owner->recordOf(*b ? toggle : control).iconPressed.value_or(""));
        // Returns without writing, so the press alone changes no value.
        return;
      }
    }
  }
  // Reached for ordinary drags, after a click turns into a drag, and when either value is missing
  // or not of the expected kind.
  owner->setValue(control, ControlInput(valueAtKnob(sender.floatValue(), minValue, maxValue)));
  updateValueBoxes();
}

}  // namespace orvane
