/*
 * Turns the display sets of machine-state.plist into the window server's KeptSet lists and back.
 * Reading checks each display dictionary (displayFrom), then renumbers mirror sources as places
 * among the entries that read (keptSetOf). setKey, setEntry and setOf turn a set into one keyed
 * entry and back, and moveSetsToFile rebuilds "Displays" and "DisplaySets" from those entries.
 * restoreKeptSets filters the sets read against the machine's description and hands them to the
 * window server under its mutex. NotedSets::note and mergedSets then work out what changed against
 * the keyed entries the machine holds.
 */
#include "platform/machine/kept_sets.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/graphics/detail/window_server.h"
#include "platform/sim/machine.h"

namespace platform::sim {
namespace {

using graphics_detail::kMaxKeptSets;
using state_fields::field;
using state_fields::IgnorePart;
using state_fields::Identity;
using state_fields::identityText;
using state_fields::kMaxU32;
using state_fields::notWithin;
using state_fields::shown;
using state_fields::wholeNumber;

// 2^30 bounds OriginX, OriginY and both PlaceBeforeMirror coordinates, which keeps every accepted
// value within std::int32_t.
constexpr std::int64_t kMaxOrigin = 1 << 30;

// One display's permanent configuration, or why its entry does not read; an
// optional field that does not read is ignored on its own. `where` names the
// entry in reports.
Result<KeptDisplay> displayFrom(const IgnorePart& ignore, const Dictionary& d, const std::string& where) {
  const auto id = state_fields::identityOf(d);
  const auto x = field<std::int32_t>(d, "OriginX", -kMaxOrigin, kMaxOrigin);
  const auto y = field<std::int32_t>(d, "OriginY", -kMaxOrigin, kMaxOrigin);
  const auto mode = field<std::uint32_t>(d, "Mode", 0, kMaxU32);
  const auto rotation = field<int>(d, "Rotation", 0, 270);
  // The identity and the four required fields must all read, or the whole entry fails with the
  // error allRead gives.
  if (auto read = state_fields::allRead(id, x, y, mode, rotation); !read) return failure(read.error());
  // The range 0..270 together with this check leaves only 0, 90, 180 and 270; 45, for example,
  // fails the entry.
  if (*rotation % 90 != 0) return failure("Rotation " + std::to_string(*rotation) + " is not a quarter turn");
  auto main = d.find("Main");
  if (main == d.end()) return failure("it has no Main");
  if (!main->second.isBool()) return failure("Main " + shown(main->second) + " is not true or false");
  // The optional members start empty and are filled below. An optional field that fails is
  // reported under `where` plus its name, and the entry still reads.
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
    // A boolean is refused before any number is read. The bounds exclude 0, NaN and infinities and
    // accept exactly 1.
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

// Writes the same keys that displayFrom reads, with optional fields only when set, so
// setOf(setEntry(s)) gives back s. MirrorOf is written as the source's index within this set,
// which is its place in the list written.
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

// The entries of one set as `entriesOf` gives them, each mirror source
// (named by its place in the file's list) made its place among the entries
// kept; the place of each entry in the file's list goes to `places`.
template <class Entries>
KeptSet keptSetOf(const IgnorePart& ignore, Entries entries, const std::string& key, std::vector<std::size_t>& places) {
  // `entries` yields pairs of display and file place. `places[k]` is the file place of `set[k]`.
  KeptSet set;
  places.clear();
  for (auto& [display, place] : entries) {
    set.push_back(display);
    places.push_back(place);
  }
  for (std::size_t k = 0; k < set.size(); ++k) {
    auto& mirrorOf = set[k].mirrorOf;
    if (!mirrorOf) continue;
    // Renumbering example: the file's list has 4 entries and entry 1 fails, so places are {0, 2,
    // 3}. A MirrorOf of 3 becomes 2. A MirrorOf of 1 names no entry kept, so it is reported and
    // dropped.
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


Identity identityOfDisplay(const KeptDisplay& k) { return {k.vendor, k.model, k.serial}; }

// Whether a display of this identity is in the machine's description (attached at boot or a spare).
bool describedDisplay(const KeptDisplay& k) {
  // Matches vendor, model and serial only; the unit number plays no part.
  const auto& machine = bootedMachine();
  for (const auto* list : {&machine.displays, &machine.spares})
    for (const auto& d : *list)
      if (d.vendor == k.vendor && d.model == k.model && d.serial == k.serial) return true;
  return false;
}

// The sets the window server is to take back, of those `read` keeps (see
// restoreKeptSets); `names` gets each entry's name in the file, set by set.
std::vector<KeptSet> setsToRestore(const KeptSetsRead& read, const IgnorePart& ignore,
                                   std::vector<std::vector<std::string>>& names) {
  std::vector<KeptSet> sets;
  names.clear();
  for (std::size_t i = 0; i < read.sets.size(); ++i) {
    const KeptSet& set = read.sets[i];
    // Set 0 is always the "Displays" set (readKeptSets reserves it). Each other set's name uses
    // its place in the file's DisplaySets list, taken from setPlaces.
    const std::string key = i == 0 ? "Displays" : "DisplaySets[" + std::to_string(read.setPlaces[i - 1]) + "]";
    std::vector<std::string> entries;
    for (std::size_t k = 0; k < set.size(); ++k)
      entries.push_back(i == 0 ? key + "[" + std::to_string(read.displayPlaces[k]) + "]"
                               : key + "[" + std::to_string(k) + "]");
    const auto stranger = std::find_if(set.begin(), set.end(), [](auto& k) { return !describedDisplay(k); });
    if (i == 0) {
      // Every undescribed display of "Displays" is reported on its own, and the set goes on as it
      // is.
      for (std::size_t k = 0; k < set.size(); ++k)
        if (!describedDisplay(set[k]))
          ignore(entries[k], "no display of this machine is " + identityText(identityOfDisplay(set[k])));
    } else if (stranger != set.end()) {
      // For any other set only the first undescribed display is reported, and the whole set is
      // left out.
      ignore(key, "no display of this machine is " + identityText(identityOfDisplay(*stranger)));
      continue;
    }
    // An empty set is dropped, for instance set 0 of a file without "Displays". `names` is pushed
    // only here, so it stays index-aligned with `sets`.
    if (set.empty()) continue;
    sets.push_back(set);
    names.push_back(std::move(entries));
  }
  if (sets.size() > kMaxKeptSets) {
    // Cuts the trailing "[k]" off a set's first entry name, so "DisplaySets[4][0]" becomes
    // "DisplaySets[4]" and "Displays[0]" becomes "Displays".
    const auto setName = [&](std::size_t i) { return names[i].front().substr(0, names[i].front().rfind('[')); };
    // The sets cut are those at the end, which are the least recently attached. With two over the
    // limit, the report reads "X to Y (2 sets)".
    const std::size_t beyond = sets.size() - kMaxKeptSets;
    ignore(setName(kMaxKeptSets) + (beyond > 1 ? " to " + setName(sets.size() - 1) : "") + " (" +
               std::to_string(beyond) + (beyond > 1 ? " sets)" : " set)"),
           "the window server keeps " + std::to_string(kMaxKeptSets) + " sets of displays, the last attached first");
    sets.resize(kMaxKeptSets);
    names.resize(kMaxKeptSets);
  }
  return sets;
}

std::string notAMode(DisplayID display, std::uint32_t mode) {
  return std::to_string(mode) + " is no mode of display " + std::to_string(display) + ", which keeps the mode it shows";
}

}  // namespace

KeptSetsRead readKeptSets(const Dictionary& file, const IgnorePart& ignore) {
  auto display = [&](const Dictionary& d, const std::string& where) { return displayFrom(ignore, d, where); };
  KeptSetsRead out;
  // sets[0] exists even without "Displays". This lets index 0 always mean "Displays" and
  // setPlaces[i - 1] line up with sets[i].
  out.sets.resize(1);
  if (auto it = file.find("Displays"); it != file.end())
    out.sets.front() = keptSetOf(ignore, state_fields::entriesOf(ignore, it->second, "Displays", display), "Displays",
                                 out.displayPlaces);
  if (auto it = file.find("DisplaySets"); it != file.end()) {
    const Array* sets = it->second.asArray();
    if (!sets) ignore("DisplaySets", shown(it->second) + " is not a list");
    for (std::size_t i = 0; sets && i < sets->size(); ++i) {
      const std::string key = "DisplaySets[" + std::to_string(i) + "]";
      std::vector<std::size_t> places;
      KeptSet set = keptSetOf(ignore, state_fields::entriesOf(ignore, (*sets)[i], key, display, true), key, places);
      // Skipped sets leave gaps in setPlaces. If DisplaySets[1] is empty, setPlaces is {0, 2} and
      // reports still give the file's numbers.
      if (set.empty()) continue;
      out.sets.push_back(std::move(set));
      out.setPlaces.push_back(i);
    }
  }
  return out;
}

std::string setKey(const KeptSet& set) {
  std::vector<std::string> displays;
  for (const KeptDisplay& k : set)
    displays.push_back(identityText(identityOfDisplay(k)) + " unit " +
                       (k.unit ? std::to_string(*k.unit) : std::string("none")));
  // Sorting makes the key independent of the order of the displays. Sets with the same displays
  // and units in a different arrangement share one key, which note() and putSetEntries must allow
  // for.
  std::sort(displays.begin(), displays.end());
  std::string key = kSetKeys;
  // Each display adds "IDENTITY unit N; " (N is "none" when there is no unit), and the key ends
  // with "; ". setEntryNamed parses this form.
  for (const std::string& display : displays) key += display + "; ";
  return key;
}

Value setEntry(const KeptSet& set) {
  Array entries;
  for (const KeptDisplay& k : set) entries.push_back(displayEntry(k));
  return Value(std::move(entries));
}

KeptSet setOf(const Value& entry) {
  // Problems are reported to a handler that does nothing. A malformed entry silently yields a
  // partial or empty set.
  const IgnorePart none = [](const std::string&, const std::string&) {};
  std::vector<std::size_t> places;
  return keptSetOf(none,
                   state_fields::entriesOf(none, entry, "",
                                           [&](const Dictionary& d, const std::string& where) {
                                             return displayFrom(none, d, where);
                                           }),
                   "", places);
}

void putSetEntries(const KeptSetsRead& read, bool displays, Dictionary& keyed) {
  for (const KeptSet& set : read.sets)
    if (!set.empty()) keyed.emplace(setKey(set), setEntry(set));
  if (displays && !read.sets.empty() && !read.sets.front().empty())
    keyed[kAttachedSetKey] = Value(setKey(read.sets.front()));
}

void moveSetsToFile(Dictionary& keyed, const std::vector<std::string>& order, Dictionary& file) {
  auto take = [&keyed](const std::string& key) -> std::optional<Value> {
    // Only keys with the set prefix are taken. An attached-set value naming anything else yields
    // nothing.
    if (!key.starts_with(kSetKeys)) return std::nullopt;
    const auto it = keyed.find(key);
    if (it == keyed.end()) return std::nullopt;
    Value set = std::move(it->second);
    keyed.erase(it);
    return set;
  };
  // The attached set is taken first, so that its entry is gone before the loops below and is not
  // also written to DisplaySets.
  if (const auto attached = keyed.find(kAttachedSetKey); attached != keyed.end()) {
    const std::string key = attached->second.asString() ? *attached->second.asString() : std::string();
    keyed.erase(attached);
    if (auto set = take(key)) file["Displays"] = std::move(*set);
  }
  Array others;
  for (const std::string& key : order)
    if (auto set = take(key)) others.push_back(std::move(*set));
  // Keys with the prefix form one contiguous run starting at lower_bound, because the map is
  // sorted. Sets missing from `order` follow in key order, and erase returns the next iterator.
  for (auto it = keyed.lower_bound(kSetKeys); it != keyed.end() && it->first.starts_with(kSetKeys);) {
    others.push_back(std::move(it->second));
    it = keyed.erase(it);
  }
  if (!others.empty()) file["DisplaySets"] = Value(std::move(others));
}

std::optional<std::string> setEntryNamed(const std::string& key) {
  if (key == kAttachedSetKey) return "which set of displays is attached";
  if (!key.starts_with(kSetKeys)) return std::nullopt;
  // Each display of the key is "IDENTITY unit N; ".
  std::string named = "the set of displays [";
  std::string_view rest(key);
  // sizeof counts the terminating NUL, hence the minus 1.
  rest.remove_prefix(sizeof kSetKeys - 1);
  for (bool first = true; !rest.empty(); first = false) {
    const auto end = rest.find("; ");
    std::string_view display = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    std::string_view unit;
    // The last " unit " splits off the unit. For example, "A unit 0; B unit none; " gives "the set
    // of displays [A (unit 0); B]".
    if (const auto at = display.rfind(" unit "); at != std::string_view::npos) {
      unit = display.substr(at + 6);
      display = display.substr(0, at);
    }
    named += (first ? "" : "; ") + std::string(display);
    if (!unit.empty() && unit != "none") named += " (unit " + std::string(unit) + ")";
  }
  return named + "]";
}

std::vector<std::uint32_t> restoreKeptSets(const KeptSetsRead& read, const IgnorePart& ignore,
                                           std::function<void()> changed) {
  std::vector<std::vector<std::string>> names;
  std::vector<KeptSet> sets = setsToRestore(read, ignore, names);
  auto& server = graphics_detail::WindowServer::shared();
  std::lock_guard lock(server.mutex);
  // This handler captures `names` and `ignore` by reference, so it is valid only while restoreKept
  // runs. It is replaced right after the restore.
  server.keptModeMissing = [&](std::size_t set, std::size_t entry, DisplayID display,
                               std::uint32_t mode) { ignore(names[set][entry] + ".Mode", notAMode(display, mode)); };
  auto displays = server.restoreKept(std::move(sets));
  // Installed only after restoreKept returns, so the restore itself does not reach `changed`.
  server.keptChanged = [changed = std::move(changed)](const KeptSet*) { changed(); };
  // A set restored at a hot plug may lack a mode too: it is named by its display.
  server.keptModeMissing = [ignore](std::size_t, std::size_t, DisplayID display, std::uint32_t mode) {
    ignore("the Mode kept for display " + std::to_string(display) + " in its set", notAMode(display, mode));
  };
  return displays;
}

state_fields::EntryChanges NotedSets::note(const std::vector<KeptSet>& kept, bool attached, const Dictionary& held) {
  state_fields::EntryChanges changed;
  std::vector<std::pair<std::string, KeptSet>> now;
  std::vector<bool> same;  // the set is one noted: its key holds its entry
  now.reserve(kept.size());
  for (const KeptSet& set : kept) {
    if (set.empty()) continue;
    // A set equal to one noted keeps that noted key. Its entry in `held` is taken as current, so
    // it is not written out again.
    const auto noted =
        std::find_if(sets_.begin(), sets_.end(), [&set](const auto& entry) { return entry.second == set; });
    same.push_back(noted != sets_.end());
    now.emplace_back(noted != sets_.end() ? noted->first : setKey(set), set);
  }
  // The views point into the strings of `now`, which is not changed while they are used. When two
  // sets share a key, only the first writes the entry.
  std::set<std::string_view> keys;  // the first set of a key gives its entry
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (!keys.insert(now[i].first).second || same[i]) continue;
    Value entry = setEntry(now[i].second);
    const auto was = held.find(now[i].first);
    if (was == held.end() || !(was->second == entry)) changed.insert_or_assign(now[i].first, std::move(entry));
  }
  for (auto it = held.lower_bound(kSetKeys); it != held.end() && it->first.starts_with(kSetKeys); ++it)
    if (!keys.contains(it->first)) changed.emplace(it->first, std::nullopt);
  std::optional<Value> attachedKey;
  // An empty attached set is recorded as the bare prefix, which is the key of no set. Otherwise
  // now.front() is kept.front(), since only empty sets are skipped.
  if (attached && !kept.empty()) attachedKey = Value(kept.front().empty() ? std::string(kSetKeys) : now.front().first);
  const auto was = held.find(kAttachedSetKey);
  // The attached key is written when it differs from what is held, or removed when there should be
  // none.
  if (attachedKey ? was == held.end() || !(was->second == *attachedKey) : was != held.end())
    changed.insert_or_assign(kAttachedSetKey, std::move(attachedKey));
  sets_ = std::move(now);
  return changed;
}

std::vector<std::string> NotedSets::order() const {
  std::vector<std::string> keys;
  keys.reserve(sets_.size());
  for (const auto& [key, set] : sets_) keys.push_back(key);
  return keys;
}

// `attached` is compared by address, so it must point into `kept` for the attached set to be kept.
std::vector<KeptSet> mergedSets(const std::vector<KeptSet>& kept, const KeptSet* attached, const Dictionary& held,
                                const Dictionary& merged, const std::vector<std::string>& foundOrder,
                                std::vector<std::string>& changedSince) {
  std::vector<KeptSet> sets;
  std::set<std::string> taken;
  for (const KeptSet& set : kept) {
    const std::string key = setKey(set);
    const Value mine = setEntry(set);
    const auto noted = held.find(key);
    const auto there = merged.find(key);
    // A set that differs from its held entry changed in this run. It stays as it is, whatever the
    // merged entry says.
    const bool changed = noted == held.end() || !(noted->second == mine);
    if (changed)
      changedSince.push_back(key);
    else if (there == merged.end() && &set != attached)
      continue;  // the file found no longer keeps it
    taken.insert(key);
    // An unchanged set takes the merged file's version of its entry, unless there is none or it is
    // the same.
    sets.push_back(changed || there == merged.end() || there->second == mine ? set : setOf(there->second));
  }
  auto add = [&](const std::string& key) {
    const auto there = merged.find(key);
    // `taken` stops a set from being added twice. Sets of the file found come in its order, then
    // any others in key order.
    if (there == merged.end() || !taken.insert(key).second) return;
    if (KeptSet set = setOf(there->second); !set.empty()) sets.push_back(std::move(set));
  };
  for (const std::string& key : foundOrder) add(key);
  for (auto it = merged.lower_bound(kSetKeys); it != merged.end() && it->first.starts_with(kSetKeys); ++it)
    add(it->first);
  // Any sets beyond the window server's limit are cut from the end.
  if (sets.size() > kMaxKeptSets) sets.resize(kMaxKeptSets);
  return sets;
}

}  // namespace platform::sim
