/*
 * Answers display-list and per-display queries from the simulated window server, each under its
 * mutex. Most getters go through `withDisplay`, which returns a caller-chosen fallback for an
 * unknown ID instead of an error. The two list calls share `list`, which walks `orderedIDs` up to
 * a cap and fails as a whole when `failDisplayList` is set. Mirror queries check both the
 * display's own `mirrorOf` and every display that names it.
 */
#include "platform/graphics/displays.h"

#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

std::string graphicsStatusName(GraphicsStatus status) {
  switch (status) {
    case GraphicsStatus::success: return "success";
    case GraphicsStatus::failure: return "failure";
    case GraphicsStatus::illegalArgument: return "illegalArgument";
    case GraphicsStatus::invalidConnection: return "invalidConnection";
    case GraphicsStatus::cannotComplete: return "cannotComplete";
    case GraphicsStatus::notImplemented: return "notImplemented";
    case GraphicsStatus::rangeCheck: return "rangeCheck";
    case GraphicsStatus::typeCheck: return "typeCheck";
    case GraphicsStatus::noneAvailable: return "noneAvailable";
  }
  return "unknown";
}

namespace {

// Runs `f` on the display under the lock; `otherwise` for an unknown display.
template <class T, class F>
T withDisplay(DisplayID id, T otherwise, F f) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  return d ? f(s, *d) : otherwise;
}

DisplayList list(std::uint32_t maxDisplays, bool activeOnly) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  DisplayList result;
  // While the switch is set, the result carries failure and no IDs.
  if (s.failDisplayList) {
    result.status = GraphicsStatus::failure;
    return result;
  }
  for (DisplayID id : s.orderedIDs()) {
    // The cap counts only IDs that are kept. With a cap of 2 and an inactive first display, the
    // active-only list still gathers up to two active displays. A cap of 0 gives an empty list.
    if (result.displays.size() >= maxDisplays) break;
    if (!activeOnly || s.isActive(*s.find(id))) result.displays.push_back(id);
  }
  return result;
}

}  // namespace

DisplayList onlineDisplayList(std::uint32_t maxDisplays) { return list(maxDisplays, false); }
DisplayList activeDisplayList(std::uint32_t maxDisplays) { return list(maxDisplays, true); }

DisplayID mainDisplayID() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.mainID;
}

bool displayIsOnline(DisplayID id) {
  return withDisplay(id, false, [](auto&, const SimDisplay& d) { return d.enabled; });
}
bool displayIsActive(DisplayID id) {
  return withDisplay(id, false, [](const WindowServer& s, const SimDisplay& d) { return s.isActive(d); });
}
bool displayIsAsleep(DisplayID id) {
  return withDisplay(id, false, [](auto&, const SimDisplay& d) { return d.asleep; });
}
bool displayIsBuiltin(DisplayID id) {
  return withDisplay(id, false, [](auto&, const SimDisplay& d) {
    return d.description.kind == machine::DisplayKind::builtIn;
  });
}
bool displayIsMain(DisplayID id) {
  return withDisplay(id, false, [](const WindowServer& s, const SimDisplay& d) { return s.mainID == d.id; });
}

std::uint32_t displayVendorNumber(DisplayID id) {
  // An unknown display answers 0xFFFFFFFF for vendor and model but 0 for serial and unit.
  return withDisplay(id, 0xFFFFFFFFu, [](auto&, const SimDisplay& d) { return d.description.vendor; });
}
std::uint32_t displayModelNumber(DisplayID id) {
  return withDisplay(id, 0xFFFFFFFFu, [](auto&, const SimDisplay& d) { return d.description.model; });
}
std::uint32_t displaySerialNumber(DisplayID id) {
  return withDisplay(id, 0u, [](auto&, const SimDisplay& d) { return d.description.serial; });
}
std::uint32_t displayUnitNumber(DisplayID id) {
  // A display without a unit number also answers 0, the same as an unknown display.
  return withDisplay(id, 0u, [](auto&, const SimDisplay& d) { return d.description.unit.value_or(0); });
}

std::optional<std::string> displayUUID(DisplayID id) {
  return withDisplay(id, std::optional<std::string>(), [](const WindowServer& s, const SimDisplay& d) {
    // A virtual display's UUID is withheld while `virtualFaults.noUUID` is set. Other displays
    // answer whatever their description holds, which may be none.
    return d.virtualDevice && s.virtualFaults.noUUID ? std::nullopt : d.description.uuid;
  });
}

Rect displayBounds(DisplayID id) {
  return withDisplay(id, Rect{}, [](const WindowServer& s, const SimDisplay& d) { return s.bounds(d); });
}

double displayRotation(DisplayID id) {
  return withDisplay(id, 0.0, [](auto&, const SimDisplay& d) {
    // A reported rotation, when present, takes precedence over the stored one, so this can differ
    // from the angle `setDisplayRotation` set.
    return d.reportedRotation.value_or(static_cast<double>(d.rotation));
  });
}

DisplayID displayMirrorsDisplay(DisplayID id) {
  return withDisplay(id, kNoDisplay, [](auto&, const SimDisplay& d) { return d.mirrorOf.value_or(kNoDisplay); });
}

namespace {

bool inSet(const WindowServer& s, const SimDisplay& d, bool hardwareOnly) {
  // A mirroring display is in a set because it is a mirror. When `hardwareOnly` is set, it must be
  // a hardware mirror.
  if (d.mirrorOf) return !hardwareOnly || d.hardwareMirror;
  // A source display is in a set when any display mirrors it. When `hardwareOnly` is set, only a
  // hardware mirror of it counts.
  for (auto& t : s.displays)
    if (t.mirrorOf == d.id && (!hardwareOnly || t.hardwareMirror)) return true;
  return false;
}

}  // namespace

bool displayIsInMirrorSet(DisplayID id) {
  return withDisplay(id, false, [](const WindowServer& s, const SimDisplay& d) { return inSet(s, d, false); });
}
bool displayIsInHardwareMirrorSet(DisplayID id) {
  return withDisplay(id, false, [](const WindowServer& s, const SimDisplay& d) { return inSet(s, d, true); });
}
DisplayID displayPrimaryDisplay(DisplayID id) {
  return withDisplay(id, id, [](auto&, const SimDisplay& d) {
    // Only a hardware mirror answers its source. A software mirror or an unmirrored display
    // answers itself, and an unknown ID comes back unchanged.
    return d.mirrorOf && d.hardwareMirror ? *d.mirrorOf : d.id;
  });
}

}  // namespace platform
