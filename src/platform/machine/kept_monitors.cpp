/*
 * Keeps each DDC monitor's stored VCP values across restarts, in two forms. One is the file's
 * Monitors list, read by readKeptMonitors and rebuilt by monitorsList. The other is keyed entries
 * named by identity, by display or rank among placeless twins, then a unit separator and the code;
 * putMonitorEntries writes these. When monitors attach, attachedMonitors reads them from the
 * registry and giveMemories binds each to a kept memory through a weak holder. takeAttachedValues
 * and memoryChanges turn later changes into per-key changes, takeMonitorEntries adopts keyed
 * entries back, and keepWhileAway frees a departing monitor's memory for its return.
 */
#include "platform/machine/kept_monitors.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/detail/plist_io.h"

namespace platform::sim {
namespace {

using hardware_detail::DdcMonitor;
using state_fields::IgnorePart;
using state_fields::kMaxU32;
using state_fields::notWithin;
using state_fields::shown;
using state_fields::wholeNumber;

// A memory is held while the monitor that claimed it is alive; giveMemories skips held memories
// and takeMonitorEntries keeps them even when the keyed entries lack them.
bool held(const KeptMonitor& m) { return !m.holder.expired(); }

// One monitor's memory, or why its entry does not read; a stored value that
// does not read is ignored on its own.
Result<KeptMonitor> monitorFrom(const IgnorePart& ignore, const Dictionary& d, const std::string& where) {
  // An identity and a Values dictionary are needed for the entry to count at all; a DisplayID or a
  // value that does not read is only dropped on its own.
  const auto id = state_fields::identityOf(d);
  if (!id) return failure(id.error());
  auto values = d.find("Values");
  if (values == d.end()) return failure("it has no Values");
  if (!values->second.isDictionary()) return failure("Values " + shown(values->second) + " is not a dictionary");
  KeptMonitor m{.identity = *id, .displayID = {}, .values = {}, .holder = {}, .place = {}, .attachedThisRun = false};
  if (auto it = d.find("DisplayID"); it != d.end()) {
    // A DisplayID outside 0 to the largest 32-bit value is reported and left empty, so the memory
    // reads as one without a place.
    if (auto problem = notWithin(it->second, 0, kMaxU32); problem.empty())
      m.displayID = static_cast<std::uint32_t>(*wholeNumber(it->second));
    else
      ignore(where + ".DisplayID", problem);
  }
  for (const auto& [code, value] : *values->second.asDictionary()) {
    const auto parsed = hardware_detail::parseVcpCodeText(code);
    const std::string quoted = core_detail::plistio::quoteForLog(code);  // a hand-edited key may hold anything
    // A value is kept only when its key parses as a VCP code and it is a whole number from 0 to
    // 0xFFFF; a bad key is reported without its value being checked.
    std::string problem = parsed ? notWithin(value, 0, 0xFFFF) : quoted + " is not a VCP code";
    // The log path drops the first and last characters of the quoted key, the marks quoteForLog
    // puts around it.
    if (problem.empty())
      m.values[*parsed] = static_cast<std::uint16_t>(*wholeNumber(value));
    else
      ignore(where + ".Values." + quoted.substr(1, quoted.size() - 2), problem);
  }
  return m;
}

std::string codeText(std::uint8_t code) {
  char text[8];
  // Writes a code as 0x and two uppercase hex digits, as 0x0A for 10; the eight bytes hold these
  // four characters and the terminator.
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
  return text;
}

// Builds a Monitors list entry in the form monitorFrom reads back: the identity fields, DisplayID
// only when the memory has a place, and Values keyed by codeText.
Value monitorEntry(const KeptMonitor& m) {
  Dictionary values;
  for (const auto& [code, value] : m.values) values[codeText(code)] = Value(value);
  Dictionary d = state_fields::identityEntry(m.identity);
  if (m.displayID) d["DisplayID"] = Value(*m.displayID);
  d["Values"] = Value(std::move(values));
  return Value(std::move(d));
}

}  // namespace

std::vector<KeptMonitor> readKeptMonitors(const Dictionary& file, const IgnorePart& ignore) {
  std::vector<KeptMonitor> monitors;
  const auto list = file.find("Monitors");
  // A file without Monitors keeps no memories; entriesOf yields each entry the reader takes, with
  // its index in the list.
  if (list == file.end()) return monitors;
  auto read = state_fields::entriesOf(ignore, list->second, "Monitors",
                                      [&](const Dictionary& d, const std::string& where) {
                                        return monitorFrom(ignore, d, where);
                                      });
  for (auto& [monitor, place] : read) {
    // One monitor at one place has one memory: a second entry is a copy.
    // Entries without a place (files of older runs, one per monitor attached
    // then) are twins' own memories, each kept.
    auto first = std::find_if(monitors.begin(), monitors.end(), [&monitor = monitor](const KeptMonitor& m) {
      return m.identity == monitor.identity && m.displayID && m.displayID == monitor.displayID;
    });
    // The earliest entry at a place wins; each later one is reported with both indices and
    // dropped.
    if (first != monitors.end()) {
      ignore("Monitors[" + std::to_string(place) + "]",
             "a second entry for the monitor of Monitors[" + std::to_string(*first->place) + "]");
      continue;
    }
    // place is the list index, used in log paths and copy reports; memories made at attach time
    // have none.
    monitor.place = place;
    monitors.push_back(std::move(monitor));
  }
  return monitors;
}

// Collects the DDC monitors behind live framebuffers, narrowed to one display by asked.at and to
// given monitor objects by asked.among; identity comes from the display node's vendor, product and
// serial properties, each 0 when missing or not a number.
std::vector<AttachedMonitor> attachedMonitors(iokit_detail::RegistryState& r, const AskedMonitors& asked) {
  std::vector<AttachedMonitor> out;
  // One clock reading is passed to every monitor's storedValues and entries.
  const double now = secondsSinceReferenceDate();
  for (auto& [handle, fb] : r.framebuffers) {
    if (asked.at && fb.displayID != *asked.at) continue;
    auto monitor = std::dynamic_pointer_cast<DdcMonitor>(fb.monitor);
    if (!monitor || (asked.among && !asked.among->contains(monitor.get()))) continue;
    const auto* node = r.node(handle);
    // Monitors without DDC, and framebuffers whose node is gone or terminated, are left out.
    if (!monitor->hasDdc() || !node || node->terminated) continue;
    const Dictionary& p = r.node(fb.display)->properties;
    auto property = [&](const char* key) {
      auto it = p.find(key);
      return it == p.end() ? 0u : static_cast<std::uint32_t>(it->second.numberAsInteger().value_or(0));
    };
    AttachedMonitor a{monitor,
                      {property("DisplayVendorID"), property("DisplayProductID"), property("DisplaySerialNumber")},
                      fb.displayID,
                      monitor->storedValues(now),
                      {}};
    // Maxima are read only when asked for; an empty map makes giveMemories check no value against
    // a maximum.
    if (asked.maxima)
      for (const auto& [code, entry] : monitor->entries(now)) a.maxima[code] = entry.maximum;
    out.push_back(std::move(a));
  }
  return out;
}

// Binds each attaching monitor to at most one unheld kept memory of its identity, and returns the
// values to restore, indexed like attaching.
std::vector<std::map<std::uint8_t, std::uint16_t>> giveMemories(std::vector<KeptMonitor>& monitors,
                                                                const std::vector<AttachedMonitor>& attaching,
                                                                const IgnorePart& ignore) {
  std::vector<std::optional<std::size_t>> chosen(attaching.size());
  // claim takes the first unheld memory that fits and marks it held, so no memory goes to two
  // monitors and no monitor gets two.
  auto claim = [&](std::size_t i, bool sameDisplay) {
    for (std::size_t k = 0; k < monitors.size() && !chosen[i]; ++k) {
      KeptMonitor& m = monitors[k];
      if (held(m) || !(m.identity == attaching[i].identity) || (sameDisplay && m.displayID != attaching[i].displayID))
        continue;
      m.holder = attaching[i].monitor;
      m.attachedThisRun = true;
      chosen[i] = k;
    }
  };
  // Every monitor tries its exact place before any falls back to identity alone: with memories X@2
  // and X@9 and monitors X at 1 and 2, the one at 2 gets X@2 and the one at 1 gets X@9, where
  // falling back monitor by monitor would hand X@2 to the one at 1.
  for (std::size_t i = 0; i < attaching.size(); ++i) claim(i, true);
  for (std::size_t i = 0; i < attaching.size(); ++i)
    if (!chosen[i]) claim(i, false);

  std::vector<std::map<std::uint8_t, std::uint16_t>> given(attaching.size());
  for (std::size_t i = 0; i < attaching.size(); ++i) {
    const AttachedMonitor& a = attaching[i];
    // A monitor with no memory gets a new one made from its current values, with no place, and its
    // given map stays empty.
    if (!chosen[i]) {
      monitors.push_back({.identity = a.identity,
                          .displayID = a.displayID,
                          .values = a.values,
                          .holder = a.monitor,
                          .place = std::nullopt,
                          .attachedThisRun = true});
      continue;
    }
    KeptMonitor& m = monitors[*chosen[i]];
    // The memory moves to the display the monitor is at now, which renames its keyed entries from
    // then on.
    m.displayID = a.displayID;
    for (const auto& [code, value] : m.values) {
      auto maximum = a.maxima.find(code);
      // A kept value above the monitor's maximum, as 120 where the maximum is 100, is reported and
      // not restored, but it stays in the memory.
      if (maximum != a.maxima.end() && value > maximum->second) {
        ignore((m.place ? "Monitors[" + std::to_string(*m.place) + "]" : "a monitor's memory") + ".Values." +
                   codeText(code),
               std::to_string(value) + " is above the monitor's maximum " + std::to_string(maximum->second));
        continue;
      }
      given[i][code] = value;
    }
  }
  return given;
}

namespace {

// What the names of the memories of one identity start with.
std::string identityName(const state_fields::Identity& id) {
  // The identity's vendor, model and serial joined by colons after kMonitorKeys, as 12:34:56 after
  // the prefix.
  return std::string(kMonitorKeys) + std::to_string(id.vendor) + ":" + std::to_string(id.model) + ":" +
         std::to_string(id.serial);
}

// The name of a memory among the keyed entries: its identity, and where it
// was last attached (a memory of an older run's file, which keeps no place,
// by how many of its identity without one come before it).
std::string memoryName(const std::vector<KeptMonitor>& monitors, std::size_t i) {
  const KeptMonitor& m = monitors[i];
  std::string name = identityName(m.identity);
  if (m.displayID) return name + "@" + std::to_string(*m.displayID);
  // The count depends on the order of monitors: the third placeless memory of an identity is #2,
  // and becomes #1 if an earlier one gains a DisplayID.
  std::size_t before = 0;
  for (std::size_t k = 0; k < i; ++k)
    if (!monitors[k].displayID && monitors[k].identity == m.identity) ++before;
  return name + "#" + std::to_string(before);
}

// The memory a name (memoryName) names, without its values; none for a name
// that is not one.
std::optional<KeptMonitor> memoryNamed(std::string_view name) {
  // Both callers pass names already checked to start with kMonitorKeys; only its length is dropped
  // here.
  name.remove_prefix(sizeof kMonitorKeys - 1);
  const char* at = name.data();
  const char* const end = name.data() + name.size();
  // The next number, after `separator` when one is asked for.
  auto number = [&](char separator) -> std::optional<std::uint32_t> {
    if (separator) {
      if (at == end || *at != separator) return std::nullopt;
      ++at;
    }
    std::uint32_t n = 0;
    // from_chars fails on a missing digit or a number beyond 32 bits, and any such fault refuses
    // the whole name.
    const auto [next, fault] = std::from_chars(at, end, n);
    if (fault != std::errc()) return std::nullopt;
    at = next;
    return n;
  };
  const auto vendor = number(0), model = number(':'), serial = number(':');
  // After the serial only @ or # may follow, then one number and nothing more: 12:34:56@7 is the
  // memory at display 7, 12:34:56#1 the second placeless one, and 12:34:56@7x or a bare 12:34:56
  // names nothing.
  if (!vendor || !model || !serial || at == end) return std::nullopt;
  const bool placed = *at == '@';
  const auto last = number(placed ? '@' : '#');
  if (!last || at != end) return std::nullopt;
  return KeptMonitor{.identity = {*vendor, *model, *serial},
                     .displayID = placed ? std::optional(*last) : std::nullopt,
                     .values = {},
                     .holder = {},
                     .place = std::nullopt,
                     .attachedThisRun = false};
}

// The VCP code and value of a keyed entry of a memory (its key's last part
// the code); none for one that does not read.
std::optional<std::pair<std::uint8_t, std::uint16_t>> codeValue(const std::string& key, std::size_t split,
                                                                const Value& value) {
  // The code is what follows the separator at split; a value that is not a whole number leaves the
  // entry unread.
  const auto code = hardware_detail::parseVcpCodeText(key.substr(split + 1));
  const auto number = state_fields::wholeNumber(value);
  if (!code || !number) return std::nullopt;
  return std::pair{*code, static_cast<std::uint16_t>(*number)};
}

// The values `keyed` holds of the memory `name`: false when it holds none.
bool valuesIn(const Dictionary& keyed, const std::string& name, MonitorValues& values) {
  // The unit separator closes the name, so the memory @1 does not take the entries of @12.
  const std::string prefix = name + "\x1F";
  for (auto it = keyed.lower_bound(prefix); it != keyed.end() && it->first.starts_with(prefix); ++it)
    if (const auto read = codeValue(it->first, name.size(), it->second)) values[read->first] = read->second;
  // Also false when every entry under the name fails to read; monitorsList then leaves the memory
  // out.
  return !values.empty();
}

// The memories `keyed` holds, by their names, each with its values; but
// those named in `skip`.
std::map<std::string, KeptMonitor> memoriesIn(const Dictionary& keyed, const std::set<std::string>& skip = {}) {
  std::map<std::string, KeptMonitor> out;
  // Keys are sorted, so starting at the prefix and stopping at the first key without it visits
  // every keyed memory entry and nothing else.
  for (auto it = keyed.lower_bound(kMonitorKeys); it != keyed.end() && it->first.starts_with(kMonitorKeys); ++it) {
    const auto split = it->first.rfind('\x1F');
    // A key whose last separator leaves nothing after the prefix has no name and is skipped.
    if (split < sizeof kMonitorKeys) continue;
    const std::string name = it->first.substr(0, split);
    const auto read = codeValue(it->first, split, it->second);
    // Unreadable values and skipped names are passed over before the name is parsed, so a name
    // with only bad values yields no memory.
    if (!read || skip.contains(name)) continue;
    auto found = out.find(name);
    if (found == out.end()) {
      auto memory = memoryNamed(name);
      // A name memoryNamed refuses is dropped, and so is each later key under the same name.
      if (!memory) continue;
      found = out.emplace(name, std::move(*memory)).first;
    }
    found->second.values[read->first] = read->second;
  }
  return out;
}

}  // namespace

// Writes or overwrites one keyed entry per stored value, named by memoryName, the separator and
// codeText; with only set, only that identity's memories are written. Keys of codes or memories no
// longer kept are not removed here, which is left to memoryChanges.
void putMonitorEntries(const std::vector<KeptMonitor>& monitors, Dictionary& keyed,
                       const state_fields::Identity* only) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const KeptMonitor& m = monitors[i];
    if (only && !(m.identity == *only)) continue;
    const std::string name = memoryName(monitors, i) + "\x1F";
    for (const auto& [code, value] : m.values) keyed[name + codeText(code)] = Value(value);
  }
}

