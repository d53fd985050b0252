// The memories of the DDC/CI monitors a Mac keeps across its restarts, as the
// simulated Mac keeps them in machine-state.plist under "Monitors": one entry
// a monitor ever attached, kept while it is away. Internal to the machine boot.
//
// A monitor that attaches (at boot or plugged in later) takes back the entry
// of its identity last attached at the same display ID; failing that, the
// first entry of its identity no attached monitor holds, in the file's order;
// failing that, it gets a new entry. At boot every monitor that finds its own
// display ID goes first. So two monitors of one identity each get their own
// values back where they were attached, and the list grows only when more
// monitors of one identity are attached at once than ever before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/hardware/detail/ddc_monitor.h"
#include "platform/iokit/detail/registry_state.h"
#include "platform/machine/state_fields.h"

namespace platform::sim {

using MonitorValues = std::map<std::uint8_t, std::uint16_t>;

// One monitor's memory.
struct KeptMonitor {
  state_fields::Identity identity;
  std::optional<std::uint32_t> displayID;  // where it was last attached; empty in files of older runs
  // What it keeps as the machine last noted it: while it is away, the values
  // it is given back when it attaches; while it is attached, what the
  // monitor held then (the monitor holds its own).
  MonitorValues values;
  std::weak_ptr<hardware_detail::DdcMonitor>
      holder;                                  // the attached monitor it belongs to; empty while that one is away
  std::optional<std::size_t> place;            // its place in the file as read, for what is reported of it
  bool attachedThisRun = false;                // a monitor took it in this run
};

// A DDC/CI monitor attached now, and what it holds.
struct AttachedMonitor {
  std::shared_ptr<hardware_detail::DdcMonitor> monitor;
  state_fields::Identity identity;
  std::uint32_t displayID = 0;
  std::map<std::uint8_t, std::uint16_t> values;  // the values it keeps
  std::map<std::uint8_t, std::uint16_t> maxima;  // every code's maximum
};

// The memories `file` (the file as read) keeps in its "Monitors" list; an
// entry or a stored value that does not read, and a second entry for one
// monitor at one place, goes to `ignore` and is passed over.
std::vector<KeptMonitor> readKeptMonitors(const Dictionary& file, const state_fields::IgnorePart& ignore);

// Which of the DDC/CI monitors attached are asked for.
struct AskedMonitors {
  std::optional<std::uint32_t> at;  // the one at this display; none: any
  const std::set<const hardware_detail::DdcMonitor*>* among = nullptr;  // only these; none: any
  bool maxima = true;                                                     // each code's maximum too
};
// The DDC/CI monitors attached now that are `asked` for, in registry order.
// The registry's lock held: asking a monitor applies its reverts that fell
// due, which may call back into the machine state.
std::vector<AttachedMonitor> attachedMonitors(iokit_detail::RegistryState& r, const AskedMonitors& asked = {});

// Gives each attaching monitor its memory of `monitors`, chosen as above. What
// each is to take back: nothing for a monitor given a new memory; a value
// beyond the monitor's maximum is not its own (it goes to `ignore`), and it
// keeps the one it has.
std::vector<std::map<std::uint8_t, std::uint16_t>> giveMemories(std::vector<KeptMonitor>& monitors,
                                                                const std::vector<AttachedMonitor>& attaching,
                                                                const state_fields::IgnorePart& ignore);

// The memories as keyed entries of the machine state (core_detail::StoreFile),
// under keys that start with kMonitorKeys: one a value a memory keeps, by the
// monitor (its identity and where it was last attached) and the VCP code.
// Those of every memory, or of the memories of `only`'s identity.
inline constexpr char kMonitorKeys[] = "\x01monitor\x1F";
void putMonitorEntries(const std::vector<KeptMonitor>& monitors, Dictionary& keyed,
                       const state_fields::Identity* only = nullptr);
// The keyed entries of the memories (all, or those of `only`'s identity)
// that hold otherwise than `held` (the keyed entries the machine holds).
state_fields::EntryChanges memoryChanges(const Dictionary& held, const std::vector<KeptMonitor>& monitors,
                                         const state_fields::Identity* only = nullptr);
// The memories the monitors `attached` hold take what they hold now; each
// keyed entry that changed of them goes to `changed`.
void takeAttachedValues(std::vector<KeptMonitor>& monitors, const std::vector<AttachedMonitor>& attached,
                        state_fields::EntryChanges& changed);
// How a person knows what a keyed entry of the memories names ("the monitor
// at display 3 (vendor 0x…, model 0x…, serial 1), code 0x10"); none for a
// key of no memory.
std::optional<std::string> memoryEntryNamed(const std::string& key);
// The "Monitors" list of the file that keyed entries `keyed` make: each
// memory of `monitors` they hold, in that order, then the others they hold.
Value monitorsList(const Dictionary& keyed, const std::vector<KeptMonitor>& monitors);
// Takes the memories `keyed` holds (the keyed entries of the machine state
// after a file found was merged): a memory away keeps what they hold of it,
// one they no longer hold goes unless a monitor holds it, and one only they
// hold is added, away.
void takeMonitorEntries(std::vector<KeptMonitor>& monitors, const Dictionary& keyed);
// The monitors `going` are away from now on: their memories keep what they
// hold as they go (each keyed entry that changed of them goes to `changed`).
void keepWhileAway(std::vector<KeptMonitor>& monitors, const std::vector<AttachedMonitor>& going,
                   state_fields::EntryChanges& changed);

}  // namespace platform::sim
