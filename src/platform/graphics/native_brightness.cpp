/*
 * Answers native-brightness and ambient-light queries from the shared window-server state under
 * its mutex. The brightness calls return illegalArgument for an unknown display or a non-finite
 * value. They return failure when the display's description has no native brightness, checked in
 * that order; fault flags on the display can also make a read or a write fail. Setting brightness
 * stores it and then announces it to observers, which are kept per (display, observer) pair. The
 * changed hint is only recorded. Every ambient-light call is logged with a timestamp, including
 * calls for unknown displays.
 */
#include "platform/graphics/native_brightness.h"

#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

bool displayCanChangeBrightness(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  return d && d->description.hasNativeBrightness;
}

GraphicsStatus displayBrightness(DisplayID id, float& brightness) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  if (!d) return GraphicsStatus::illegalArgument;
  if (!d->description.hasNativeBrightness || d->faults.failBrightnessRead) return GraphicsStatus::failure;
  brightness = d->brightness;
  return GraphicsStatus::success;
}

GraphicsStatus setDisplayBrightness(DisplayID id, float brightness) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d || !std::isfinite(brightness)) return GraphicsStatus::illegalArgument;
  if (!d->description.hasNativeBrightness || d->faults.refuseBrightnessWrite) return GraphicsStatus::failure;
  s.replaceBrightness(*d, brightness);
  // announceBrightness gets only the display ID, so the new value must already be stored when it
  // runs.
  s.announceBrightness(id);
  return GraphicsStatus::success;
}

GraphicsStatus displayBrightnessChanged(DisplayID id, float brightness) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d || !std::isfinite(brightness)) return GraphicsStatus::illegalArgument;
  if (!d->description.hasNativeBrightness) return GraphicsStatus::failure;
  // The hint changes no brightness and notifies no observer; it is only counted and kept for
  // inspection.
  ++d->brightnessChangedHints;
  d->brightnessChangedValues.push_back(brightness);
  return GraphicsStatus::success;
}

GraphicsStatus registerForBrightnessChangeNotifications(DisplayID id, std::uintptr_t observer,
                                                        BrightnessChangeCallback callback) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  if (!d || !callback) return GraphicsStatus::illegalArgument;
  if (!d->description.hasNativeBrightness) return GraphicsStatus::failure;
  // Assigning through operator[] replaces an existing callback for the same pair. Holding it
  // behind a shared_ptr keeps a copy taken elsewhere alive after it is replaced or erased.
  s.brightnessObservers[{id, observer}] = std::make_shared<BrightnessChangeCallback>(std::move(callback));
  return GraphicsStatus::success;
}

GraphicsStatus unregisterForBrightnessChangeNotifications(DisplayID id, std::uintptr_t observer) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // The display is not looked up. Only a missing pair fails, so unregistering twice fails the
  // second time.
  return s.brightnessObservers.erase({id, observer}) ? GraphicsStatus::success : GraphicsStatus::illegalArgument;
}

bool displayHasAmbientLightCompensation(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  return d && d->description.hasAmbientLightCompensation;
}

bool displayAmbientLightCompensationEnabled(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  const bool on = d && d->description.hasAmbientLightCompensation && d->ambientLightCompensationEnabled;
  // Logged for every query, including an unknown display, which reports false.
  s.ambientLightCalls.push_back({sim::AmbientLightCall::Kind::query, id, on, secondsSinceReferenceDate()});
  return on;
}

GraphicsStatus enableAmbientLightCompensation(DisplayID id, bool enabled) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // Logged before validation, so calls that fail are in the log too.
  s.ambientLightCalls.push_back({sim::AmbientLightCall::Kind::enable, id, enabled, secondsSinceReferenceDate()});
  SimDisplay* d = s.find(id);
  if (!d) return GraphicsStatus::illegalArgument;
  if (!d->description.hasAmbientLightCompensation) return GraphicsStatus::failure;
  d->ambientLightCompensationEnabled = enabled;
  return GraphicsStatus::success;
}

GraphicsStatus resetAmbientLightAll() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  ++s.ambientLightResets;
  // A reset is logged with kNoDisplay and false; no display's state changes.
  s.ambientLightCalls.push_back({sim::AmbientLightCall::Kind::resetAll, kNoDisplay, false, secondsSinceReferenceDate()});
  return GraphicsStatus::success;
}

}  // namespace platform
