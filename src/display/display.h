// One screen known to the system. The reconciliation of the device list
// creates and updates displays; this file grows with the display model.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/device.h"

namespace orvane {

class Display : public Device {
 public:
  // The class name every per-display settings key carries.
  static constexpr std::string_view kClassName = "Display";

  Display(std::uint32_t identifier, std::string_view prefsIdentifier)
      : Device(kClassName, prefsIdentifier), identifier(identifier) {}

  std::uint32_t identifier = 0;
  // The display has gone from the system and is remembered with its settings.
  bool isMemento = false;
  bool hasAutoBrightness = false;
  bool autoBrightnessDisabledForControllerSeek = false;
  bool autoBrightnessDisabledForUpscaling = false;

  // Ends a full-screen stream of this display, restoring what the stream changed.
  void destroyFullScreenStreamWindow() {}
  // Turns the system's ambient-light compensation of this display back on.
  void restoreAmbientLightCompensation() {}
};

}  // namespace orvane
