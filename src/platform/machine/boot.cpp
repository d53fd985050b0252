// Boots the simulated Mac from a description: one call per facility, in an order
// where each finds what it builds on (the window server first, then the
// registry and the monitors behind its buses, then the small services), and
// then what the machine kept in its home from its last run on top.
// Each step is called directly: a machine whose window server cannot boot
// fails to boot.
#include "platform/sim/machine.h"

#include <map>

#include "platform/graphics/screens.h"
#include "platform/machine/display_overrides.h"
#include "platform/machine/facility_boot.h"
#include "platform/machine/machine_state.h"
#include "platform/sim/input.h"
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

// Each display of the machine, attached at boot or a spare, has a unit number
// of its own: the one it names, or else the lowest no other display has.
// False, naming both, when two name the same.
bool giveUnitNumbers(MachineDescription& m, std::string& error) {
  std::map<std::uint32_t, std::string> named;
  std::vector<DisplayDescription*> unnamed;
  for (auto [list, group] : {std::pair{&m.displays, "displays"}, std::pair{&m.spares, "spares"}})
    for (std::size_t i = 0; i < list->size(); ++i) {
      DisplayDescription& d = (*list)[i];
      const std::string where = std::string(group) + "[" + std::to_string(i) + "] (" + d.name + ")";
      if (!d.unit) {
        unnamed.push_back(&d);
        continue;
      }
      auto [other, fresh] = named.emplace(*d.unit, where);
      if (!fresh) {
        error = (m.sourcePath.empty() ? "machine" : m.sourcePath) + ": " + where + ": unit number " +
                std::to_string(*d.unit) + " is already used by " + other->second;
        return false;
      }
    }
  std::uint32_t next = 0;
  for (DisplayDescription* d : unnamed) {
    while (named.count(next)) ++next;
    d->unit = next;
    named.emplace(next, d->name);
  }
  return true;
}

// The unit number of the display of the booted machine with this name and ID.
std::optional<std::uint32_t> describedUnit(const DisplayDescription& display) {
  for (const auto* list : {&booted().displays, &booted().spares})
    for (const auto& d : *list)
      if (d.name == display.name && d.displayID == display.displayID) return d.unit;
  return std::nullopt;
}

}  // namespace

const MachineDescription& bootedMachine() { return booted(); }

bool bootMachine(const MachineDescription& description, std::string& error) {
  booted() = description;
  if (!giveUnitNumbers(booted(), error)) return false;
  readMachineState();
  setMachineModel(description.model);
  setOperatingSystemVersion(description.osMajor, description.osMinor, description.osPatch);
  setCSRConfig(description.csrConfig);
  // The displays as their override files show them; the machine keeps its description.
  const MachineDescription shown = withDisplayOverrides(booted());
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
  DisplayDescription shown = withDisplayOverride(display);
  // A display of the machine plugged back in has its own unit number again;
  // any other gets the lowest free (from the window server).
  if (!shown.unit) shown.unit = describedUnit(display);
  if (!unitForPlug(shown, error) || !plugRegistry(shown, error)) return false;
  monitorPluggedIn(shown.displayID);
  if (plugGraphics(shown, error)) return true;
  // Refused by the window server: the registry lets it go again.
  monitorUnplugging(shown.displayID);
  unplugRegistry(shown.displayID);
  return false;
}

bool unplugDisplay(std::uint32_t displayID, std::string& error) {
  if (!unplugGraphics(displayID, error)) return false;
  monitorUnplugging(displayID);
  unplugRegistry(displayID);
  return true;
}

}  // namespace platform::sim
