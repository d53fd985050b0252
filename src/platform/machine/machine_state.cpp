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
// The window server and the monitors say when what they keep changes; the
// file is written behind, on a queue of its own, half a second after the
// first change (later ones join it), and at the end of a run; a write that
// fails (no room) leaves what it held to the next, which the next change or
// the end of the run makes. A save writes over only the file the machine
// last read or wrote: finding another there, it reads that one first, and
// writes this run's own entries on top of it (see takeFoundFile).
//
// What the file holds that does not read (a value of the wrong type or out of
// range, a display the machine does not have, a second entry for one monitor)
// is logged, listed for `info` and passed over; the rest still counts. An
// entry that holds what the reader left out (nested too deep, a UID) is
// written back as the file holds it, never in part, until the machine
// writes that key.
#include "platform/machine/machine_state.h"

#include <algorithm>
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
  Dictionary file;               // what the file holds, with this run's changes once saved
  // The entries of the file that hold what the reader left out, as the file
  // holds them: written back until the machine writes their keys.
  core_detail::plistio::KeptEntries kept;
  bool restore = false;          // the next boot takes back what the file holds
  bool fileKept = false;         // a file that could not be opened is left alone, never written
  bool displaysChanged = false, monitorsChanged = false, loginChanged = false, saveQueued = false;
  // The last write failed (no room, a file-size limit): `file` holds what
  // the disk does not, and the next save writes it whatever changed.
  bool unsaved = false;
  // As read at boot: the set of "Displays" (each entry's place in the file's
  // list in `displayPlaces`), then each whole set of "DisplaySets" (its place
  // in `setPlaces`).
  std::vector<KeptSet> keptSets;
  std::vector<std::size_t> displayPlaces;
  std::vector<std::size_t> setPlaces;
  std::vector<KeptMonitor> monitors;       // every monitor's memory, attached or away
  KeptLoginItems loginItems;               // as read at boot
  RestoredMachineState restored;
  // The file the machine last read or wrote: a save writes over that one only.
  core_detail::plistio::FileSeen seen;
  // This run's own entries since it last read or wrote the file, which a
  // save puts on top of a file it found in place of that one: the sets of
  // displays configured (by setKey), and whether it changed the login
  // items. (The monitors' memories say what changed of them themselves; the
  // boot count is always its own.) What a boot set up of its own accord
  // (the set attached, a monitor's memory where the file kept none) is none.
  std::set<std::string> ownSets;
  bool ownLogin = false;
};

Saver& saver() {
  static Saver* s = [] {
    auto* created = new Saver;  // never destroyed: a save may still be queued while the process ends
    core_detail::registerResetHook("machine state", [created] {
      std::lock_guard lock(created->mutex);
      ++created->generation;
      created->file.clear();
      created->kept.clear();
      created->fileKept = created->displaysChanged = created->monitorsChanged = created->loginChanged =
          created->saveQueued = created->unsaved = false;
      created->keptSets.clear();
      created->displayPlaces.clear();
      created->setPlaces.clear();
      created->monitors.clear();
      created->loginItems = {};
      created->restored = {};
      created->seen = {};
      created->ownSets.clear();
      created->ownLogin = false;
    });
    return created;
  }();
  return *s;
}