state_fields::EntryChanges memoryChanges(const Dictionary& held, const std::vector<KeptMonitor>& monitors,
                                         const state_fields::Identity* only) {
  // The entries the memories would have now, to be compared with held.
  Dictionary now;
  putMonitorEntries(monitors, now, only);
  state_fields::EntryChanges changed;
  // The memories of one identity are named "IDENTITY@DISPLAY" or "IDENTITY#N".
  auto gone = [&](const std::string& prefix) {
    for (auto it = held.lower_bound(prefix); it != held.end() && it->first.starts_with(prefix); ++it)
      if (!now.contains(it->first)) changed.emplace(it->first, std::nullopt);
  };
  // Each prefix ends with @ or #, so the identity 1:2:3 does not sweep up the entries of 1:2:34.
  if (only) {
    gone(identityName(*only) + "@");
    gone(identityName(*only) + "#");
  } else {
    gone(kMonitorKeys);
  }
  // Added or changed keys carry their value; a key gone from the memories carries none.
  for (auto& [key, value] : now)
    if (const auto was = held.find(key); was == held.end() || !(was->second == value))
      changed.emplace(key, std::move(value));
  return changed;
}

// Finds each attached monitor's memory through its live holder and records every code the monitor
// dropped, added or changed as a keyed change, then gives the memory the monitor's values;
// insert_or_assign lets a later change to a key replace an earlier one in changed.
void takeAttachedValues(std::vector<KeptMonitor>& monitors, const std::vector<AttachedMonitor>& attached,
                        state_fields::EntryChanges& changed) {
  std::map<const DdcMonitor*, std::size_t> memoryOf;
  for (std::size_t i = 0; i < monitors.size(); ++i)
    if (const auto holder = monitors[i].holder.lock()) memoryOf.emplace(holder.get(), i);
  for (const AttachedMonitor& a : attached) {
    const auto memory = memoryOf.find(a.monitor.get());
    if (memory == memoryOf.end()) continue;
    const std::size_t i = memory->second;
    KeptMonitor& m = monitors[i];
    // Equal maps add no change.
    if (m.values == a.values) continue;
    const std::string name = memoryName(monitors, i) + "\x1F";
    for (const auto& [code, value] : m.values)
      if (!a.values.contains(code)) changed.insert_or_assign(name + codeText(code), std::nullopt);
    for (const auto& [code, value] : a.values)
      if (const auto was = m.values.find(code); was == m.values.end() || was->second != value)
        changed.insert_or_assign(name + codeText(code), Value(value));
    m.values = a.values;
  }
}

