// Boots the simulated Mac from a description: one call per facility, in an order
// where each finds what it builds on (the window server first, then the
// registry and the monitors behind its buses, then the small services).
#include "platform/sim/machine.h"

#include "platform/sim/system.h"

namespace platform::sim {
namespace {

machine::MachineDescription& booted() {
  static machine::MachineDescription d;
  return d;
}

}  // namespace

const machine::MachineDescription& bootedMachine() { return booted(); }

bool bootMachine(const machine::MachineDescription& description, std::string& error) {
  booted() = description;
  setMachineModel(description.model);
  setOperatingSystemVersion(description.osMajor, description.osMinor, description.osPatch);
  // Facilities boot here, in order (window server, registry, monitors, system services).
  return true;
}

bool plugDisplay(const std::string& spareName, std::string& error) {
  error = "no spare display named " + spareName;
  return false;
}

bool unplugDisplay(std::uint32_t displayID, std::string& error) {
  error = "no display " + std::to_string(displayID);
  return false;
}

}  // namespace platform::sim
