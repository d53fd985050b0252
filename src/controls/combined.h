// The combined-brightness back end: one brightness scale per display that runs
// over two sub-controllers of the display, the hardware one (native brightness
// or DDC) and the software one (colour tables or overlay), through a table of
// bands. Below a band's end the software dims an already dark hardware level;
// above it the hardware rises with the software at full. Changes the hardware
// makes on its own are mapped back onto the scale. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/controller.h"

namespace orvane {

class Combined : public Controller {
 public:
  static constexpr std::string_view kClassName = "Combined";
  static constexpr double kSyncDelay = 0.01;

  // One band of the scale.
  struct ScaleMatch {
    float sourceMinValue = 0, sourceMaxValue = 0;
    float softwareMinValue = 0, softwareMaxValue = 0;
    float hardwareMinValue = 0, hardwareMaxValue = 0;
    bool noTolerance = false;
  };

  // A new controller for the display over its current sub-controllers, with
  // its stored value restored.
  static std::shared_ptr<Combined> make(const std::shared_ptr<Device>& device);
  ~Combined() override;

  std::shared_ptr<Controller> softwareSubController;
  std::shared_ptr<Controller> hardwareSubController;
  std::vector<ScaleMatch> scaleMatches;

  std::string_view className() const override { return kClassName; }
  const std::vector<Control>& supportedControls() const override;
  const std::vector<Control>& smoothedControls() const override;
  void didFinishSeeking() override;
  // Splits the seeker value over both sub-controllers.
  void applySeekerValues() override;
  void applyValue(Control control) override;
  bool stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback) override;
  // Refreshes both sub-controllers and rebuilds the bands and the slider marks.
  void refresh() override;

  // Takes the display's controllers of hardwareBrightness and softwareBrightness.
  void updateSubControllers();
  // (software, hardware) for a value of the scale; the last matching band wins.
  std::pair<std::optional<float>, std::optional<float>> splitValue(float x) const;
  // The extended-dynamic-range headroom of the screen changed.
  void updateForEDR();
  // Maps a hardware value changed outside onto the scale.
  void syncFromHardware();
  // refresh and syncFromHardware, 0.01 s from now.
  void scheduleSync();
  // Splits the value (not the seeker value) over both sub-controllers.
  void applyCurrentValue();

 protected:
  Combined() = default;
};

std::shared_ptr<Combined> combinedController(const Device& device);
void removeCombinedControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device);

}  // namespace orvane
