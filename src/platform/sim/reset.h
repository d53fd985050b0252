// Simulation side: start a fresh simulated Mac.
#pragma once

#include <filesystem>

#include "platform/core/result.h"

namespace platform::sim {

// Whether the machine that boots next takes back what a machine kept in the
// home before (its displays' arrangement, its monitors' values, its boot
// count): a restart, as the console's runs are; or boots as a new machine,
// reading none of it, as every test's machine does unless it restarts one.
enum class KeptState { ignore, restore };

struct FreshMachineOptions {
  std::filesystem::path home;  // the simulated home (required: tests pass a temporary folder)
  bool virtualClock = true;
  bool logToStderr = false;
  KeptState keptState = KeptState::ignore;
};

// Takes `home` (holdHome, platform/sim/home_lock.h), then drops the state of
// every facility (each registers its reset hook), installs a fresh executor,
// points the settings stores at `home` and starts them empty of memory (files
// under `home` are read on first use). Refused, saying why, with nothing
// changed or written, when the home cannot be held (holdHome).
Result<void> tryFreshMachine(const FreshMachineOptions& options);
// The same for a home of the caller's own (a test's, a benchmark's): one that
// another run holds ends the process, with the error on standard error.
void freshMachine(const FreshMachineOptions& options);

// The orderly end of a run on the simulated Mac, as a shutdown: every
// settings domain saves what it has not saved yet, the machine writes what
// it keeps across restarts, the file system its owners table when a change
// of it is unsaved, and the home is let go of (releaseHome). A file
// that cannot be written is logged, as ever; the home is let go of anyway.
void endMachine();

}  // namespace platform::sim