// Describes a keyed memory entry for a log line; none for a key that is not one.
std::optional<std::string> memoryEntryNamed(const std::string& key) {
  if (!key.starts_with(kMonitorKeys)) return std::nullopt;
  const auto split = key.rfind('\x1F');
  if (split < sizeof kMonitorKeys) return std::nullopt;
  const std::string name = key.substr(0, split);
  const auto memory = memoryNamed(name);
  if (!memory) return std::nullopt;
  const std::string identity = "(" + state_fields::identityText(memory->identity) + ")";
  if (memory->displayID)
    return "the monitor at display " + std::to_string(*memory->displayID) + " " + identity + ", code " +
           key.substr(split + 1);
  // A memory of an older run's file, which keeps no place: which of its identity it is.
  const auto before = std::stoul(name.substr(name.rfind('#') + 1));
  // The number after # was parsed by memoryNamed; #0 adds nothing, and #1 reads as memory 2 of its
  // identity.
  return "the monitor " + identity + (before ? ", memory " + std::to_string(before + 1) + " of its identity" : "") +
         ", code " + key.substr(split + 1);
}

// Rebuilds the Monitors list from the keyed entries. Memories named by monitors come first, in
// that order, each name once and only when keyed holds values for it. Any other keyed memories
// follow in name order.
Value monitorsList(const Dictionary& keyed, const std::vector<KeptMonitor>& monitors) {
  Array list;
  std::set<std::string> listed;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    std::string name = memoryName(monitors, i);
    KeptMonitor m{.identity = monitors[i].identity,
                  .displayID = monitors[i].displayID,
                  .values = {},
                  .holder = {},
                  .place = std::nullopt,
                  .attachedThisRun = false};
    if (valuesIn(keyed, name, m.values) && listed.insert(std::move(name)).second) list.push_back(monitorEntry(m));
  }
  for (const auto& [name, m] : memoriesIn(keyed, listed)) list.push_back(monitorEntry(m));
  return Value(std::move(list));
}

