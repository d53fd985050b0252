// The window server's part of booting the simulated Mac and of hot plug.
#include "platform/graphics/detail/window_server.h"
#include "platform/core/dispatch.h"
#include "platform/machine/facility_boot.h"

namespace platform::sim {

using graphics_detail::WindowServer;

Result<void> bootGraphics(const machine::MachineDescription& description) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.reset();
  s.nightShift = description.nightShift;
  s.committedStrength = description.nightShift.strength;
  s.trueTone = description.trueTone;
  for (const auto* list : {&description.displays, &description.spares})
    for (const auto& d : *list)
      if (d.unit) s.undescribedUnits = std::max(s.undescribedUnits, *d.unit + 1);
  for (std::size_t i = 0; i < description.displays.size(); ++i) {
    const std::string where = description.sourcePath + ": displays[" + std::to_string(i) + "] (" +
                              description.displays[i].name + ")";
    if (auto attached = s.attach(description.displays[i], where); !attached) return attached;
  }
  for (std::size_t i = 0; i < description.displays.size(); ++i) {
    const std::string where = description.sourcePath + ": displays[" + std::to_string(i) + "] (" +
                              description.displays[i].name + ")";
    if (auto mirrored = s.attachMirror(description.displays[i].displayID, where); !mirrored) return mirrored;
  }
  s.normaliseMain();
  return {};
}

Result<void> plugGraphics(const machine::DisplayDescription& display) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  auto before = s.snapshot();
  const std::string where = "spare " + display.name;
  if (auto attached = s.attach(display, where); !attached) return attached;
  if (auto mirrored = s.attachMirror(display.displayID, where); !mirrored) {
    std::erase_if(s.displays, [&](auto& d) { return d.id == display.displayID; });
    s.reindex();
    return mirrored;
  }
  // Plugged in again, a display comes back where it was (or where it stood
  // the last time the same displays were attached); the others make way.
  s.displaySetChanged({display.displayID});
  s.announce(s.changesSince(std::move(before)), true);
  return {};
}

Result<void> unitForPlug(machine::DisplayDescription& display) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (auto given = s.giveUnit(display); !given) return failure("spare " + display.name + ": " + given.error());
  return {};
}

Result<void> unplugGraphics(std::uint32_t displayID) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  auto* d = s.find(displayID);
  if (!d) return failure("no display with the ID " + std::to_string(displayID) + " is attached");
  auto before = s.snapshot();
  // Unplugging a virtual display ends it, as the system's own ending does;
  // the displays left of the machine's own are another set.
  const bool virtualDevice = d->virtualDevice;
  if (virtualDevice) s.endVirtualDisplay(displayID);
  s.detach(displayID);
  if (!virtualDevice) s.displaySetChanged({});
  s.announce(s.changesSince(std::move(before)), true);
  return {};
}

}  // namespace platform::sim
