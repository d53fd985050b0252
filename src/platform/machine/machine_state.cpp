// The simulated Mac's own state in its home folder (machine-state.plist), a
// property list of:
//   "Boots"     how many times the machine booted on this home,
//   "BootTime"  the last boot's time, seconds since 1970,
//   "Displays", "DisplaySets" the window server's permanent configuration of
//               the set of displays attached when it was saved, and of each
//               other set that was attached (kept_sets.h),
//   "Monitors"  each DDC/CI monitor's memory, one entry a monitor ever
//               attached, kept while it is away: its identity ("VendorID",
//               "ProductID", "SerialNumber"), "DisplayID" (where it was last
//               attached) and "Values" ({"0x10": 30, ...}) (kept_monitors.h),
//   "LoginItem", "LoginJobs" the registered login items (kept_login_items.h).
//
// The file is a store of the home (core_detail::StoreFile): its content is
// keyed entries, a set of displays keyed by its displays, a monitor's value
// by the monitor and its code, each other entry of the file (the boot count,
// the login items, what the machine does not know) by its own key. The
// window server, the monitors and the login items say when what they keep
// changes; the file is written behind, on a queue of its own, half a second
// after the first change (later ones join it), and at the end of a run. Only
// the parts that told of a change are asked what changed, each key noted at
// the time of the change it was told of: the sets the window server keeps
// against those last noted, the values of each monitor that told against its
// memory, the login items; a monitor plugged in or unplugged notes its own
// memory. A write that fails (no room) leaves what it held to the next, which
// the next change or the end of the run makes. A save writes over only the
// file the machine last read or wrote: finding another there, it merges it
// key by key with this run's changes. What a boot set up of its own accord
// (the set attached, a monitor's memory where the file kept none) is a first
// value.
//
// What the file holds that does not read (a value of the wrong type or out of
// range, a display the machine does not have, a second entry for one monitor)
// is logged, listed for `info` and passed over; the rest still counts. An
// entry that holds what the reader left out (nested too deep, a UID) is
// written back as the file holds it, never in part, until the machine
// writes that key.
#include "platform/machine/machine_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/detail/held_folder.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/dispatch.h"
#include "platform/core/log_sink.h"
#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/detail/store_file.h"
#include "platform/graphics/detail/window_server.h"
#include "platform/hardware/detail/ddc_monitor.h"
#include "platform/iokit/detail/registry_state.h"
#include "platform/machine/facility_boot.h"
#include "platform/machine/kept_login_items.h"
#include "platform/machine/kept_monitors.h"
#include "platform/machine/kept_sets.h"
#include "platform/machine/state_fields.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "platform/sim/system.h"

