// Each facility's part of booting the simulated Mac and of hot plug. The
// machine boot (boot.cpp) calls them in order; each builds its facility's state
// from the part of the description it owns.
#pragma once

#include <cstdint>

#include "platform/core/machine_description.h"
#include "platform/core/result.h"

namespace platform::hardware_detail {
class DdcMonitor;
}

namespace platform::sim {

// The window server (graphics_boot.cpp).
// Each is done, or says why not.
Result<void> bootGraphics(const machine::MachineDescription& description);
Result<void> plugGraphics(const machine::DisplayDescription& display);
// Gives a display about to be plugged in its unit number: the lowest free
// when it names none; refused when an attached display has the one it names.
Result<void> unitForPlug(machine::DisplayDescription& display);
Result<void> unplugGraphics(std::uint32_t displayID);
// The registry and the monitors behind its I2C buses (registry_boot.cpp).
Result<void> bootRegistry(const machine::MachineDescription& description);
Result<void> plugRegistry(const machine::DisplayDescription& display);
void unplugRegistry(std::uint32_t displayID);
// The window server tells the registry when a display's ID changes.
void registryDisplayIDChanged(std::uint32_t oldID, std::uint32_t newID);
// What the machine keeps across restarts changed: the window server's
// permanent configuration, a monitor's memory or the login items
// (machine_state.cpp saves it behind).
enum class MachineStatePart { displays, monitors, loginItems };
void machineStateChanged(MachineStatePart part);
// A monitor's memory changed: the monitors' part, and which monitor (told
// with the registry's lock held).
void monitorMemoryChanged(const hardware_detail::DdcMonitor& monitor);
// The small system services: audio devices, ... (services_boot.cpp).
Result<void> bootSystemServices(const machine::MachineDescription& description);

}  // namespace platform::sim
