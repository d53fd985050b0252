// A slider row whose value goes to a closure: the full-screen stream's
// underscan and the picture-in-picture window's transparency.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/slider.h"

namespace orvane {

class GenericSlider : public Slider {
 public:
  static std::shared_ptr<GenericSlider> make(std::function<void(float)> callback,
                                             std::function<std::string(float)> valueBoxFormatter,
                                             std::optional<std::string> iconSymbol, float value, float minValue,
                                             float maxValue, std::string label);
  std::string kind() const override { return "genericSlider"; }

  float value = 0;  // the value the slider started with; the callback owns the current one
  float minValue = 0;
  float maxValue = 1;
  std::map<std::string, float> snapTo;
  float snapTolerance = 0;
  std::function<std::string(float)> valueBoxFormatter;
  std::function<void(float)> callback;
  std::optional<std::string> iconSymbol;

  // Builds the row anew and answers its container.
  std::shared_ptr<platform::View> makeView(bool disabled);
  void updateValueBoxes();

 protected:
  void sliderMoved(KeenSlider& sender) override;

 private:
  using Slider::Slider;
  SliderScale scale() const { return SliderScale{minValue, maxValue, &snapTo, snapTolerance, &valueBoxFormatter}; }
};

}  // namespace orvane