namespace platform::sim {
namespace {

using graphics_detail::WindowServer;
using state_fields::EntryChanges;
using state_fields::notWithin;
using state_fields::shown;
using state_fields::wholeNumber;

constexpr double kSaveDelaySeconds = 0.5;

struct Saver {
  // Guards the fields below; never held while the window server's or the
  // registry's lock is taken, nor while a monitor is asked what it holds,
  // since their changes call in with theirs held.
  std::mutex mutex;
  // One queue writes the file, so that two saves never cross.
  Queue writer = makeSerialQueue("com.apple.machine-state.save");
  std::uint64_t generation = 0;  // bumped by every fresh machine: earlier saves are dropped
  bool restore = false;          // the next boot takes back what the file holds
  bool saveQueued = false;
  // When each part (displays, monitors, login items) last told of a change
  // not noted yet: the time of that change.
  std::array<std::optional<double>, 3> toldAt;
  KeptSetsRead keptSets;                   // the sets of displays as read at boot
  NotedSets notedSets;                     // the window server's sets as last noted
  std::vector<KeptMonitor> monitors;       // every monitor's memory, attached or away
  // The monitors that told of a change of their memories since the machine
  // last noted them, and those that had a value still to revert then (null:
  // any monitor).
  std::set<const hardware_detail::DdcMonitor*> toldMonitors;
  KeptLoginItems loginItems;               // as read at boot
  RestoredMachineState restored;
  // The boot counted itself on no file: the one it read did not read and was
  // set aside. The first file taken later (that one once it reads, or
  // another) gives the count this boot is counted on top of.
  bool bootCountedOnNothing = false;
  // The file: what it holds as last read or written, keyed; this run's
  // changes since; and its standing.
  core_detail::StoreFile file;
  // The run's own value of each keyed entry it keeps: the sets of displays,
  // the monitors' memories and the login items as last noted, the boot count.
  Dictionary held;
};

Saver& saver() {
  static Saver* s = [] {
    auto* created = new Saver;  // never destroyed: a save may still be queued while the process ends
    core_detail::registerResetHook("machine state", [created] {
      std::lock_guard lock(created->mutex);
      ++created->generation;
      created->saveQueued = false;
      created->toldAt = {};
      created->keptSets = {};
      created->notedSets.clear();
      created->monitors.clear();
      created->toldMonitors.clear();
      created->loginItems = {};
      created->restored = {};
      created->bootCountedOnNothing = false;
      created->file.reset();
      created->held.clear();
    });
    return created;
  }();
  return *s;
}

// The file, named under the home as the run holds it, as the folders on its way are.
std::string filePath() { return (core_detail::heldHomePath() / kMachineStateFile).string(); }

// Logs and lists for `info` a part of the file that is passed over (its lock held).
void ignore(Saver& s, const std::string& what, const std::string& why) {
  logInfo("Machine state file " + filePath() + ": " + what + " was ignored: " + why);
  s.restored.ignored.push_back(what + ": " + why);
}

// The same, as the readers of the file's parts are told of it.
state_fields::IgnorePart ignoring(Saver& s) {
  return [&s](const std::string& what, const std::string& why) { ignore(s, what, why); };
}

constexpr std::int64_t kMaxBoots = 1ll << 40;

using StateFile = core_detail::plistio::FoundFile;

// The parts of the machine that tell of their changes.
constexpr std::size_t partIndex(MachineStatePart part) { return static_cast<std::size_t>(part); }

constexpr char kLoginItemKey[] = "LoginItem";
constexpr char kLoginJobsKey[] = "LoginJobs";

// Which part of the machine a keyed entry belongs to; none for an entry the
// machine only keeps (the boot count, what it does not know).
std::optional<MachineStatePart> partOf(const std::string& key) {
  if (key.starts_with(kSetKeys) || key == kAttachedSetKey) return MachineStatePart::displays;
  if (key.starts_with(kMonitorKeys)) return MachineStatePart::monitors;
  if (key == kLoginItemKey || key == kLoginJobsKey) return MachineStatePart::loginItems;
  return std::nullopt;
}

// The keyed entries of a file (the file as read, its sets and memories
// parsed as `sets` and `monitors`).
Dictionary keyedOf(const Dictionary& file, const KeptSetsRead& sets, const std::vector<KeptMonitor>& monitors) {
  Dictionary keyed;
  for (const auto& [key, value] : file)
    if (key != "Displays" && key != "DisplaySets" && key != "Monitors") keyed.emplace(key, value);
  putSetEntries(sets, file.contains("Displays"), keyed);
  putMonitorEntries(monitors, keyed);
  return keyed;
}

// The file keyed entries make: the set attached as "Displays", the others
// in `setOrder` (the window server's, as last noted), then any other; the
// monitors' memories in the order of `monitors`; every other entry as it is.
Dictionary fileOf(Dictionary keyed, const std::vector<std::string>& setOrder,
                  const std::vector<KeptMonitor>& monitors) {
  Dictionary file;
  moveSetsToFile(keyed, setOrder, file);
  Value list = monitorsList(keyed, monitors);
  for (auto& [key, value] : keyed)
    if (!key.starts_with(kMonitorKeys)) file.emplace(key, std::move(value));
  if (!list.asArray()->empty()) file["Monitors"] = std::move(list);
  return file;
}

// Reads the entries of `file` (the file as read, values read in part included).
void readEntries(Saver& s, const Dictionary& file) {
  if (auto boots = file.find("Boots"); boots != file.end())
    if (auto problem = notWithin(boots->second, 0, kMaxBoots); !problem.empty()) ignore(s, "Boots", problem);
  if (auto at = file.find("BootTime"); at != file.end()) {
    const auto seconds = at->second.isBool() ? std::nullopt : at->second.numberAsDouble();
    if (!seconds || !std::isfinite(*seconds)) ignore(s, "BootTime", shown(at->second) + " is not a time");
  }
  s.keptSets = readKeptSets(file, ignoring(s));
  s.monitors = readKeptMonitors(file, ignoring(s));
  s.loginItems = loginItemsIn(file, ignoring(s));
}

// A keyed entry as a person knows it: a set of displays by its displays, a
// monitor's value by the monitor and its code, any other by its key.
std::string entryNamed(const std::string& key) {
  if (auto named = setEntryNamed(key)) return *named;
  if (auto named = memoryEntryNamed(key)) return *named;
  return core_detail::plistio::quoteForLog(key);
}

// The machine's file: how it is reached, read and named.
core_detail::StoreSite stateSite() {
  using core_detail::StoreRead;
  core_detail::plistio::ReadLimits limits;
  limits.notHeld = "which the machine state does not hold";
  return {.reach = [](FinalLink last, core_detail::MakeFolders make) {
            return core_detail::reachInHome(kMachineStateFile, last, make);
          },
          .limits = limits,
          .words = {.noun = "Machine state file",
                    .path = filePath(),
                    .reader = "the machine",
                    .keptNoun = filePath(),
                    .asideFolder = core_detail::heldHomePath(),
                    .keptTail =
                        [](StoreRead when) {
                          return when == StoreRead::load
                                     ? " and the machine boots from its description without keeping its state"
                                     : " and the machine keeps its state in memory without saving it";
                        },
                    .asideTail =
                        [](StoreRead when) {
                          return when == StoreRead::load ? " and the machine boots from its description"
                                                         : " and the machine saves all it keeps without it";
                        },
                    .keyNamed = entryNamed}};
}

// Notes what a file read holds that the reader left out (its lock held): a
// value left out (nested too deep, too large) is passed over on its own,
// like any other that does not read; the entry of the file that holds it is
// written back as the file holds it, never in part, until the machine
// writes its key.
void noteUnread(Saver& s, const StateFile& found) {
  for (const core_detail::plistio::LeftOut& entry : found.leftOut) ignore(s, entry.where, entry.why);
  for (const core_detail::plistio::KeptEntry& entry : found.kept)
    if (!entry.readWhole)
      logInfo("Machine state file " + filePath() + ": the value of " + core_detail::plistio::keptName(entry) +
              " is kept on disk as the file holds it, " + (entry.partlyRead ? "read in part" : "not read") +
              ", until the machine writes that key");
}

std::int64_t bootsIn(const Dictionary& file) {
  auto it = file.find("Boots");
  if (it == file.end() || !notWithin(it->second, 0, kMaxBoots).empty()) return 0;
  return *wholeNumber(it->second);
}

// This boot's time: the clock's, or on the virtual clock (which starts at the
// same moment every run) the first boot's plus one second a boot; never at or
// before the last boot this home saw.
BootTime bootTimeAfter(const Dictionary& file) {
  double seconds = isVirtualClock() ? static_cast<double>(kFirstBootTime.seconds + bootsIn(file)) +
                                          static_cast<double>(kFirstBootTime.microseconds) / 1e6
                                    : secondsSince1970();
  if (auto last = file.find("BootTime"); last != file.end() && !last->second.isBool())
    if (auto at = last->second.numberAsDouble(); at && std::isfinite(*at) && seconds < *at + 1) seconds = *at + 1;
  const double whole = std::floor(seconds);
  return BootTime{static_cast<long>(whole), static_cast<long>(std::lround((seconds - whole) * 1e6)) % 1000000};
}

// Notes, as `kind`, each entry of `changed` (of `part`) that the machine
// holds otherwise (the saver's lock held): at the time the part told of it,
// or now.
void noteEntries(Saver& s, EntryChanges changed, core_detail::Stored kind, MachineStatePart part) {
  core_detail::KeyChanges noted;
  std::optional<double> at;
  for (auto& [key, value] : changed) {
    const auto was = s.held.find(key);
    if (value ? was != s.held.end() && was->second == *value : was == s.held.end()) continue;
    if (value)
      s.held.insert_or_assign(key, std::move(*value));
    else
      s.held.erase(was);
    if (!at) at = s.toldAt[partIndex(part)].value_or(core_detail::changeTime());
    noted.emplace(key, core_detail::KeyChange{*at, kind});
  }
  s.file.note(noted);
}

// Notes what changed of the sets the window server keeps since the machine
// last noted them (the window server's lock and the saver's held).
void noteSets(Saver& s, const WindowServer& server, core_detail::Stored kind) {
  noteEntries(s, s.notedSets.note(server.kept, server.attachedKept() != nullptr, s.held), kind,
              MachineStatePart::displays);
  s.toldAt[partIndex(MachineStatePart::displays)].reset();
}

// Which parts a note takes: those that told of a change since the machine
// last noted them, or all of them (at boot).
enum class Parts { told, all };

// Notes what changed of the memories of the monitors that told of a change
// (or of all when `parts` are): each takes what its monitor holds now. The
// registry's lock held (a monitor tells of its changes with it held), the
// saver's not (asking a monitor may call back into the machine).
void noteMonitors(Saver& s, iokit_detail::RegistryState& r, core_detail::Stored kind, Parts parts) {
  std::set<const hardware_detail::DdcMonitor*> told;
  {
    std::lock_guard lock(s.mutex);
    if (parts == Parts::told && s.toldMonitors.empty()) return;
    told = std::exchange(s.toldMonitors, {});
  }
  const bool all = parts == Parts::all || told.contains(nullptr);
  const auto attached = attachedMonitors(r, {.at = std::nullopt, .among = all ? nullptr : &told, .maxima = false});
  std::set<const hardware_detail::DdcMonitor*> reverting;
  for (const AttachedMonitor& a : attached)
    if (a.monitor->revertsPending()) reverting.insert(a.monitor.get());
  std::lock_guard lock(s.mutex);
  EntryChanges changed;
  takeAttachedValues(s.monitors, attached, changed);
  // At boot the memories attached took names of their own, beside the file's.
  if (parts == Parts::all) changed = memoryChanges(s.held, s.monitors);
  noteEntries(s, std::move(changed), kind, MachineStatePart::monitors);
  s.toldAt[partIndex(MachineStatePart::monitors)].reset();
  // A value still to revert changes the memory when the monitor is next asked.
  s.toldMonitors.merge(reverting);
}

// Notes what the login items hold (the saver's lock not held): a job list the
// service cannot read is what the machine last noted.
void noteLoginItems(Saver& s, std::uint64_t generation, core_detail::Stored kind) {
  const auto login = system_detail::login_items::kept();
  EntryChanges changed;
  putLoginItems(login, [&changed](const std::string& key, std::optional<Value> value) {
    changed.insert_or_assign(key, std::move(value));
  });
  std::lock_guard lock(s.mutex);
  if (generation != s.generation) return;
  noteEntries(s, std::move(changed), kind, MachineStatePart::loginItems);
  s.toldAt[partIndex(MachineStatePart::loginItems)].reset();
}

// Notes, as `kind`, what changed of the machine's parts (`parts`) since it
// last noted them, each under its own lock, then the saver's.
void noteParts(Saver& s, std::uint64_t generation, core_detail::Stored kind, Parts parts) {
  {
    auto& server = WindowServer::shared();
    std::lock_guard serverLock(server.mutex);
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return;
    if (parts == Parts::all || s.toldAt[partIndex(MachineStatePart::displays)]) noteSets(s, server, kind);
  }
  {
    auto& r = iokit_detail::state();
    std::lock_guard lock(r.mutex);
    {
      std::lock_guard saverLock(s.mutex);
      if (generation != s.generation) return;
    }
    noteMonitors(s, r, kind, parts);
  }
  noteLoginItems(s, generation, kind);
}

// The run's own value of a keyed entry it changed (the saver's lock held).
std::function<const Value*(const std::string&)> heldValue(const Saver& s) {
  return [&s](const std::string& key) -> const Value* {
    const auto it = s.held.find(key);
    return it == s.held.end() ? nullptr : &it->second;
  };
}

// The part of the machine an entry of the file (a key of its root) holds;
// none for one the machine only keeps.
std::optional<MachineStatePart> partOfFileKey(const std::string& key) {
  if (key == "Displays" || key == "DisplaySets") return MachineStatePart::displays;
  if (key == "Monitors") return MachineStatePart::monitors;
  return partOf(key);
}

// The monitors attached now (all, or the one at `only`) take back their
// memories. The registry's lock held. Those monitors, holding what they took
// back; `restored` gets the IDs of the displays whose monitors took a value.
std::vector<AttachedMonitor> attachMemories(Saver& s, iokit_detail::RegistryState& r, std::optional<std::uint32_t> only,
                                            std::vector<std::uint32_t>* restored = nullptr) {
  auto attaching = attachedMonitors(r, {.at = only});
  std::vector<std::map<std::uint8_t, std::uint16_t>> given;
  {
    std::lock_guard lock(s.mutex);
    given = giveMemories(s.monitors, attaching, ignoring(s));
  }
  const double now = secondsSinceReferenceDate();
  for (std::size_t i = 0; i < attaching.size(); ++i) {
    if (attaching[i].monitor->restoreStoredValues(given[i]) > 0 && restored)
      restored->push_back(attaching[i].displayID);
    attaching[i].values = attaching[i].monitor->storedValues(now);
  }
  return attaching;
}

void save(std::uint64_t generation);
void look(std::uint64_t generation);

// Queues a save unless one is queued (the saver's lock held).
void queueSave(Saver& s) {
  if (s.saveQueued || s.file.isKept()) return;
  s.saveQueued = true;
  s.writer.asyncAfter(kSaveDelaySeconds, [generation = s.generation] { save(generation); });
}

void changed(MachineStatePart part) {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  s.toldAt[partIndex(part)] = core_detail::changeTime();
  if (s.file.isKept()) return;
  // The file is looked at soon after the change: what another program put
  // there before it is merged before that program may write again.
  if (const auto delay = s.file.lookDelay())
    s.writer.asyncAfter(*delay, [generation = s.generation] { look(generation); });
  queueSave(s);
}

// This run's own entries for a log line (its lock held).
std::string ownEntries(const Saver& s) {
  bool boots = false, login = false;
  std::size_t sets = 0;
  std::set<std::string> monitors;
  for (const auto& [key, change] : *s.file.changes()) {
    if (change.kind != core_detail::Stored::change) continue;
    if (key == "Boots") boots = true;
    if (key.starts_with(kSetKeys)) ++sets;
    if (key.starts_with(kMonitorKeys)) monitors.insert(key.substr(0, key.rfind('\x1F')));
    if (partOf(key) == MachineStatePart::loginItems) login = true;
  }
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "this run's own entries (" + std::string(boots ? "the boot count, " : "") +
         counted(sets, "set", "sets") + " of displays, " + counted(monitors.size(), "monitor", "monitors") +
         (login ? " and the login items)" : ")");
}

// The window server keeps the sets of displays `merged` holds (the keyed
// entries after a file found was merged): those it keeps in its own order,
// then those of the file found in the file's order (`foundOrder`); one it
// changed since the machine last noted it stays as it is and is noted; the
// set attached now stays first. The sets noted are what it keeps then.
void takeMergedSets(std::uint64_t generation, const Dictionary& merged, const std::vector<std::string>& foundOrder) {
  auto& server = WindowServer::shared();
  std::lock_guard lock(server.mutex);
  auto& s = saver();
  std::lock_guard saverLock(s.mutex);
  if (generation != s.generation) return;
  std::vector<std::string> changedSince;
  auto sets = mergedSets(server.kept, server.attachedKept(), s.held, merged, foundOrder, changedSince);
  core_detail::KeyChanges noted;
  for (const std::string& key : changedSince)
    noted.emplace(key, core_detail::KeyChange{
                           s.toldAt[partIndex(MachineStatePart::displays)].value_or(core_detail::changeTime()),
                           core_detail::Stored::change});
  s.file.note(noted);
  server.kept = std::move(sets);
  // What the window server keeps now is what the machine noted of it.
  std::erase_if(s.held, [](const auto& entry) { return partOf(entry.first) == MachineStatePart::displays; });
  s.notedSets.clear();
  for (auto& [key, value] : s.notedSets.note(server.kept, server.attachedKept() != nullptr, s.held))
    if (value) s.held.insert_or_assign(key, std::move(*value));
}

// This boot is counted on top of the count a file found keeps (`foundBoots`),
// where the file's count stood over the run's (`merged`, the keyed entries
// after the merge: a file another program put there later), or where the
// boot counted itself on no file (one that was set aside, a slow write of
// which the boot could not wait for). The saver's lock held.
void countThisBoot(Saver& s, Dictionary& merged, std::optional<std::int64_t> foundBoots) {
  const auto held = s.held.find("Boots");
  if (held == s.held.end() || !foundBoots) return;
  const bool onNothing = std::exchange(s.bootCountedOnNothing, false);
  if (!onNothing && (s.file.changed("Boots") || s.file.wroteChange("Boots"))) return;
  const double at = core_detail::changeTime();
  held->second = Value(*foundBoots + 1);
  merged.insert_or_assign("Boots", held->second);
  s.file.note("Boots", {at, core_detail::Stored::change});
  if (const auto time = s.held.find("BootTime"); time != s.held.end()) {
    merged.insert_or_assign("BootTime", time->second);
    s.file.note("BootTime", {at, core_detail::Stored::change});
  }
}

// The machine's file as a store of the home (core_detail::KeyedStore): its
// content is keyed entries, a set of displays by its displays, which set is
// attached, a monitor's value by the monitor and its code, the login items,
// every other entry of the file by its own key. A part of the machine (the
// sets of displays, the monitors, the login items) is written once the run
// changed it, with what the boot or an attach set up of its own accord
// (first values); until then the file keeps that part as it holds it (an
// entry of it kept unread too), and those first values stay changes. Made
// for one load, save or look of the machine `generation`.
class MachineStore final : public core_detail::KeyedStore {
 public:
  enum class Step { load, saveOrLook };
  MachineStore(std::uint64_t generation, Step step) : generation_(generation), step_(step) {}

