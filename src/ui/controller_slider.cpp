#include "ui/controller_slider.h"

#include "controls/controller.h"

namespace orvane {

std::shared_ptr<ControllerSlider> ControllerSlider::create(const std::shared_ptr<Controller>& controller,
                                                           Control control, std::optional<Control> iconToggleControl,
                                                           std::function<std::string(float)> formatter,
                                                           std::string label) {
  std::shared_ptr<ControllerSlider> slider(new ControllerSlider(control));
  slider->controller = controller;
  slider->iconToggleControl = iconToggleControl;
  slider->formatter = std::move(formatter);
  slider->label = std::move(label);
  if (controller) controller->slider[control] = slider;
  return slider;
}

void ControllerSlider::setRange(std::optional<float> minimum, std::optional<float> maximum) {
  auto owner = controller.lock();
  auto bound = [&](const std::map<Control, float>* map, float fallback) {
    if (!map) return fallback;
    auto it = map->find(control);
    return it == map->end() ? fallback : it->second;
  };
  minValue = minimum ? *minimum : bound(owner ? &owner->minValue : nullptr, 0);
  maxValue = maximum ? *maximum : bound(owner ? &owner->maxValue : nullptr, 1);
  applyScrollWheelMinimum();
}

void ControllerSlider::applyScrollWheelMinimum() {
  if (!minScrollWheelValue || maxValue == minValue) {
    keenSlider.minScrollWheelValue.reset();
    return;
  }
  keenSlider.minScrollWheelValue = (*minScrollWheelValue - minValue) / (maxValue - minValue);
}

void ControllerSlider::refresh() {
  if (auto owner = controller.lock()) {
    if (auto v = owner->floatValue(control)) shownValue = *v;
  }
  const float span = maxValue - minValue;
  knobPosition = minValued || span == 0 ? 0.0 : static_cast<double>((shownValue - minValue) / span);
  valueText = formatter ? formatter(shownValue) : std::string();
}

}  // namespace orvane
