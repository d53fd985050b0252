// The one application-wide night-shift and true-tone controller: the strength
// of the system's night shift (the system's value, cached when it cannot be
// read), and the switches of night shift and true tone. Main thread only.
#pragma once

#include <string_view>

#include "controls/controller.h"
#include "platform/graphics/night_shift.h"

namespace orvane {

class BlueLight : public Controller {
 public:
  static constexpr std::string_view kClassName = "BlueLight";

  // The controller with its strength cache at 0.5 and its slider.
  static std::shared_ptr<BlueLight> make();
  ~BlueLight() override;

  std::string_view className() const override { return kClassName; }
  const std::vector<Control>& supportedControls() const override;
  // Sets the strength; nothing is stored and the slider is left alone.
  bool setValue(std::optional<Control> control, std::optional<ControlInput> input,
                Transition transition = Transition::smoothed) override;
  std::optional<ControlValue> getValue(Control control) const override;
  std::optional<ControlValue> getTypedValue(Control control, ControlValueType type) const override;
  // Steps of a sixteenth (a quarter of that when fine); always true.
  bool stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback) override;

  // The system's strength, else the cached one.
  std::optional<float> strength() const;
  // Caches the strength and commits it to the system; whether the system took it.
  bool setStrength(std::optional<Control> control, std::optional<ControlInput> input);

  // 0 switches off, 1 on, 2 only asks; whether the feature is on afterwards
  // (false when the Mac does not offer it).
  static bool nightShift(int mode);
  static bool trueTone(int mode);

 protected:
  BlueLight() = default;
};

// The app-wide clients, created on first use.
platform::BlueLightClient& blueLightClient();
platform::TrueToneClient& trueToneClient();

}  // namespace orvane
