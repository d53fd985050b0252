// The window server's part of booting the simulated Mac and of hot plug.
#include "platform/graphics/detail/window_server.h"
#include "platform/core/dispatch.h"
#include "platform/machine/facility_boot.h"

namespace platform::sim {

using graphics_detail::WindowServer;

bool bootGraphics(const machine::MachineDescription& description, std::string& error) {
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
    if (!s.attach(description.displays[i], where, error)) return false;
  }
  for (std::size_t i = 0; i < description.displays.size(); ++i) {
    const std::string where = description.sourcePath + ": displays[" + std::to_string(i) + "] (" +
                              description.displays[i].name + ")";
    if (!s.attachMirror(description.displays[i].displayID, where, error)) return false;
  }
  s.normaliseMain();
  return true;
}

bool plugGraphics(const machine::DisplayDescription& display, std::string& error) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  auto before = s.snapshot();
  const std::string where = "spare " + display.name;
  if (!s.attach(display, where, error)) return false;
  if (!s.attachMirror(display.displayID, where, error)) {
    std::erase_if(s.displays, [&](auto& d) { return d.id == display.displayID; });
    s.reindex();
    return false;
  }
  // Plugged in again, a display comes back where it was (or where it stood
  // the last time the same displays were attached); the others make way.
  s.displaySetChanged({display.displayID});
  s.announce(s.changesSince(std::move(before)), true);
  return true;
}

bool unitForPlug(machine::DisplayDescription& display, std::string& error) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  std::string why;
  if (s.giveUnit(display, why)) return true;
  error = "spare " + display.name + ": " + why;
  return false;
}

bool unplugGraphics(std::uint32_t displayID, std::string& error) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  auto* d = s.find(displayID);
  if (!d) {
    error = "no display with the ID " + std::to_string(displayID) + " is attached";
    return false;
  }
  auto before = s.snapshot();
  // Unplugging a virtual display ends it, as the system's own ending does;
  // the displays left of the machine's own are another set.
  const bool virtualDevice = d->virtualDevice;
  if (virtualDevice) s.endVirtualDisplay(displayID);
  s.detach(displayID);
  if (!virtualDevice) s.displaySetChanged({});
  s.announce(s.changesSince(std::move(before)), true);
  return true;
}

}  // namespace platform::sim