  std::unique_lock<std::mutex> lock() override { return std::unique_lock(saver().mutex); }
  core_detail::StoreFile& file() override { return saver().file; }
  bool stale() const override { return saver().generation != generation_; }
  // What changed since the machine last noted it is noted first, at the
  // time each part told of it.
  void noteChanges() override { noteParts(saver(), generation_, core_detail::Stored::change, Parts::told); }

  // A part that does not read is logged and noted (at a load, the machine
  // boots clean of it); the sets and memories are read from the file as
  // read, a value read in part included.
  Dictionary keyedOf(StateFile& found, core_detail::StoreRead when) override {
    auto& s = saver();
    noteUnread(s, found);
    const Dictionary asRead = found.asRead();
    if (when == core_detail::StoreRead::load) {
      readEntries(s, asRead);
      return sim::keyedOf(found.dictionary, s.keptSets, s.monitors);
    }
    if (asRead.contains("Boots")) foundBoots_ = bootsIn(asRead);
    const auto sets = readKeptSets(asRead, ignoring(s));
    const auto monitors = readKeptMonitors(asRead, ignoring(s));
    for (const KeptSet& set : sets.sets)
      if (!set.empty()) foundOrder_.push_back(setKey(set));
    return sim::keyedOf(found.dictionary, sets, monitors);
  }
  const Value* current(const std::string& key) override { return heldValue(saver())(key); }
  // At a load, what the file holds; after a merge, a monitor's memory away
  // keeps what was merged of it (one attached holds its own), this boot is
  // counted, and the window server keeps the sets merged (tookMerge).
  void take(std::shared_ptr<const Dictionary> content) override {
    auto& s = saver();
    if (step_ == Step::load) {
      s.held = *content;
      return;
    }
    merged_ = *content;
    takeMonitorEntries(s.monitors, merged_);
    // The memories noted are what the machine holds of them now.
    Dictionary memories;
    putMonitorEntries(s.monitors, memories);
    std::erase_if(s.held, [](const auto& entry) { return entry.first.starts_with(kMonitorKeys); });
    s.held.merge(memories);
    countThisBoot(s, merged_, foundBoots_);
  }
  void tookMerge() override { takeMergedSets(generation_, merged_, foundOrder_); }
  // The set attached as "Displays", the others in the window server's
  // order as last noted, the memories in the machine's.
  Dictionary fileOf(Dictionary keyed) override {
    auto& s = saver();
    std::lock_guard lock(s.mutex);
    return sim::fileOf(std::move(keyed), s.notedSets.order(), s.monitors);
  }

