// A slider row bound to one control of one controller: what the controllers
// set on it and ask of it. The row's drawing comes with the interface kit.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/control.h"

namespace orvane {

class Controller;

// The slider control inside the row; it keeps the scroll wheel from going below its minimum.
struct KeenSlider {
  std::optional<float> minScrollWheelValue;  // normalised to 0...1
};

class ControllerSlider {
 public:
  // Creates the row and enters it in the controller's slider map under `control`.
  static std::shared_ptr<ControllerSlider> create(const std::shared_ptr<Controller>& controller, Control control,
                                                  std::optional<Control> iconToggleControl,
                                                  std::function<std::string(float)> formatter, std::string label);

  std::weak_ptr<Controller> controller;
  Control control;
  std::optional<Control> iconToggleControl;
  std::function<std::string(float)> formatter;
  std::string label;

  std::map<std::string, float> snapTo;  // named values the knob snaps to
  float snapTolerance = 0;              // in control units
  std::optional<float> minScrollWheelValue;
  bool minValued = false;  // shown at its minimum (a muted volume)
  std::string iconImage;   // the symbol beside the slider
  KeenSlider keenSlider;

  float minValue = 0;
  float maxValue = 1;
  float shownValue = 0;     // the value the row shows
  double knobPosition = 0;  // 0...1 along the track
  std::string valueText;    // the value box

  // Sets the range; an empty bound takes the controller's range of the control (0 and 1 without one).
  void setRange(std::optional<float> minimum, std::optional<float> maximum);
  // Copies the scroll-wheel minimum, normalised to the range, into the inner slider.
  void applyScrollWheelMinimum();
  // Shows the control's current value (or keeps the last one when it is not a number).
  void refresh();

 private:
  ControllerSlider(Control control) : control(control) {}
};

}  // namespace orvane
