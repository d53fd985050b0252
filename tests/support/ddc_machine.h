// The fixture Mac with DDC/CI monitors (tests/data/machines/ddc_machine.json),
// booted whole: every display the description leaves without modes gets one
// 1920 x 1080 mode and a place right of the others, so the window server
// accepts it next to the registry and the monitors.
#pragma once

#include "platform/hardware_fixture.h"

namespace orvane_test {

inline platform::machine::MachineDescription withDefaultModes(platform::machine::MachineDescription m) {
  auto fill = [](platform::machine::DisplayDescription& d, bool first) {
    if (!d.modes.empty()) return;
    platform::machine::ModeDescription mode;
    mode.width = 1920;
    mode.height = 1080;
    mode.native = true;
    mode.isDefault = true;
    d.modes.push_back(mode);
    d.currentMode = 0;
    d.placeAutomatically = !first;
  };
  for (std::size_t i = 0; i < m.displays.size(); ++i) fill(m.displays[i], i == 0);
  for (auto& d : m.spares) fill(d, false);
  return m;
}

inline platform::machine::MachineDescription ddcMachine() {
  return withDefaultModes(machineFromFile("ddc_machine.json"));
}

// A fresh machine booted from the fixture.
class DdcMachine : public RegistryMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    boot(ddcMachine());
  }
};

}  // namespace orvane_test
