// The simulated Mac's own state in its home folder (machine-state.plist), a
// property list of:
//   "Boots"     how many times the machine booted on this home,
//   "BootTime"  the last boot's time, seconds since 1970,
//   "Displays"  the window server's permanent configuration of the set of
//               displays attached when it was saved: one dictionary a display,
//               found again by "VendorID", "ProductID" and "SerialNumber" (and
//               "Unit", its unit number, between displays of one identity),
//               with "OriginX", "OriginY", "Mode", "Rotation", "Main",
//               "Underscan" (the picture's scale, for a display that has
//               underscan), "HDR" (whether it is on, for a display that has
//               it; a file of an older run keeps none) and, when mirroring,
//               "MirrorOf" (the source's place in the list) and
//               "PlaceBeforeMirror" ([x, y]),
//   "DisplaySets" the configuration of each other set of displays that was
//               attached, the last attached first: a list of such lists,
//   "Monitors"  each DDC/CI monitor's memory, one entry a monitor ever
//               attached, kept while it is away: its identity, as above,
//               "DisplayID" (where it was last attached) and "Values"
//               ({"0x10": 30, ...}),
//   "LoginItem", "LoginJobs" the registered login items (kept_login_items.h).
// How a monitor that attaches finds its memory is told in kept_monitors.h.
//
// The file is a store of the home (core_detail::StoreFile): its content is
// keyed entries, a set of displays keyed by its displays, a monitor's value
// by the monitor and its code, each other entry of the file (the boot count,
// the login items, what the machine does not know) by its own key. The
// window server, the monitors and the login items say when what they keep
// changes; the file is written behind, on a queue of its own, half a second
// after the first change (later ones join it), and at the end of a run; what
// changed is told by what they hold against what the machine last noted of
// them, each key at the time of the change it was told of. A write that
// fails (no room) leaves what it held to the next, which the next change or
// the end of the run makes. A save writes over only the file the machine
// last read or wrote: finding another there, it merges it key by key with
// this run's changes. What a boot set up of its own accord (the set
// attached, a monitor's memory where the file kept none) is a first value.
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
#include "platform/machine/state_fields.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "platform/sim/system.h"

