// Boots the simulated Mac from a description: one call per facility, in an order
// where each finds what it builds on (the window server first, then the
// registry and the monitors behind its buses, then the small services).
//
// Each facility defines its own boot and hot-plug functions in its folder; the
// weak definitions below stand in for a facility that is not linked in.
#include "platform/sim/machine.h"

#include "platform/sim/system.h"

namespace platform::sim {

using machine::DisplayDescription;
using machine::MachineDescription;

// The window server (src/platform/graphics).
__attribute__((weak)) bool bootGraphics(const MachineDescription&, std::string&) { return true; }
__attribute__((weak)) bool plugGraphics(const DisplayDescription& d, std::string& error) {
  error = "the window server cannot plug " + d.name;
  return false;
}
__attribute__((weak)) bool unplugGraphics(std::uint32_t id, std::string& error) {
  error = "the window server cannot unplug display " + std::to_string(id);
  return false;
}
// The registry and the monitors behind its I2C buses (src/platform/iokit, src/platform/hardware).
__attribute__((weak)) bool bootRegistry(const MachineDescription&, std::string&) { return true; }
__attribute__((weak)) bool plugRegistry(const DisplayDescription&, std::string&) { return true; }
__attribute__((weak)) void unplugRegistry(std::uint32_t) {}
__attribute__((weak)) void registryDisplayIDChanged(std::uint32_t, std::uint32_t) {}
// The small system services: audio devices, ... (src/platform/system).
__attribute__((weak)) bool bootSystemServices(const MachineDescription&, std::string&) { return true; }

namespace {

MachineDescription& booted() {
  static MachineDescription d;
  return d;
}

}  // namespace

const MachineDescription& bootedMachine() { return booted(); }

bool bootMachine(const MachineDescription& description, std::string& error) {
  booted() = description;
  setMachineModel(description.model);
  setOperatingSystemVersion(description.osMajor, description.osMinor, description.osPatch);
  return bootGraphics(description, error) && bootRegistry(description, error) &&
         bootSystemServices(description, error);
}

bool plugDisplay(const std::string& spareName, std::string& error) {
  for (const auto& spare : booted().spares) {
    if (spare.name != spareName) continue;
    // The registry learns of the monitor first, so that by the time the window
    // server's callbacks run its services and buses are there.
    return plugRegistry(spare, error) && plugGraphics(spare, error);
  }
  error = "no spare display named " + spareName;
  return false;
}

bool unplugDisplay(std::uint32_t displayID, std::string& error) {
  if (!unplugGraphics(displayID, error)) return false;
  unplugRegistry(displayID);
  return true;
}

}  // namespace platform::sim
