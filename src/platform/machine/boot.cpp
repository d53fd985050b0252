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
// Refused, naming both, when two name the same.
Result<void> giveUnitNumbers(MachineDescription& m) {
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
      if (!fresh)
        return failure((m.sourcePath.empty() ? "machine" : m.sourcePath) + ": " + where + ": unit number " +
                       std::to_string(*d.unit) + " is already used by " + other->second);
    }
  std::uint32_t next = 0;
  for (DisplayDescription* d : unnamed) {
    while (named.count(next)) ++next;
    d->unit = next;
    named.emplace(next, d->name);
  }
  return {};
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

Result<void> bootMachine(const MachineDescription& description) {
  booted() = description;
  if (auto given = giveUnitNumbers(booted()); !given) return given;
  readMachineState();
  setMachineModel(description.model);
  setOperatingSystemVersion(description.osMajor, description.osMinor, description.osPatch);
  setCSRConfig(description.csrConfig);
  // The displays as their override files show them; the machine keeps its description.
  const MachineDescription shown = withDisplayOverrides(booted());
  for (auto boot : {bootGraphics, bootRegistry, bootSystemServices})
    if (auto booted = boot(shown); !booted) return booted;
  // What the machine kept from its last run goes on top of its description.
  restoreMachineState();
  centrePointerOnMainScreen();
  return {};
}

Result<void> plugDisplay(const std::string& spareName) {
  for (const auto& spare : booted().spares)
    if (spare.name == spareName) return plugDisplayAgain(spare);
  return failure("no spare display named " + spareName);
}

Result<void> plugDisplayAgain(const DisplayDescription& display) {
  // The registry learns of the monitor first, so that by the time the window
  // server's callbacks run its services and buses are there, and the monitor
  // holds the values it kept while it was away. Both see the display as its
  // override file, read as it connects, shows it.
  DisplayDescription shown = withDisplayOverride(display);
  // A display of the machine plugged back in has its own unit number again;
  // any other gets the lowest free (from the window server).
  if (!shown.unit) shown.unit = describedUnit(display);
  if (auto unit = unitForPlug(shown); !unit) return unit;
  if (auto registered = plugRegistry(shown); !registered) return registered;
  monitorPluggedIn(shown.displayID);
  auto plugged = plugGraphics(shown);
  if (!plugged) {
    // Refused by the window server: the registry lets it go again.
    monitorUnplugging(shown.displayID);
    unplugRegistry(shown.displayID);
  }
  return plugged;
}

Result<void> unplugDisplay(std::uint32_t displayID) {
  if (auto unplugged = unplugGraphics(displayID); !unplugged) return unplugged;
  monitorUnplugging(displayID);
  unplugRegistry(displayID);
  return {};
}

}  // namespace platform::sim