namespace platform::sim {
namespace {

using graphics_detail::KeptDisplay;
using graphics_detail::KeptSet;
using graphics_detail::kMaxKeptSets;
using graphics_detail::WindowServer;
using state_fields::field;
using state_fields::Identity;
using state_fields::identityText;
using state_fields::kMaxU32;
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
  // As read at boot: the set of "Displays" (each entry's place in the file's
  // list in `displayPlaces`), then each whole set of "DisplaySets" (its place
  // in `setPlaces`).
  std::vector<KeptSet> keptSets;
  std::vector<std::size_t> displayPlaces;
  std::vector<std::size_t> setPlaces;
  std::vector<KeptMonitor> monitors;       // every monitor's memory, attached or away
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
      created->keptSets.clear();
      created->displayPlaces.clear();
      created->setPlaces.clear();
      created->monitors.clear();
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

constexpr std::int64_t kMaxOrigin = 1 << 30;
constexpr std::int64_t kMaxBoots = 1ll << 40;

// One display's permanent configuration, or why its entry does not read; an
// optional field that does not read is ignored on its own. `where` names the
// entry in reports.
Result<KeptDisplay> displayFrom(const state_fields::IgnorePart& ignore, const Dictionary& d, const std::string& where) {
  const auto id = state_fields::identityOf(d);
  const auto x = field<std::int32_t>(d, "OriginX", -kMaxOrigin, kMaxOrigin);
  const auto y = field<std::int32_t>(d, "OriginY", -kMaxOrigin, kMaxOrigin);
  const auto mode = field<std::uint32_t>(d, "Mode", 0, kMaxU32);
  const auto rotation = field<int>(d, "Rotation", 0, 270);
  if (auto read = state_fields::allRead(id, x, y, mode, rotation); !read) return failure(read.error());
  if (*rotation % 90 != 0) return failure("Rotation " + std::to_string(*rotation) + " is not a quarter turn");
  auto main = d.find("Main");
  if (main == d.end()) return failure("it has no Main");
  if (!main->second.isBool()) return failure("Main " + shown(main->second) + " is not true or false");
  KeptDisplay k{id->vendor, id->model, id->serial, {}, *x, *y, *mode, *rotation, *main->second.asBool(), {}, {}, {},
                {}};
  if (auto it = d.find("Unit"); it != d.end()) {
    if (auto problem = notWithin(it->second, 0, kMaxU32); problem.empty())
      k.unit = static_cast<std::uint32_t>(*wholeNumber(it->second));
    else
      ignore(where + ".Unit", problem);
  }
  if (auto it = d.find("MirrorOf"); it != d.end()) {
    // A place in the file's list: the caller makes it a place among the entries that read.
    if (auto problem = notWithin(it->second, 0, kMaxU32); problem.empty())
      k.mirrorOf = static_cast<std::size_t>(*wholeNumber(it->second));
    else
      ignore(where + ".MirrorOf", problem);
  }
  if (auto place = d.find("PlaceBeforeMirror"); place != d.end()) {
    const Array* xy = place->second.asArray();
    std::string problem = xy && xy->size() == 2 ? notWithin((*xy)[0], -kMaxOrigin, kMaxOrigin) : "";
    if (problem.empty() && xy && xy->size() == 2) problem = notWithin((*xy)[1], -kMaxOrigin, kMaxOrigin);
    if (!xy || xy->size() != 2) problem = shown(place->second) + " is not a list of two numbers";
    if (problem.empty())
      k.placeBeforeMirror = std::make_pair(static_cast<std::int32_t>(*wholeNumber((*xy)[0])),
                                           static_cast<std::int32_t>(*wholeNumber((*xy)[1])));
    else
      ignore(where + ".PlaceBeforeMirror", problem);
  }
  if (auto it = d.find("Underscan"); it != d.end()) {
    const auto scale = it->second.isBool() ? std::nullopt : it->second.numberAsDouble();
    if (scale && std::isfinite(*scale) && *scale > 0 && *scale <= 1)
      k.underscan = static_cast<float>(*scale);
    else
      ignore(where + ".Underscan", shown(it->second) + " is not a picture scale above 0 and at most 1");
  }
  if (auto it = d.find("HDR"); it != d.end()) {
    if (it->second.isBool())
      k.hdr = *it->second.asBool();
    else
      ignore(where + ".HDR", shown(it->second) + " is not true or false");
  }
  return k;
}

Value displayEntry(const KeptDisplay& k) {
  Dictionary d = state_fields::identityEntry({k.vendor, k.model, k.serial});
  if (k.unit) d["Unit"] = Value(*k.unit);
  d["OriginX"] = Value(k.originX);
  d["OriginY"] = Value(k.originY);
  d["Mode"] = Value(k.modeNumber);
  d["Rotation"] = Value(k.rotation);
  d["Main"] = Value(k.main);
  if (k.underscan) d["Underscan"] = Value(*k.underscan);
  if (k.hdr) d["HDR"] = Value(*k.hdr);
  if (k.mirrorOf) d["MirrorOf"] = Value(*k.mirrorOf);
  if (k.placeBeforeMirror) d["PlaceBeforeMirror"] = Value(Array{Value(k.placeBeforeMirror->first), Value(k.placeBeforeMirror->second)});
  return Value(std::move(d));
}

Value setEntry(const KeptSet& set) {
  Array entries;
  for (const KeptDisplay& k : set) entries.push_back(displayEntry(k));
  return Value(std::move(entries));
}

// The entries of one set as `entriesOf` gives them, each mirror source
// (named by its place in the file's list) made its place among the entries
// kept; the place of each entry in the file's list goes to `places`.
template <class Entries>
KeptSet keptSetOf(const state_fields::IgnorePart& ignore, Entries entries, const std::string& key,
                  std::vector<std::size_t>& places) {
  KeptSet set;
  places.clear();
  for (auto& [display, place] : entries) {
    set.push_back(display);
    places.push_back(place);
  }
  for (std::size_t k = 0; k < set.size(); ++k) {
    auto& mirrorOf = set[k].mirrorOf;
    if (!mirrorOf) continue;
    auto source = std::find(places.begin(), places.end(), *mirrorOf);
    if (source == places.end()) {
      ignore(key + "[" + std::to_string(places[k]) + "].MirrorOf",
             std::to_string(*mirrorOf) + " is no display of the list that was kept");
      mirrorOf.reset();
    } else {
      mirrorOf = static_cast<std::size_t>(source - places.begin());
    }
  }
  return set;
}

// The sets of displays `file` keeps (the file as read): first the set of
// "Displays" (the place of each entry in the file's list to
// `displayPlaces`), then each whole set of "DisplaySets" (its place to
// `setPlaces`).
std::vector<KeptSet> setsIn(Saver& s, const Dictionary& file, std::vector<std::size_t>& displayPlaces,
                            std::vector<std::size_t>& setPlaces) {
  const state_fields::IgnorePart report = ignoring(s);
  auto display = [&](const Dictionary& d, const std::string& where) { return displayFrom(report, d, where); };
  // The set attached when the file was saved: an entry that does not read is
  // passed over alone, so that the others still find their places.
  std::vector<KeptSet> out(1);
  if (auto it = file.find("Displays"); it != file.end())
    out.front() = keptSetOf(report, state_fields::entriesOf(report, it->second, "Displays", display), "Displays",
                            displayPlaces);
  // The other sets are each taken whole or not at all: one that lacks a
  // display is another set.
  if (auto it = file.find("DisplaySets"); it != file.end()) {
    const Array* sets = it->second.asArray();
    if (!sets) ignore(s, "DisplaySets", shown(it->second) + " is not a list");
    for (std::size_t i = 0; sets && i < sets->size(); ++i) {
      const std::string key = "DisplaySets[" + std::to_string(i) + "]";
      std::vector<std::size_t> places;
      KeptSet set = keptSetOf(report, state_fields::entriesOf(report, (*sets)[i], key, display, true), key, places);
      if (set.empty()) continue;
      out.push_back(std::move(set));
      setPlaces.push_back(i);
    }
  }
  return out;
}

// The monitors' memories `file` keeps (the file as read).
std::vector<KeptMonitor> monitorsIn(Saver& s, const Dictionary& file) {
  std::vector<KeptMonitor> monitors;
  const auto monitorList = file.find("Monitors");
  readKeptMonitors(monitorList == file.end() ? Value(Array{}) : monitorList->second, monitors, ignoring(s));
  return monitors;
}

using StateFile = core_detail::plistio::FoundFile;

// The parts of the machine that tell of their changes.
constexpr std::size_t partIndex(MachineStatePart part) { return static_cast<std::size_t>(part); }

// The keyed entries of the sets of displays: one a set, by its displays, and
// which of them is the set attached ("Displays" in the file), by its key.
constexpr char kSetKeys[] = "\x01set\x1F";
constexpr char kAttachedSetKey[] = "\x01attached set";
constexpr char kLoginItemKey[] = "LoginItem";
constexpr char kLoginJobsKey[] = "LoginJobs";

// A set of displays by what finds it again: each display's identity and unit number.
std::string setKey(const KeptSet& set) {
  std::vector<std::string> displays;
  for (const KeptDisplay& k : set)
    displays.push_back(identityText({k.vendor, k.model, k.serial}) + " unit " +
                       (k.unit ? std::to_string(*k.unit) : std::string("none")));
  std::sort(displays.begin(), displays.end());
  std::string key = kSetKeys;
  for (const std::string& display : displays) key += display + "; ";
  return key;
}

// Which part of the machine a keyed entry belongs to; none for an entry the
// machine only keeps (the boot count, what it does not know).
std::optional<MachineStatePart> partOf(const std::string& key) {
  if (key.starts_with(kSetKeys) || key == kAttachedSetKey) return MachineStatePart::displays;
  if (key.starts_with(kMonitorKeys)) return MachineStatePart::monitors;
  if (key == kLoginItemKey || key == kLoginJobsKey) return MachineStatePart::loginItems;
  return std::nullopt;
}

void putSetEntries(const std::vector<KeptSet>& sets, Dictionary& keyed) {
  for (const KeptSet& set : sets)
    if (!set.empty()) keyed.emplace(setKey(set), setEntry(set));
}

// A set of displays as its keyed entry holds it.
KeptSet setOf(const Value& entry) {
  const state_fields::IgnorePart none = [](const std::string&, const std::string&) {};
  std::vector<std::size_t> places;
  return keptSetOf(none,
                   state_fields::entriesOf(none, entry, "",
                                           [&](const Dictionary& d, const std::string& where) {
                                             return displayFrom(none, d, where);
                                           }),
                   "", places);
}

// The keyed entries of a file (the file as read, its sets and memories
// parsed as `sets` and `monitors`).
Dictionary keyedOf(const Dictionary& file, const std::vector<KeptSet>& sets, const std::vector<KeptMonitor>& monitors) {
  Dictionary keyed;
  for (const auto& [key, value] : file)
    if (key != "Displays" && key != "DisplaySets" && key != "Monitors") keyed.emplace(key, value);
  putSetEntries(sets, keyed);
  if (file.contains("Displays") && !sets.empty() && !sets.front().empty())
    keyed[kAttachedSetKey] = Value(setKey(sets.front()));
  putMonitorEntries(monitors, {}, keyed);
  return keyed;
}

// The file keyed entries make: the set attached as "Displays", the others
// in `setOrder` (the window server's), then any other; the monitors'
// memories in the order of `monitors`; every other entry as it is.
Dictionary fileOf(const Dictionary& keyed, const std::vector<std::string>& setOrder,
                  const std::vector<KeptMonitor>& monitors) {
  Dictionary file;
  std::map<std::string, const Value*> sets;
  for (const auto& [key, value] : keyed) {
    if (key.starts_with(kSetKeys))
      sets.emplace(key, &value);
    else if (!key.starts_with(kMonitorKeys) && key != kAttachedSetKey)
      file.emplace(key, value);
  }
  auto take = [&sets](const std::string& key) -> std::optional<Value> {
    const auto it = sets.find(key);
    if (it == sets.end()) return std::nullopt;
    Value set = *it->second;
    sets.erase(it);
    return set;
  };
  if (const auto attached = keyed.find(kAttachedSetKey); attached != keyed.end() && attached->second.asString())
    if (auto set = take(*attached->second.asString())) file["Displays"] = std::move(*set);
  Array others;
  for (const std::string& key : setOrder)
    if (auto set = take(key)) others.push_back(std::move(*set));
  for (const auto& [key, value] : sets) others.push_back(*value);
  if (!others.empty()) file["DisplaySets"] = Value(std::move(others));
  if (Value list = monitorsList(keyed, monitors); !list.asArray()->empty()) file["Monitors"] = std::move(list);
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
  s.keptSets = setsIn(s, file, s.displayPlaces, s.setPlaces);
  s.monitors = monitorsIn(s, file);
  s.loginItems = loginItemsIn(file, ignoring(s));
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
                        }}};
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