  void writing() override {
    partWritten_ = {};
    for (const auto& [key, change] : *saver().file.changes())
      if (const auto part = partOf(key); part && change.kind == core_detail::Stored::change)
        partWritten_[partIndex(*part)] = true;
  }
  bool writesNow(const std::string& key) override {
    const auto part = partOf(key);
    return !part || partWritten_[partIndex(*part)];
  }
  bool writes(const std::string& fileKey) override {
    const auto part = partOfFileKey(fileKey);
    return part ? partWritten_[partIndex(*part)] : saver().file.changed(fileKey);
  }
  std::string changesNamed() override { return ownEntries(saver()); }

 private:
  std::uint64_t generation_;
  Step step_;
  std::optional<std::int64_t> foundBoots_;
  std::vector<std::string> foundOrder_;
  Dictionary merged_;
  std::array<bool, 3> partWritten_{};
};

// Takes what a read of the file found at boot (its lock held): a part that
// does not read is logged and noted, and the machine boots clean.
void readFile(Saver& s) {
  MachineStore store(s.generation, MachineStore::Step::load);
  const auto loaded = core_detail::StoreFile::load(stateSite(), store);
  s.restored.problem = loaded.why;
  s.bootCountedOnNothing = loaded.kind == StateFile::Kind::setAside;
}

// The writer's look at the file soon after a change (core_detail::StoreFile::look).
void look(std::uint64_t generation) {
  auto& s = saver();
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return;
    s.file.lookStarted();
    if (s.file.isKept()) return;
  }
  MachineStore store(generation, MachineStore::Step::saveOrLook);
  core_detail::StoreFile::look(stateSite(), store);
  // A file set aside that was taken is owed to the file at the name.
  std::lock_guard lock(s.mutex);
  if (generation == s.generation && s.file.owesWrite()) queueSave(s);
}

// Writes what changed since the last save, over only the file the machine
// last read or wrote; on the writer queue. A write that fails leaves what it
// held to the next, which the next change or the end of the run makes.
void save(std::uint64_t generation) {
  auto& s = saver();
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation || s.file.isKept()) return;
    s.saveQueued = false;
  }
  MachineStore store(generation, MachineStore::Step::saveOrLook);
  core_detail::StoreFile::save(stateSite(), core_detail::MakeFolders::yes, store);
}