// Adopts the keyed entries as the memories: a held memory keeps its live values and an unheld one
// takes the keyed values. A memory without keyed entries stays only while held, and keyed memories
// that no name matched are appended in name order with no place.
void takeMonitorEntries(std::vector<KeptMonitor>& monitors, const Dictionary& keyed) {
  auto memories = memoriesIn(keyed);
  std::vector<KeptMonitor> kept;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const auto it = memories.find(memoryName(monitors, i));
    KeptMonitor& m = monitors[i];
    if (it == memories.end()) {
      if (held(m)) kept.push_back(std::move(m));
      continue;
    }
    if (!held(m)) m.values = std::move(it->second.values);
    kept.push_back(std::move(m));
    // Erasing the match leaves only keyed memories that no kept memory names.
    memories.erase(it);
  }
  for (auto& [key, m] : memories) kept.push_back(std::move(m));
  monitors = std::move(kept);
}

// Records a departing monitor's last values, then releases its memory for giveMemories when the
// monitor returns; takeAttachedValues must run first because it finds memories through the holders
// that the reset clears.
void keepWhileAway(std::vector<KeptMonitor>& monitors, const std::vector<AttachedMonitor>& going,
                   state_fields::EntryChanges& changed) {
  takeAttachedValues(monitors, going, changed);
  for (const AttachedMonitor& a : going)
    for (KeptMonitor& m : monitors)
      if (m.holder.lock() == a.monitor) m.holder.reset();
}

}  // namespace platform::sim
