// Shared by the tests of native brightness and night shift, of the display
// settings, the info dictionaries and the zoom: a fresh machine booted from
// three_displays.json.
#pragma once

#include <string>

#include "platform/graphics/display_types.h"
#include "support/fresh_machine.h"

namespace orvane_test {

class ThreeDisplays : public FreshMachine {
 protected:
  static constexpr platform::DisplayID kPanel = 1, kWide = 2, kSquare = 3;  // three_displays.json

  void SetUp() override {
    FreshMachine::SetUp();
    boot("three_displays.json");
  }
  void boot(const std::string& fixture) { bootMachineFile(fixture); }
};

class GraphicsBrightness : public ThreeDisplays {};
class GraphicsSettings : public ThreeDisplays {};

}  // namespace orvane_test