// The login items the machine kept go back to the service, which from now on
// tells the machine of every change; what went back is noted for `info`.
void restoreLoginItems(Saver& s) {
  KeptLoginItems loginItems;
  {
    std::lock_guard lock(s.mutex);
    loginItems = s.loginItems;
    s.restored.loginItem = loginItems.status;
    s.restored.loginJobs.clear();
    for (const Value& job : loginItems.jobs.value_or(Array{}))
      if (const Dictionary* d = job.asDictionary())
        if (auto label = d->find("Label"); label != d->end() && label->second.asString())
          s.restored.loginJobs.push_back(*label->second.asString());
  }
  system_detail::login_items::restore(loginItems.status, std::move(loginItems.jobs));
  system_detail::login_items::onChanged([] { machineStateChanged(MachineStatePart::loginItems); });
}

}  // namespace

void machineStateChanged(MachineStatePart part) {
  if (part == MachineStatePart::monitors) {
    auto& s = saver();
    std::lock_guard lock(s.mutex);
    s.toldMonitors.insert(nullptr);  // which is not told: all are read
  }
  changed(part);
}

void monitorMemoryChanged(const hardware_detail::DdcMonitor& monitor) {
  {
    auto& s = saver();
    std::lock_guard lock(s.mutex);
    s.toldMonitors.insert(&monitor);
  }
  changed(MachineStatePart::monitors);
}

