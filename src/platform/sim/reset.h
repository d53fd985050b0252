// Simulation side: start a fresh simulated Mac.
#pragma once

#include <filesystem>

namespace platform::sim {

struct FreshMachineOptions {
  std::filesystem::path home;  // the simulated home (required: tests pass a temporary folder)
  bool virtualClock = true;
  bool logToStderr = false;
};

// Drops the state of every facility (each registers its reset hook), installs
// a fresh executor, points the settings stores at `home` and starts them empty
// of memory (files under `home` are read on first use).
void freshMachine(const FreshMachineOptions& options);

}  // namespace platform::sim
