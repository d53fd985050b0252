/*
 * Night-shift and true-tone clients act on one machine-wide state in the shared window server,
 * read and written under its mutex. Each BlueLightClient registers a weak reference to its Impl
 * when it is constructed. Switching night shift on or off posts the new status to every live
 * client on a utility queue, and that task calls the client's current block outside both locks. A
 * task whose captured generation no longer matches the server's drops its notification.
 * TrueToneClient has no state of its own; it reads and sets the server's true-tone flags.
 */
#include "platform/graphics/night_shift.h"

#include <algorithm>
#include <cmath>

#include "platform/core/dispatch.h"
#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::WindowServer;

struct BlueLightClient::Impl {
  std::mutex mutex;
  std::function<void(const BlueLightStatus&)> block;
};

namespace graphics_detail {

BlueLightStatus WindowServer::nightShiftStatus() const {
  BlueLightStatus status;
  // Both the active and the enabled byte follow `enabled`; every other byte stays zero.
  status.bytes[0] = nightShift.enabled ? 1 : 0;
  status.bytes[1] = nightShift.enabled ? 1 : 0;
  return status;
}

void WindowServer::announceNightShift() {
  const BlueLightStatus status = nightShiftStatus();
  // Captured under the caller's lock, so a task queued before the generation changes finds a
  // mismatch and calls nothing.
  const std::uint64_t gen = generation;
  // Expired clients are pruned only here, when night shift is toggled; until then destroyed
  // clients stay in the list.
  std::erase_if(blueLightClients, [](auto& w) { return w.expired(); });
  for (auto& weak : blueLightClients) {
    // The real service answers from its own thread; so does this one.
    globalQueue(QoS::utility).async([weak, status, gen] {
      auto impl = weak.lock();
      if (!impl) return;
      // The block is copied under the client's mutex and called after both locks are released.
      // This lets it call client methods such as setEnabled or setStatusNotificationBlock without
      // deadlocking.
      std::function<void(const BlueLightStatus&)> block;
      {
        std::lock_guard lock(impl->mutex);
        block = impl->block;
      }
      auto& s = WindowServer::shared();
      {
        std::lock_guard lock(s.mutex);
        if (gen != s.generation || !block) return;
        // Counted only for a notification that is actually delivered.
        ++s.statusNotifications;
      }
      block(status);
    });
  }
}

}  // namespace graphics_detail

BlueLightClient::BlueLightClient() : impl_(std::make_shared<Impl>()) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.blueLightClients.push_back(impl_);
}

// Destroying the client releases impl_, so queued tasks fail to lock their weak reference and
// return.
BlueLightClient::~BlueLightClient() = default;

bool BlueLightClient::supportsBlueLightReduction() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.nightShift.supported;
}

bool BlueLightClient::getBlueLightStatus(BlueLightStatus& status) const {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (!s.nightShift.supported || s.nightShiftFaults.failStatus) return false;
  status = s.nightShiftStatus();
  return true;
}

bool BlueLightClient::getStrength(float& strength) const {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (!s.nightShift.supported || s.nightShiftFaults.failStrengthRead) return false;
  strength = static_cast<float>(s.nightShift.strength);
  return true;
}

bool BlueLightClient::setStrength(float strength, bool commit) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (!s.nightShift.supported || s.nightShiftFaults.refuseStrength || !std::isfinite(strength)) return false;
  // Example: 1.5 is stored as 1.0 and -0.2 as 0.0. A commit copies the clamped value, not the
  // argument.
  s.nightShift.strength = std::clamp(static_cast<double>(strength), 0.0, 1.0);
  if (commit) s.committedStrength = s.nightShift.strength;
  return true;
}

bool BlueLightClient::setEnabled(bool enabled) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (!s.nightShift.supported || s.nightShiftFaults.refuseEnable) return false;
  // Only a real change is announced; setting the current state succeeds silently.
  if (s.nightShift.enabled != enabled) {
    s.nightShift.enabled = enabled;
    s.announceNightShift();
  }
  return true;
}

void BlueLightClient::setStatusNotificationBlock(std::function<void(const BlueLightStatus&)> block) {
  // Only the client's own mutex is taken, so a block may safely be replaced while the server lock
  // is held elsewhere.
  std::lock_guard lock(impl_->mutex);
  impl_->block = std::move(block);
}

bool TrueToneClient::supported() const {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.trueTone.supported;
}

bool TrueToneClient::available() const {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.trueTone.supported && s.trueTone.available;
}

bool TrueToneClient::enabled() const {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // Masked by `supported`, so a stored enabled flag reads false on a machine without true tone.
  return s.trueTone.supported && s.trueTone.enabled;
}

bool TrueToneClient::setEnabled(bool enabled) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (!s.trueTone.supported || !s.trueTone.available) return false;
  s.trueTone.enabled = enabled;
  return true;
}

}  // namespace platform
