/*
 * Reads and changes the rotation, HDR mode and underscan of a simulated display under the window
 * server's mutex. Each setter checks its arguments first (illegalArgument), then the display's
 * capability and injected faults (failure). A request for the value already set is success with no
 * side effect. Rotation and HDR changes snapshot the state before changing it, persist it with
 * `keep` and announce the difference from that snapshot. An underscan change is only persisted.
 */
#include "platform/graphics/display_settings.h"

#include <cmath>

#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

GraphicsStatus setDisplayRotation(DisplayID id, std::uint32_t degrees) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  // Only 0, 90, 180 and 270 pass. For example, 45 fails the modulo test and 360 fails the upper
  // bound.
  if (!d || degrees % 90 != 0 || degrees > 270) return GraphicsStatus::illegalArgument;
  if (!d->description.canRotate || d->faults.refuseRotation) return GraphicsStatus::failure;
  if (d->rotation == static_cast<int>(degrees)) return GraphicsStatus::success;
  // The snapshot must be taken before the change so that `changesSince` can tell what the rotation
  // altered.
  auto before = s.snapshot();
  d->rotation = static_cast<int>(degrees);
  // The new rotation can change the display's bounds, so the arrangement is adjusted against the
  // pre-rotation snapshot before it is persisted and announced.
  s.keepSidesOfResized(before, {});
  s.settleArrangement({id});
  s.keep();
  s.announce(s.changesSince(std::move(before)), true);
  return GraphicsStatus::success;
}

bool displaySupportsHDR(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  return d && d->description.hdrSupported;
}

bool displayIsHDREnabled(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  return d && d->hdrEnabled;
}

GraphicsStatus setDisplayHDREnabled(DisplayID id, bool enabled) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d) return GraphicsStatus::illegalArgument;
  if (!d->description.hdrSupported || d->faults.refuseHDR) return GraphicsStatus::failure;
  if (d->hdrEnabled == enabled) return GraphicsStatus::success;
  auto before = s.snapshot();
  d->hdrEnabled = enabled;
  // The system keeps a display's HDR across restarts, as its arrangement.
  s.keep();
  s.announce(s.changesSince(std::move(before)), true);
  return GraphicsStatus::success;
}

GraphicsStatus displayUnderscan(DisplayID id, float& fraction) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  if (!d) return GraphicsStatus::illegalArgument;
  if (!d->description.underscanSupported || d->faults.refuseUnderscan) return GraphicsStatus::failure;
  fraction = d->underscan;
  return GraphicsStatus::success;
}

GraphicsStatus setDisplayUnderscan(DisplayID id, float fraction) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  // NaN is rejected here by `isfinite`. Both range comparisons are false for NaN, so the range
  // test alone would let it through.
  if (!d || !std::isfinite(fraction) || fraction <= 0.0f || fraction > 1.0f) return GraphicsStatus::illegalArgument;
  if (!d->description.underscanSupported || d->faults.refuseUnderscan) return GraphicsStatus::failure;
  // The system keeps a display's underscan across restarts, as its arrangement.
  if (d->underscan != fraction) {
    d->underscan = fraction;
    s.keep();
  }
  return GraphicsStatus::success;
}

}  // namespace platform
