// The underscan back end: the window server's shrinking of the picture inside
// a television's panel, in ten-thousandths of the full size (10000 is none).
// Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "controls/controller.h"

namespace orvane {

class Underscan : public Controller {
 public:
  static constexpr std::string_view kClassName = "Underscan";

  // A new controller for the display; its value is the system's underscan.
  static std::shared_ptr<Underscan> make(const std::shared_ptr<Device>& device);
  ~Underscan() override;

  std::string_view className() const override { return kClassName; }
  const std::vector<Control>& supportedControls() const override;
  void applyValue(Control control) override;
  // Takes the display's range and reads the system's underscan.
  void refresh() override;

  // Sends the value (truncated to a whole number) as a fraction to a display
  // that supports underscan; false for a device that is not a display.
  bool setUnderscan(float value);

 protected:
  Underscan() = default;
};

std::shared_ptr<Underscan> underscanController(const Device& device);

}  // namespace orvane
