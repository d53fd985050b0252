// Boots the simulated Mac from a description: one call per facility, in an order
// where each finds what it builds on (the window server first, then the
// registry and the monitors behind its buses, then the small services), and
// then what the machine kept in its home from its last run on top.
// Each step is called directly: a machine whose window server cannot boot
// fails to boot.
#include "platform/sim/machine.h"

#include "platform/graphics/screens.h"
#include "platform/machine/display_overrides.h"
#include "platform/machine/facility_boot.h"
#include "platform/machine/machine_state.h"
#include "platform/sim/system.h"

namespace platform::sim {

using machine::DisplayDescription;
using machine::MachineDescription;

namespace {

MachineDescription& booted() {
  static MachineDescription d;
  return d;
}

// A Mac's pointer is always on a screen: it starts at the centre of the main one.
void centrePointerOnMainScreen() {
  auto main = mainScreen();
  if (!main) return;
  const Rect& f = main->frame;
  setMouseLocation({f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2});
}

}  // namespace

const MachineDescription& bootedMachine() { return booted(); }

bool bootMachine(const MachineDescription& description, std::string& error) {
  booted() = description;
  readMachineState();
  setMachineModel(description.model);
  setOperatingSystemVersion(description.osMajor, description.osMinor, description.osPatch);
  setCSRConfig(description.csrConfig);
  // The displays as their override files show them; the machine keeps its description.
  const MachineDescription shown = withDisplayOverrides(description);
  if (!bootGraphics(shown, error) || !bootRegistry(shown, error) || !bootSystemServices(shown, error))
    return false;
  // What the machine kept from its last run goes on top of its description.
  restoreMachineState();
  centrePointerOnMainScreen();
  return true;
}

bool plugDisplay(const std::string& spareName, std::string& error) {
  for (const auto& spare : booted().spares) {
    if (spare.name != spareName) continue;
    return plugDisplayAgain(spare, error);
  }
  error = "no spare display named " + spareName;
  return false;
}

bool plugDisplayAgain(const DisplayDescription& display, std::string& error) {
  // The registry learns of the monitor first, so that by the time the window
  // server's callbacks run its services and buses are there, and the monitor
  // holds the values it kept while it was away. Both see the display as its
  // override file, read as it connects, shows it.
  const DisplayDescription shown = withDisplayOverride(display);
  if (!plugRegistry(shown, error)) return false;
  monitorPluggedIn(shown.displayID);
  return plugGraphics(shown, error);
}

bool unplugDisplay(std::uint32_t displayID, std::string& error) {
  if (!unplugGraphics(displayID, error)) return false;
  monitorUnplugging(displayID);
  unplugRegistry(displayID);
  return true;
}

}  // namespace platform::sim
