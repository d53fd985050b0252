/*
 * Simulates the system on-screen overlay. Each showImage call appends a timestamped entry to a
 * shared list, which sim::osdShows and osdShowCount read back. One lazily built OSDState holds the
 * mutex, the availability switch, the list and the single OSDManager that shared hands out.
 */
#include "platform/system/osd_manager.h"

#include <mutex>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

struct OSDState {
  std::mutex mutex;
  bool available = true;
  std::vector<sim::OSDShow> shows;
  OSDManager manager;
  OSDState() {
    core_detail::registerResetHook("system.osd", [this] {
      std::lock_guard lock(mutex);
      available = true;
      // Reset makes the manager available again and clears the record; the manager object itself
      // stays.
      shows.clear();
    });
  }
};

OSDState& osd() {
  static OSDState s;
  return s;
}

}  // namespace

OSDManager* OSDManager::shared() {
  std::lock_guard lock(osd().mutex);
  // While unavailable this returns null, so callers must check; otherwise it returns the same
  // instance every time.
  return osd().available ? &osd().manager : nullptr;
}

void OSDManager::showImage(std::int64_t image, std::uint32_t displayID, int priority, int msecUntilFade,
                           int filledChiclets, int totalChiclets, bool locked) {
  // The true after locked marks that a level bar was asked for. The timestamp is taken before
  // locking.
  sim::OSDShow show{image, displayID, priority, msecUntilFade, filledChiclets, totalChiclets, locked, true,
                    secondsSinceReferenceDate()};
  std::lock_guard lock(osd().mutex);
  osd().shows.push_back(std::move(show));
}

void OSDManager::showImage(std::int64_t image, std::uint32_t displayID, int priority, int msecUntilFade) {
  // The bar-less overload records zero of zero chiclets, unlocked, with the bar flag false.
  sim::OSDShow show{image, displayID, priority, msecUntilFade, 0, 0, false, false, secondsSinceReferenceDate()};
  std::lock_guard lock(osd().mutex);
  osd().shows.push_back(std::move(show));
}

namespace sim {

void setOSDAvailable(bool available) {
  std::lock_guard lock(osd().mutex);
  osd().available = available;
}

std::vector<OSDShow> osdShows() {
  std::lock_guard lock(osd().mutex);
  return osd().shows;
}

std::size_t osdShowCount() {
  std::lock_guard lock(osd().mutex);
  return osd().shows.size();
}

}  // namespace sim
}  // namespace platform