void useKeptMachineState(NextBoot next) {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  s.restore = next == NextBoot::restart;
}

void readMachineState() {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  if (s.restore)
    readFile(s);
  else
    s.file.takeOver();  // a new machine writes its own over whatever is there
  setBootTime(bootTimeAfter(*s.file.onFile()));
}

void restoreMachineState() {
  auto& s = saver();
  KeptSetsRead read;
  {
    std::lock_guard lock(s.mutex);
    read = s.keptSets;
  }
  // Reported now and at a later hot plug, each under the saver's lock.
  const state_fields::IgnorePart report = [](const std::string& what, const std::string& why) {
    auto& s = saver();
    std::lock_guard lock(s.mutex);
    ignore(s, what, why);
  };
  std::vector<std::uint32_t> displays =
      restoreKeptSets(read, report, [] { changed(MachineStatePart::displays); });
  std::vector<std::uint32_t> monitors;
  {
    auto& r = iokit_detail::state();
    std::lock_guard lock(r.mutex);
    attachMemories(s, r, std::nullopt, &monitors);
  }
  restoreLoginItems(s);
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(s.mutex);
    s.restored.displays = std::move(displays);
    s.restored.monitors = std::move(monitors);
    if (s.file.isKept()) return;
    generation = s.generation;
  }
  // What the boot set up of its own accord gives way to a file found later.
  noteParts(s, generation, core_detail::Stored::first, Parts::all);
  {
    std::lock_guard lock(s.mutex);
    // The boot itself is kept at once: the next boot counts from it.
    const auto boot = kernelBootTime().value_or(kFirstBootTime);
    const double at = core_detail::changeTime();
    s.held["Boots"] = Value(bootsIn(*s.file.onFile()) + 1);
    s.held["BootTime"] =
        Value(static_cast<double>(boot.seconds) + static_cast<double>(boot.microseconds) / 1e6);
    s.file.note("Boots", {at, core_detail::Stored::change});
    s.file.note("BootTime", {at, core_detail::Stored::change});
  }
  saveMachineState();
}