// What the machine holds now of its parts, as keyed entries, and the order
// of the window server's sets.
struct Live {
  Dictionary keyed;
  std::vector<std::string> setOrder;
  std::vector<AttachedMonitor> attached;
  std::optional<Array> loginJobs;  // none: the service's job list cannot be read
};

// The sets of displays the window server keeps (its lock held), into `live`.
void putSets(const WindowServer& server, Live& live) {
  putSetEntries(server.kept, live.keyed);
  for (const KeptSet& set : server.kept) live.setOrder.push_back(setKey(set));
  if (const KeptSet* attached = server.attachedKept()) live.keyed[kAttachedSetKey] = Value(setKey(*attached));
}

// Asks the window server, the monitors and the login items what they hold
// (their own locks taken, the saver's not); the monitors' memories are
// added under the saver's lock (putMemories).
Live askLive() {
  Live live;
  {
    auto& server = WindowServer::shared();
    std::lock_guard lock(server.mutex);
    putSets(server, live);
  }
  {
    auto& r = iokit_detail::state();
    std::lock_guard lock(r.mutex);
    live.attached = attachedMonitors(r);
  }
  const auto login = system_detail::login_items::kept();
  putLoginItems(login, [&live](const std::string& key, std::optional<Value> value) {
    if (value) live.keyed[key] = std::move(*value);
  });
  live.loginJobs = login.jobs;
  return live;
}

