// Simulation side: start a fresh simulated Mac.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform::sim {

struct FreshMachineOptions {
  std::filesystem::path home;  // the simulated home (required: tests pass a temporary folder)
  bool virtualClock = true;
  bool logToStderr = false;
};

// Drops the state of every facility (each registers its reset below), installs
// a fresh executor, points the settings stores at `home` and starts them empty
// of memory (files under `home` are read on first use).
void freshMachine(const FreshMachineOptions& options);

// Facilities register what they must forget on a fresh machine.
void registerResetHook(const std::string& name, std::function<void()> hook);

}  // namespace platform::sim
