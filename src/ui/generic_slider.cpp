/*
 * Builds a generic slider row from plain values. On each knob move it snaps the knob, maps the
 * knob position back into minValue..maxValue for the callback, and refreshes the value boxes. make
 * gives the slider a shared owner, which shared_from_this in sliderMoved needs.
 */
#include "ui/generic_slider.h"

namespace orvane {

std::shared_ptr<GenericSlider> GenericSlider::make(std::function<void(float)> callback,
                                                   std::function<std::string(float)> valueBoxFormatter,
                                                   std::optional<std::string> iconSymbol, float value,
                                                   float minValue, float maxValue, std::string label) {
  std::shared_ptr<GenericSlider> slider(new GenericSlider(std::move(label)));
  slider->callback = std::move(callback);
  slider->valueBoxFormatter = std::move(valueBoxFormatter);
  slider->iconSymbol = std::move(iconSymbol);
  slider->value = value;
  slider->minValue = minValue;
  slider->maxValue = maxValue;
  return slider;
}

std::shared_ptr<platform::View> GenericSlider::makeView(bool disabled) {
  // The knob starts at the value mapped into minValue..maxValue; a missing icon symbol is passed
  // as an empty name.
  auto row = makeStandardRow(iconSymbol.value_or(""), knobPosition(value, minValue, maxValue), disabled);
  updateValueBoxes();
  return row;
}

void GenericSlider::updateValueBoxes() { fillValueBoxes(scale()); }

void GenericSlider::sliderMoved(KeenSlider& sender) {
  // This strong reference keeps the slider alive to the end of the method, even if the callback
  // releases its other owners.
  auto keep = shared_from_this();
  // Snapping runs only when a view exists, and before the knob's value is read, so any snap it
  // makes is in place first.
  if (view) snapKnob(scale());
  if (callback) callback(valueAtKnob(sender.floatValue(), minValue, maxValue));
  updateValueBoxes();
}

}  // namespace orvane
