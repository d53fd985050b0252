// The slider row of one control of one controller (brightness, contrast,
// volume, a colour gain...): the knob stands where the control's value lies in
// its range, every move goes to the controller, the controller moves the knob
// back when the value changes elsewhere, and a click on the icon switches a
// companion control (mute) instead of dragging the value to its minimum.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/control.h"
#include "ui/slider.h"

namespace orvane {

class Controller;

class ControllerSlider : public Slider {
 public:
  // Creates the slider and enters it in the controller's slider map under
  // `control`, replacing an earlier one.
  static std::shared_ptr<ControllerSlider> create(const std::shared_ptr<Controller>& controller, Control control,
                                                  std::optional<Control> iconClickToggleControl,
                                                  std::function<std::string(float)> valueBoxFormatter,
                                                  std::string label);
  std::string kind() const override { return "controllerSlider"; }

  // The owner (it holds this slider in its map).
  std::weak_ptr<Controller> controller;
  Control control;
  // The companion control a click on the icon switches.
  std::optional<Control> iconClickToggleControl;
  float value = 0;          // the last value shown, in the control's units
  bool minValued = false;   // the knob is drawn at the minimum (a muted volume)
  float minValue = 0;
  float maxValue = 1;
  // The lowest value, in the control's units, the scroll wheel may reach.
  std::optional<float> minScrollWheelValue;
  std::map<std::string, float> snapTo;  // named values the knob snaps to
  float snapTolerance = 0;              // in the control's units
  std::function<std::string(float)> valueBoxFormatter;

  // The icon click under way: where the control and the knob stood when it
  // began (2.0, outside the bar, for none).
  bool iconClickToggleInProgress = false;
  float iconClickToggleInProgressControlSliderValue = 2.0f;
  float iconClickToggleInProgressSliderValue = 2.0f;
  // A click begins only on the icon (the knob's first 3 %) and only when it
  // would otherwise drag a control standing above 5 % (or a switched-on
  // companion) down to the minimum.
  static constexpr float ICON_CLICK_TOGGLE_SLIDER_VALUE_MAX_LIMIT = 0.03f;
  static constexpr float ICON_CLICK_TOGGLE_CONTROL_SLIDER_VALUE_MIN_LIMIT = 0.05f;

  // Builds the row anew and answers its container.
  virtual std::shared_ptr<platform::View> makeView(bool disabled);
  // The range; an empty bound takes the controller's range of the control (0 and 1 without one).
  virtual void setRange(std::optional<float> minimum, std::optional<float> maximum);
  // Copies the scroll-wheel minimum, as a knob position, into the bar.
  virtual void applyScrollWheelMinimum();
  virtual void snapSlider();
  // Shows the control's current value (or keeps the last one when it is not a number).
  virtual void refresh();
  virtual void setValue(float newValue);
  virtual void updateValueBoxes();

 protected:
  void sliderMoved(KeenSlider& sender) override;

 private:
  ControllerSlider(Control control, std::string label) : Slider(std::move(label)), control(control) {}
  SliderScale scale() const;
  void endIconClick();
};

}  // namespace orvane
