/*
 * Simulates a software-updater controller by counting events in one shared UpdaterRecord. It
 * counts controllers made, whether one started, background and user checks, and the channels the
 * delegate allowed at the last check. The automatic-check setting is not held here; it is read
 * from and written to standard user defaults under kUpdaterAutomaticChecksKey.
 */
#include "platform/system/updater.h"

#include <mutex>

#include "platform/defaults/user_defaults.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

struct UpdaterState {
  std::mutex mutex;
  sim::UpdaterRecord record;
  UpdaterState() {
    core_detail::registerResetHook("system.updater", [this] {
      std::lock_guard lock(mutex);
      record = {};
    });
  }
};

UpdaterState& updaterState() {
  static UpdaterState s;
  return s;
}

// A null delegate yields no channels; otherwise the set is copied into a vector in its sorted
// order.
std::vector<std::string> channelsOf(const std::shared_ptr<UpdaterDelegate>& delegate) {
  std::vector<std::string> out;
  if (delegate)
    for (auto& c : delegate->allowedChannels()) out.push_back(c);
  return out;
}

}  // namespace

UpdaterController::UpdaterController(bool startNow, std::shared_ptr<UpdaterDelegate> delegate)
    : delegate_(std::move(delegate)) {
  {
    std::lock_guard lock(updaterState().mutex);
    // Counted before starting, so a controller started at once counts as both created and started.
    ++updaterState().record.controllersCreated;
  }
  if (startNow) startUpdater();
}

void UpdaterController::startUpdater() {
  // started_ belongs to each controller while record.started is shared, so a second controller can
  // still start and add another background check.
  if (started_) return;
  started_ = true;
  const bool automatic = automaticallyChecksForUpdates();
  // Defaults and delegate are read before the state lock is taken.
  auto channels = automatic ? channelsOf(delegate_) : std::vector<std::string>{};
  std::lock_guard lock(updaterState().mutex);
  updaterState().record.started = true;
  if (automatic) {
    ++updaterState().record.backgroundChecks;
    updaterState().record.channelsAtLastCheck = std::move(channels);
  }
}

bool UpdaterController::checkForUpdates() {
  // Before start the check is refused and not counted.
  if (!started_) return false;
  auto channels = channelsOf(delegate_);
  std::lock_guard lock(updaterState().mutex);
  ++updaterState().record.userChecks;
  // A user check overwrites the channels of any earlier check.
  updaterState().record.channelsAtLastCheck = std::move(channels);
  return true;
}

bool UpdaterController::automaticallyChecksForUpdates() {
  return UserDefaults::standard().boolForKey(kUpdaterAutomaticChecksKey);
}

void UpdaterController::setAutomaticallyChecksForUpdates(bool on) {
  UserDefaults::standard().set(kUpdaterAutomaticChecksKey, on);
}

namespace sim {

UpdaterRecord updaterRecord() {
  std::lock_guard lock(updaterState().mutex);
  return updaterState().record;
}

}  // namespace sim
}  // namespace platform
