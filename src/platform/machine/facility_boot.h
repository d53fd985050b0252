// Each facility's part of booting the simulated Mac and of hot plug. The
// machine boot (boot.cpp) calls them in order; each builds its facility's state
// from the part of the description it owns.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/detail/machine_description.h"

namespace platform::sim {

// The window server (graphics_boot.cpp).
bool bootGraphics(const machine::MachineDescription& description, std::string& error);
bool plugGraphics(const machine::DisplayDescription& display, std::string& error);
// Gives a display about to be plugged in its unit number: the lowest free
// when it names none; false when an attached display has the one it names.
bool unitForPlug(machine::DisplayDescription& display, std::string& error);
bool unplugGraphics(std::uint32_t displayID, std::string& error);
// The registry and the monitors behind its I2C buses (registry_boot.cpp).
bool bootRegistry(const machine::MachineDescription& description, std::string& error);
bool plugRegistry(const machine::DisplayDescription& display, std::string& error);
void unplugRegistry(std::uint32_t displayID);
// The window server tells the registry when a display's ID changes.
void registryDisplayIDChanged(std::uint32_t oldID, std::uint32_t newID);
// What the machine keeps across restarts changed: the window server's
// permanent configuration, a monitor's memory or the login items
// (machine_state.cpp saves it behind).
enum class MachineStatePart { displays, monitors, loginItems };
void machineStateChanged(MachineStatePart part);
// The small system services: audio devices, ... (services_boot.cpp).
bool bootSystemServices(const machine::MachineDescription& description, std::string& error);

}  // namespace platform::sim