std::string filePath() { return (homeDirectory() / kMachineStateFile).string(); }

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
Result<KeptDisplay> displayFrom(Saver& s, const Dictionary& d, const std::string& where) {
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
      ignore(s, where + ".Unit", problem);
  }
  if (auto it = d.find("MirrorOf"); it != d.end()) {
    // A place in the file's list: the caller makes it a place among the entries that read.
    if (auto problem = notWithin(it->second, 0, kMaxU32); problem.empty())
      k.mirrorOf = static_cast<std::size_t>(*wholeNumber(it->second));
    else
      ignore(s, where + ".MirrorOf", problem);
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
      ignore(s, where + ".PlaceBeforeMirror", problem);
  }
  if (auto it = d.find("Underscan"); it != d.end()) {
    const auto scale = it->second.isBool() ? std::nullopt : it->second.numberAsDouble();
    if (scale && std::isfinite(*scale) && *scale > 0 && *scale <= 1)
      k.underscan = static_cast<float>(*scale);
    else
      ignore(s, where + ".Underscan", shown(it->second) + " is not a picture scale above 0 and at most 1");
  }
  if (auto it = d.find("HDR"); it != d.end()) {
    if (it->second.isBool())
      k.hdr = *it->second.asBool();
    else
      ignore(s, where + ".HDR", shown(it->second) + " is not true or false");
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
KeptSet keptSetOf(Saver& s, Entries entries, const std::string& key, std::vector<std::size_t>& places) {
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
      ignore(s, key + "[" + std::to_string(places[k]) + "].MirrorOf",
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
  auto display = [&](const Dictionary& d, const std::string& where) { return displayFrom(s, d, where); };
  // The set attached when the file was saved: an entry that does not read is
  // passed over alone, so that the others still find their places.
  std::vector<KeptSet> out(1);
  if (auto it = file.find("Displays"); it != file.end())
    out.front() = keptSetOf(s, state_fields::entriesOf(ignoring(s), it->second, "Displays", display), "Displays",
                            displayPlaces);
  // The other sets are each taken whole or not at all: one that lacks a
  // display is another set.
  if (auto it = file.find("DisplaySets"); it != file.end()) {
    const Array* sets = it->second.asArray();
    if (!sets) ignore(s, "DisplaySets", shown(it->second) + " is not a list");
    for (std::size_t i = 0; sets && i < sets->size(); ++i) {
      const std::string key = "DisplaySets[" + std::to_string(i) + "]";
      std::vector<std::size_t> places;
      KeptSet set = keptSetOf(s, state_fields::entriesOf(ignoring(s), (*sets)[i], key, display, true), key, places);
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

using StateFile = core_detail::plistio::FoundFile;

// The machine's file: how it is reached, read and named.
core_detail::StoreFile stateFile() {
  using core_detail::StoreRead;
  core_detail::plistio::ReadLimits limits;
  limits.notHeld = "which the machine state does not hold";
  return {[](FinalLink last, core_detail::MakeFolders make) {
            return core_detail::reachInHome(kMachineStateFile, last, make);
          },
          limits,
          {"Machine state file", filePath(), "the machine", filePath(), homeDirectory(),
           [](StoreRead when) {
             return when == StoreRead::load
                        ? " and the machine boots from its description without keeping its state"
                        : " and the machine keeps its state in memory without saving it";
           },
           [](StoreRead when, const std::string& own) {
             return when == StoreRead::load ? std::string(" and the machine boots from its description")
                                            : " and the machine saves " + own + " without it";
           }}};
}

// Reads the file (see core_detail::StoreFile): at boot, or before a save
// that found another file than the one the machine last read or wrote
// (`own` names this run's own entries then).
StateFile readStateFile(core_detail::StoreRead when, const std::string& own = {}) {
  return stateFile().read(when, own);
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

// Takes what a read of the file found at boot (its lock held): a part that
// does not read is logged and noted, and the machine boots clean.
void readFile(Saver& s) {
  StateFile found = readStateFile(core_detail::StoreRead::load);
  s.seen = found.seen();
  s.restored.problem = found.why;
  s.fileKept = found.kind == StateFile::Kind::kept;
  if (found.kind != StateFile::Kind::read) return;
  noteUnread(s, found);
  readEntries(s, found.dictionary);
  core_detail::plistio::removePartlyRead(found.dictionary, found.kept);
  s.file = std::move(found.dictionary);
  s.kept = std::move(found.kept);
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

// The machine writes `value` (none: removes it) at `key` of the file (the saver's lock held).
void putEntry(Saver& s, const std::string& key, std::optional<Value> value) {
  std::erase_if(s.kept, [&key](const core_detail::plistio::KeptEntry& entry) { return entry.key == key; });
  if (value)
    s.file[key] = std::move(*value);
  else
    s.file.erase(key);
}

// The monitors attached now (all, or the one at `only`) take back their
// memories. The registry's lock held. The IDs of the displays whose monitors
// took a value back.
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

// A set of displays by what finds it again: each display's identity and unit number.
std::string setKey(const KeptSet& set) {
  std::vector<std::string> displays;
  for (const KeptDisplay& k : set)
    displays.push_back(identityText({k.vendor, k.model, k.serial}) + " unit " +
                       (k.unit ? std::to_string(*k.unit) : std::string("none")));
  std::sort(displays.begin(), displays.end());
  std::string key;
  for (const std::string& display : displays) key += display + "; ";
  return key;
}

void save(std::uint64_t generation);

void changed(MachineStatePart part, const KeptSet* attached = nullptr) {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  if (attached) s.ownSets.insert(setKey(*attached));
  if (part == MachineStatePart::loginItems) s.ownLogin = true;
  (part == MachineStatePart::displays   ? s.displaysChanged
   : part == MachineStatePart::monitors ? s.monitorsChanged
                                        : s.loginChanged) = true;
  if (s.saveQueued || s.fileKept) return;
  s.saveQueued = true;
  s.writer.asyncAfter(kSaveDelaySeconds, [generation = s.generation] { save(generation); });
}

// The parts of the file a save writes anew.
struct Parts {
  bool displays = false, monitors = false, login = false;
};

// Puts what changed in `parts` into the file (the window server's sets, the
// monitors' memories, the login items), and answers the file and the
// entries it keeps as they are to be written; none when the machine is no
// longer the one that queued the save.
std::optional<std::pair<Dictionary, core_detail::plistio::KeptEntries>> putChanges(Saver& s, std::uint64_t generation,
                                                                                   const Parts& parts) {
  // The set attached now (the first kept), and the others.
  Value displayList = Value(Array{});
  Array otherSets;
  if (parts.displays) {
    auto& server = WindowServer::shared();
    std::lock_guard lock(server.mutex);
    for (std::size_t i = 0; i < server.kept.size(); ++i)
      (i == 0 ? displayList : otherSets.emplace_back()) = setEntry(server.kept[i]);
  }
  std::vector<AttachedMonitor> attached;
  if (parts.monitors) {
    auto& r = iokit_detail::state();
    std::lock_guard lock(r.mutex);
    attached = attachedMonitors(r);
  }
  const auto loginItems = parts.login ? std::optional(system_detail::login_items::kept()) : std::nullopt;
  std::lock_guard lock(s.mutex);
  if (generation != s.generation) return std::nullopt;
  if (parts.displays) {
    putEntry(s, "Displays", std::move(displayList));
    putEntry(s, "DisplaySets", otherSets.empty() ? std::nullopt : std::optional<Value>(std::move(otherSets)));
  }
  if (parts.monitors) putEntry(s, "Monitors", monitorsEntry(s.monitors, attached));
  if (loginItems)
    putLoginItems(*loginItems, [&s](const std::string& key, std::optional<Value> value) {
      putEntry(s, key, std::move(value));
    });
  return std::pair{s.file, s.kept};
}

// This run's own entries for a log line (its lock held).
std::string ownEntries(const Saver& s) {
  const auto monitors = std::count_if(s.monitors.begin(), s.monitors.end(),
                                      [](const KeptMonitor& m) { return m.attachedThisRun; });
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "this run's own entries (the boot count, " + counted(s.ownSets.size(), "set", "sets") +
         " of displays, " + counted(static_cast<std::size_t>(monitors), "monitor", "monitors") +
         (s.ownLogin ? " and the login items)" : ")");
}

// The window server keeps the sets of displays configured in this run since
// the file was last read or written as it has them (`own`, by setKey), then
// every other set `found` holds, then those of its own `found` holds none
// of; the set attached now stays first.
void takeFoundSets(std::uint64_t generation, const std::set<std::string>& own, std::vector<KeptSet> found) {
  auto& server = WindowServer::shared();
  std::lock_guard lock(server.mutex);
  {
    auto& s = saver();
    std::lock_guard saverLock(s.mutex);
    if (generation != s.generation) return;
  }
  const KeptSet* attached = server.attachedKept();
  const std::optional<std::string> attachedKey = attached ? std::optional(setKey(*attached)) : std::nullopt;
  std::vector<KeptSet> sets;
  std::set<std::string> taken;
  for (const KeptSet& set : server.kept)
    if (own.contains(setKey(set)) && taken.insert(setKey(set)).second) sets.push_back(set);
  for (KeptSet& set : found)
    if (!set.empty() && taken.insert(setKey(set)).second) sets.push_back(std::move(set));
  for (const KeptSet& set : server.kept)
    if (taken.insert(setKey(set)).second) sets.push_back(set);
  if (attachedKey) {
    const auto first = std::find_if(sets.begin(), sets.end(), [&](const KeptSet& set) { return setKey(set) == *attachedKey; });
    if (first != sets.end()) std::rotate(sets.begin(), first, first + 1);
  }
  if (sets.size() > kMaxKeptSets) sets.resize(kMaxKeptSets);
  server.kept = std::move(sets);
}

// Takes the file a save found in place of the one the machine last read or
// wrote as what the file holds, with this run's own entries on top of it:
// the boot count, each set of displays attached in this run (as the window
// server keeps it now: what those displays show), each monitor attached in
// this run (as it holds its values now) and the login items if this run
// changed them. Every other entry of the file found is kept: the sets of
// displays and the monitors it keeps go to the window server and the
// monitors' memories, as a boot's file does, and whatever else it holds is
// written back as it is. `parts` then says what the save writes anew. False
// when the save is not to go on (the file is left as it is, or the machine
// is no longer the one that queued the save).
bool takeFoundFile(std::uint64_t generation, Parts& parts) {
  auto& s = saver();
  std::string own;
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return false;
    own = ownEntries(s);
  }
  StateFile found = readStateFile(core_detail::StoreRead::save, own);
  std::vector<KeptSet> sets;
  std::set<std::string> ownSets;
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return false;
    s.seen = found.seen();
    if (found.kind == StateFile::Kind::kept) {
      s.fileKept = true;
      return false;
    }
    noteUnread(s, found);
    std::vector<std::size_t> displayPlaces, setPlaces;
    sets = setsIn(s, found.dictionary, displayPlaces, setPlaces);
    ownSets = s.ownSets;
  }
  takeFoundSets(generation, ownSets, std::move(sets));
  std::lock_guard lock(s.mutex);
  if (generation != s.generation) return false;
  takeFoundMemories(s.monitors, monitorsIn(s, found.dictionary));
  core_detail::plistio::removePartlyRead(found.dictionary, found.kept);
  const Dictionary mine = std::exchange(s.file, std::move(found.dictionary));
  s.kept = std::move(found.kept);
  for (const char* key : {"Boots", "BootTime"})
    if (const auto it = mine.find(key); it != mine.end()) putEntry(s, key, it->second);
  parts = {true, true, parts.login || s.ownLogin};
  return true;
}

// Writes what changed since the last save, over only the file the machine
// last read or wrote; on the writer queue.
void save(std::uint64_t generation) {
  auto& s = saver();
  Parts parts;
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation || s.fileKept) return;
    s.saveQueued = false;
    parts = {std::exchange(s.displaysChanged, false), std::exchange(s.monitorsChanged, false),
             std::exchange(s.loginChanged, false)};
    if (!parts.displays && !parts.monitors && !parts.login && !s.unsaved) return;
  }
  // The file holds every change taken in so far: a write that fails leaves
  // them all to the next save, which the next change or the end of the run makes.
  auto failed = [&s, generation](const std::string& why) {
    logInfo("Machine state file " + filePath() + " could not be written: " + why);
    std::lock_guard lock(s.mutex);
    if (generation == s.generation) s.unsaved = true;
  };
  using Wrote = core_detail::StoreFile::Wrote;
  core_detail::StoreFile::SaveSteps steps;
  steps.seen = [&s] {
    std::lock_guard lock(s.mutex);
    return s.seen;
  };
  steps.write = [&](const Result<core_detail::Reached, PathLinks>& path, const core_detail::plistio::FileSeen& seen) {
    const auto content = putChanges(s, generation, parts);
    if (!content) return Wrote::settled;
    if (!path) {
      failed(path.error().why());
      return Wrote::settled;
    }
    const auto written = core_detail::plistio::writeStoreFile(path->place, content->first, content->second, seen);
    if (!written) {
      failed(written.error());
      return Wrote::settled;
    }
    if (!*written) return Wrote::another;
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return Wrote::settled;
    // The file holds this run's own entries now.
    s.unsaved = false;
    s.seen = core_detail::plistio::FileSeen::written(*path, **written);
    s.ownSets.clear();
    s.ownLogin = false;
    if (parts.monitors) markWritten(s.monitors);
    return Wrote::settled;
  };
  steps.takeFound = [generation, &parts] { return takeFoundFile(generation, parts); };
  steps.gaveUp = [&](const std::string& why) {
    if (putChanges(s, generation, parts)) failed(why);
  };
  stateFile().save(core_detail::MakeFolders::yes, steps);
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

void useKeptMachineState(bool restore) {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  s.restore = restore;
}

void readMachineState() {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  if (s.restore)
    readFile(s);
  else
    s.seen = {std::nullopt, std::nullopt, true};  // a new machine writes its own over whatever is there
  setBootTime(bootTimeAfter(s.file));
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
    server.keptChanged = [](const KeptSet* attached) { changed(MachineStatePart::displays, attached); };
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
  {
    std::lock_guard lock(s.mutex);
    s.restored.displays = std::move(displays);
    s.restored.monitors = std::move(monitors);
    if (s.fileKept) return;
    // The boot itself is kept at once: the next boot counts from it.
    const auto boot = kernelBootTime().value_or(kFirstBootTime);
    putEntry(s, "Boots", Value(bootsIn(s.file) + 1));
    putEntry(s, "BootTime", Value(static_cast<double>(boot.seconds) + static_cast<double>(boot.microseconds) / 1e6));
    s.unsaved = true;
  }
  saveMachineState();
}

void monitorPluggedIn(std::uint32_t displayID) {
  auto& r = iokit_detail::state();
  std::lock_guard lock(r.mutex);
  attachMemories(saver(), r, displayID);
}

void monitorUnplugging(std::uint32_t displayID) {
  auto& s = saver();
  auto& r = iokit_detail::state();
  std::lock_guard registryLock(r.mutex);
  const auto going = attachedMonitors(r, displayID);
  std::lock_guard lock(s.mutex);
  keepWhileAway(s.monitors, going);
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

}  // namespace platform::sim