// Adds the monitors' memories to `live` (the saver's lock held); a job list
// the service cannot read is what the machine last noted.
void putMemories(const Saver& s, Live& live) {
  putMonitorEntries(s.monitors, live.attached, live.keyed);
  if (!live.loginJobs)
    if (const auto it = s.held.find(kLoginJobsKey); it != s.held.end()) live.keyed[kLoginJobsKey] = it->second;
}

// Notes, as `kind`, each entry of the parts `only` names (all when none) that
// `live` holds otherwise than the machine last noted (the saver's lock held):
// at the time the part told of it, or now.
void noteLive(Saver& s, const Dictionary& live, core_detail::Stored kind,
              std::optional<MachineStatePart> only = std::nullopt) {
  auto inPart = [&only](const std::string& key) {
    const auto part = partOf(key);
    return part && (!only || *part == *only);
  };
  core_detail::KeyChanges noted;
  auto note = [&](const std::string& key, const Value* value) {
    const auto part = *partOf(key);
    const double at = s.toldAt[partIndex(part)].value_or(core_detail::changeTime());
    if (value)
      s.held.insert_or_assign(key, *value);
    else
      s.held.erase(key);
    noted.emplace(key, core_detail::KeyChange{at, kind});
  };
  std::vector<std::string> gone;
  for (const auto& [key, value] : s.held)
    if (inPart(key) && !live.contains(key)) gone.push_back(key);
  for (const std::string& key : gone) note(key, nullptr);
  for (const auto& [key, value] : live) {
    if (!inPart(key)) continue;
    const auto was = s.held.find(key);
    if (was == s.held.end() || !(was->second == value)) note(key, &value);
  }
  s.file.note(noted);
  if (only)
    s.toldAt[partIndex(*only)].reset();
  else
    s.toldAt = {};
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
// memories; what the attach sets up is a first value. The registry's lock
// held. The IDs of the displays whose monitors took a value back.
std::vector<std::uint32_t> attachMemories(Saver& s, iokit_detail::RegistryState& r,
                                          std::optional<std::uint32_t> only = {}) {
  const auto attaching = attachedMonitors(r, only);
  std::vector<std::map<std::uint8_t, std::uint16_t>> given;
  {
    std::lock_guard lock(s.mutex);
    given = giveMemories(s.monitors, attaching, ignoring(s));
  }
  std::vector<std::uint32_t> restored;
  for (std::size_t i = 0; i < attaching.size(); ++i)
    if (attaching[i].monitor->restoreStoredValues(given[i]) > 0) restored.push_back(attaching[i].displayID);
  return restored;
}

// The memories as the monitors attached now (the registry's lock held) and
// the saver (its lock taken) hold them, noted as `kind`.
void noteMemories(Saver& s, iokit_detail::RegistryState& r, core_detail::Stored kind) {
  Live live;
  live.attached = attachedMonitors(r);
  std::lock_guard lock(s.mutex);
  putMonitorEntries(s.monitors, live.attached, live.keyed);
  noteLive(s, live.keyed, kind, MachineStatePart::monitors);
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
  const KeptSet* attached = server.attachedKept();
  std::vector<KeptSet> sets;
  std::set<std::string> taken;
  for (const KeptSet& set : server.kept) {
    const std::string key = setKey(set);
    const Value mine = setEntry(set);
    const auto held = s.held.find(key);
    const auto there = merged.find(key);
    const bool changedSince = held == s.held.end() || !(held->second == mine);
    if (changedSince) {
      s.file.note(key, {s.toldAt[partIndex(MachineStatePart::displays)].value_or(core_detail::changeTime()),
                        core_detail::Stored::change});
    } else if (there == merged.end() && &set != attached) {
      continue;  // the file found no longer keeps it
    }
    taken.insert(key);
    sets.push_back(changedSince || there == merged.end() || there->second == mine ? set : setOf(there->second));
  }
  auto add = [&](const std::string& key) {
    const auto there = merged.find(key);
    if (there == merged.end() || !taken.insert(key).second) return;
    if (KeptSet set = setOf(there->second); !set.empty()) sets.push_back(std::move(set));
  };
  for (const std::string& key : foundOrder) add(key);
  for (auto it = merged.lower_bound(kSetKeys); it != merged.end() && it->first.starts_with(kSetKeys); ++it)
    add(it->first);
  if (sets.size() > kMaxKeptSets) sets.resize(kMaxKeptSets);
  server.kept = std::move(sets);
  // What the window server keeps now is what the machine noted of it.
  Live live;
  putSets(server, live);
  std::erase_if(s.held, [](const auto& entry) { return partOf(entry.first) == MachineStatePart::displays; });
  for (auto& [key, value] : live.keyed) s.held.insert_or_assign(key, std::move(value));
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
  void noteChanges() override {
    live_ = askLive();
    auto& s = saver();
    std::lock_guard lock(s.mutex);
    if (generation_ != s.generation) return;
    putMemories(s, live_);
    noteLive(s, live_.keyed, core_detail::Stored::change);
  }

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
    std::vector<std::size_t> displayPlaces, setPlaces;
    const auto sets = setsIn(s, asRead, displayPlaces, setPlaces);
    const auto monitors = monitorsIn(s, asRead);
    for (const KeptSet& set : sets)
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
    putMonitorEntries(s.monitors, live_.attached, memories);
    std::erase_if(s.held, [](const auto& entry) { return entry.first.starts_with(kMonitorKeys); });
    s.held.merge(memories);
    countThisBoot(s, merged_, foundBoots_);
  }
  void tookMerge() override { takeMergedSets(generation_, merged_, foundOrder_); }
  // The set attached as "Displays", the others in the window server's
  // order, the memories in the machine's.
  Dictionary fileOf(Dictionary keyed) override {
    std::vector<std::string> setOrder;
    {
      auto& server = WindowServer::shared();
      std::lock_guard lock(server.mutex);
      for (const KeptSet& set : server.kept) setOrder.push_back(setKey(set));
    }
    auto& s = saver();
    std::lock_guard lock(s.mutex);
    return sim::fileOf(keyed, setOrder, s.monitors);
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
  Live live_;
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

Identity identityOf(const KeptDisplay& k) { return {k.vendor, k.model, k.serial}; }

// Whether a display of this identity is in the machine's description (attached at boot or a spare).
bool describedDisplay(const KeptDisplay& k) {
  const auto& machine = bootedMachine();
  for (const auto* list : {&machine.displays, &machine.spares})
    for (const auto& d : *list)
      if (d.vendor == k.vendor && d.model == k.model && d.serial == k.serial) return true;
  return false;
}

// The sets of displays the window server is to take back, as read at boot
// (its lock held): a display of "Displays" that the machine does not have is
// passed over alone; a set of "DisplaySets" with one can never attach; sets
// beyond those the window server keeps are passed over. `names` gets each
// entry's name in the file, set by set.
std::vector<KeptSet> setsToRestore(Saver& s, std::vector<std::vector<std::string>>& names) {
  std::vector<KeptSet> sets;
  names.clear();
  for (std::size_t i = 0; i < s.keptSets.size(); ++i) {
    const KeptSet& set = s.keptSets[i];
    const std::string key = i == 0 ? "Displays" : "DisplaySets[" + std::to_string(s.setPlaces[i - 1]) + "]";
    std::vector<std::string> entries;
    for (std::size_t k = 0; k < set.size(); ++k)
      entries.push_back(i == 0 ? key + "[" + std::to_string(s.displayPlaces[k]) + "]"
                               : key + "[" + std::to_string(k) + "]");
    const auto stranger = std::find_if(set.begin(), set.end(), [](auto& k) { return !describedDisplay(k); });
    if (i == 0) {
      for (std::size_t k = 0; k < set.size(); ++k)
        if (!describedDisplay(set[k]))
          ignore(s, entries[k], "no display of this machine is " + identityText(identityOf(set[k])));
    } else if (stranger != set.end()) {
      ignore(s, key, "no display of this machine is " + identityText(identityOf(*stranger)));
      continue;
    }
    if (set.empty()) continue;
    sets.push_back(set);
    names.push_back(std::move(entries));
  }
  if (sets.size() > kMaxKeptSets) {
    const auto setName = [&](std::size_t i) { return names[i].front().substr(0, names[i].front().rfind('[')); };
    const std::size_t beyond = sets.size() - kMaxKeptSets;
    ignore(s, setName(kMaxKeptSets) + (beyond > 1 ? " to " + setName(sets.size() - 1) : "") + " (" +
                  std::to_string(beyond) + (beyond > 1 ? " sets)" : " set)"),
           "the window server keeps " + std::to_string(kMaxKeptSets) + " sets of displays, the last attached first");
    sets.resize(kMaxKeptSets);
    names.resize(kMaxKeptSets);
  }
  return sets;
}

// A kept mode that a display being restored does not have.
struct MissingMode {
  std::size_t set = 0, entry = 0;
  DisplayID display = 0;
  std::uint32_t mode = 0;
};

std::string notAMode(DisplayID display, std::uint32_t mode) {
  return std::to_string(mode) + " is no mode of display " + std::to_string(display) + ", which keeps the mode it shows";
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

void machineStateChanged(MachineStatePart part) { changed(part); }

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
  std::vector<std::vector<std::string>> names;
  std::vector<KeptSet> keptSets;
  {
    std::lock_guard lock(s.mutex);
    keptSets = setsToRestore(s, names);
  }
  std::vector<std::uint32_t> displays, monitors;
  std::vector<MissingMode> missing;
  {
    auto& server = WindowServer::shared();
    std::lock_guard lock(server.mutex);
    server.keptModeMissing = [&missing](std::size_t set, std::size_t entry, DisplayID display, std::uint32_t mode) {
      missing.push_back({set, entry, display, mode});
    };
    displays = server.restoreKept(std::move(keptSets));
    server.keptChanged = [](const KeptSet*) { changed(MachineStatePart::displays); };
    // A set restored at a hot plug may lack a mode too: it is named by its display.
    server.keptModeMissing = [](std::size_t, std::size_t, DisplayID display, std::uint32_t mode) {
      auto& s = saver();
      std::lock_guard lock(s.mutex);
      ignore(s, "the Mode kept for display " + std::to_string(display) + " in its set", notAMode(display, mode));
    };
  }
  {
    std::lock_guard lock(s.mutex);
    for (const MissingMode& m : missing) ignore(s, names[m.set][m.entry] + ".Mode", notAMode(m.display, m.mode));
  }
  {
    auto& r = iokit_detail::state();
    std::lock_guard lock(r.mutex);
    monitors = attachMemories(s, r);
  }
  restoreLoginItems(s);
  Live live = askLive();
  {
    std::lock_guard lock(s.mutex);
    s.restored.displays = std::move(displays);
    s.restored.monitors = std::move(monitors);
    if (s.file.isKept()) return;
    // What the boot set up of its own accord gives way to a file found later.
    putMemories(s, live);
    noteLive(s, live.keyed, core_detail::Stored::first);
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
  std::lock_guard lock(r.mutex);
  // What changed before is the run's; what the monitor attaching sets up, a first value.
  noteMemories(s, r, core_detail::Stored::change);
  attachMemories(s, r, displayID);
  noteMemories(s, r, core_detail::Stored::first);
}

void monitorUnplugging(std::uint32_t displayID) {
  auto& s = saver();
  auto& r = iokit_detail::state();
  std::lock_guard registryLock(r.mutex);
  const auto going = attachedMonitors(r, displayID);
  noteMemories(s, r, core_detail::Stored::change);
  std::lock_guard lock(s.mutex);
  keepWhileAway(s.monitors, going, s.file.content(heldValue(s)));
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