void monitorPluggedIn(std::uint32_t displayID) {
  auto& s = saver();
  auto& r = iokit_detail::state();
  std::lock_guard registryLock(r.mutex);
  // What changed before is the run's; what the monitor attaching sets up (its
  // memory, which may take a new name), a first value.
  noteMonitors(s, r, core_detail::Stored::change, Parts::told);
  const auto attaching = attachMemories(s, r, displayID);
  std::lock_guard lock(s.mutex);
  EntryChanges taken;
  takeAttachedValues(s.monitors, attaching, taken);
  for (const AttachedMonitor& a : attaching)
    noteEntries(s, memoryChanges(s.held, s.monitors, &a.identity), core_detail::Stored::first,
                MachineStatePart::monitors);
}

void monitorUnplugging(std::uint32_t displayID) {
  auto& s = saver();
  auto& r = iokit_detail::state();
  std::lock_guard registryLock(r.mutex);
  noteMonitors(s, r, core_detail::Stored::change, Parts::told);
  const auto going = attachedMonitors(r, {.at = displayID, .among = nullptr, .maxima = false});
  std::lock_guard lock(s.mutex);
  EntryChanges changed;
  keepWhileAway(s.monitors, going, changed);
  noteEntries(s, std::move(changed), core_detail::Stored::change, MachineStatePart::monitors);
}

RestoredMachineState restoredMachineState() {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  return s.restored;
}

void saveMachineState() {
  auto& s = saver();
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(s.mutex);
    generation = s.generation;
  }
  s.writer.sync([generation] { save(generation); });
}

std::optional<std::string> whyMachineStateIsNotSaved() {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  const std::string& why = s.file.whyNotSaved();
  if (why.empty()) return std::nullopt;
  return why;
}

}  // namespace platform::sim
