/*
 * Starts and ends a run on the simulated Mac. tryFreshMachine first takes the home, and only then
 * resets the clock, logging, notification observers, system facts, settings stores and each
 * facility's reset hook. freshMachine is the same, but turns a refusal into process termination.
 * endMachine writes what is unsaved and only then lets the home go.
 */
#include "platform/sim/reset.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/detail/reset_hooks.h"
#include "platform/core/notifications.h"
#include "platform/defaults/detail/save_count.h"
#include "platform/defaults/user_defaults.h"
#include "platform/machine/machine_state.h"
#include "platform/sim/defaults.h"
#include "platform/sim/executor.h"
#include "platform/sim/home_lock.h"
#include "platform/sim/log.h"
#include "platform/sim/machine.h"
#include "platform/sim/system.h"
#include "platform/system/detail/file_owners.h"

namespace platform::sim {

void freshMachine(const FreshMachineOptions& options) {
  auto fresh = tryFreshMachine(options);
  if (fresh) return;
  std::fprintf(stderr, "%s\n", fresh.error().c_str());
  std::abort();
}

Result<void> tryFreshMachine(const FreshMachineOptions& options) {
  // Holding the home comes first, so a refusal returns before any state is reset or any file
  // written.
  if (auto held = holdHome(options.home); !held) return held;
  if (options.virtualClock)
    useVirtualClock();
  else
    useRealClock();
  clearQueueLatencies();
  setLogToStderr(options.logToStderr);
  setLogEcho(nullptr);
  setStandardOutputEcho(nullptr);
  clearStandardOutput();
  NotificationCenter::defaultCenter().removeAllObservers();
  NotificationCenter::workspaceCenter().removeAllObservers();
  NotificationCenter::distributedCenter().removeAllObservers();
  resetInfoDictionary();
  resetSystemFacts();
  // The home is set before the stores reload, so their files are looked for under this home.
  setHomeDirectory(options.home);
  // What the last machine had not saved yet is dropped, never written into this home.
  UserDefaults::standard().reload();
  UserDefaults::global().reload();
  defaults_detail::resetFilesWritten();
  core_detail::runResetHooks();
  // KeptState::restore boots as a restart that reads what the home kept; ignore boots a new
  // machine.
  useKeptMachineState(options.keptState == KeptState::restore ? NextBoot::restart : NextBoot::newMachine);
  return {};
}

void endMachine() {
  flushUserDefaults();
  saveMachineState();
  system_detail::file_owners::saveUnsaved();
  // Released last, so every save above still writes into a home this run holds.
  releaseHome();
}

}  // namespace platform::sim
