#include "platform/machine/kept_monitors.h"

#include <algorithm>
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

bool held(const KeptMonitor& m) { return !m.holder.expired(); }

// One monitor's memory, or why its entry does not read; a stored value that
// does not read is ignored on its own.
Result<KeptMonitor> monitorFrom(const IgnorePart& ignore, const Dictionary& d, const std::string& where) {
  const auto id = state_fields::identityOf(d);
  if (!id) return failure(id.error());
  auto values = d.find("Values");
  if (values == d.end()) return failure("it has no Values");
  if (!values->second.isDictionary()) return failure("Values " + shown(values->second) + " is not a dictionary");
  KeptMonitor m{*id, {}, {}, {}, {}, false, {}, {}, {}};
  if (auto it = d.find("DisplayID"); it != d.end()) {
    if (auto problem = notWithin(it->second, 0, kMaxU32); problem.empty())
      m.displayID = static_cast<std::uint32_t>(*wholeNumber(it->second));
    else
      ignore(where + ".DisplayID", problem);
  }
  for (const auto& [code, value] : *values->second.asDictionary()) {
    const auto parsed = hardware_detail::parseVcpCodeText(code);
    const std::string quoted = core_detail::plistio::quoteForLog(code);  // a hand-edited key may hold anything
    std::string problem = parsed ? notWithin(value, 0, 0xFFFF) : quoted + " is not a VCP code";
    if (problem.empty())
      m.values[*parsed] = static_cast<std::uint16_t>(*wholeNumber(value));
    else
      ignore(where + ".Values." + quoted.substr(1, quoted.size() - 2), problem);
  }
  return m;
}

std::string codeText(std::uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
  return text;
}

Value monitorEntry(const KeptMonitor& m) {
  Dictionary values;
  for (const auto& [code, value] : m.values) values[codeText(code)] = Value(value);
  Dictionary d = state_fields::identityEntry(m.identity);
  if (m.displayID) d["DisplayID"] = Value(*m.displayID);
  d["Values"] = Value(std::move(values));
  return Value(std::move(d));
}

}  // namespace

void readKeptMonitors(const Value& list, std::vector<KeptMonitor>& monitors, const IgnorePart& ignore) {
  auto read = state_fields::entriesOf(ignore, list, "Monitors", [&](const Dictionary& d, const std::string& where) {
    return monitorFrom(ignore, d, where);
  });
  for (auto& [monitor, place] : read) {
    // One monitor at one place has one memory: a second entry is a copy.
    // Entries without a place (files of older runs, one per monitor attached
    // then) are twins' own memories, each kept.
    auto first = std::find_if(monitors.begin(), monitors.end(), [&monitor = monitor](const KeptMonitor& m) {
      return m.identity == monitor.identity && m.displayID && m.displayID == monitor.displayID;
    });
    if (first != monitors.end()) {
      ignore("Monitors[" + std::to_string(place) + "]",
             "a second entry for the monitor of Monitors[" + std::to_string(*first->place) + "]");
      continue;
    }
    monitor.place = place;
    monitor.base = monitor.values;
    monitors.push_back(std::move(monitor));
  }
}

std::vector<AttachedMonitor> attachedMonitors(iokit_detail::RegistryState& r, std::optional<std::uint32_t> only) {
  std::vector<AttachedMonitor> out;
  const double now = secondsSinceReferenceDate();
  for (auto& [handle, fb] : r.framebuffers) {
    auto monitor = std::dynamic_pointer_cast<DdcMonitor>(fb.monitor);
    const auto* node = r.node(handle);
    if (!monitor || !monitor->hasDdc() || !node || node->terminated || (only && fb.displayID != *only)) continue;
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
    for (const auto& [code, entry] : monitor->entries(now)) a.maxima[code] = entry.maximum;
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<std::map<std::uint8_t, std::uint16_t>> giveMemories(std::vector<KeptMonitor>& monitors,
                                                                const std::vector<AttachedMonitor>& attaching,
                                                                const IgnorePart& ignore) {
  std::vector<std::optional<std::size_t>> chosen(attaching.size());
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
  for (std::size_t i = 0; i < attaching.size(); ++i) claim(i, true);
  for (std::size_t i = 0; i < attaching.size(); ++i)
    if (!chosen[i]) claim(i, false);

  std::vector<std::map<std::uint8_t, std::uint16_t>> given(attaching.size());
  for (std::size_t i = 0; i < attaching.size(); ++i) {
    const AttachedMonitor& a = attaching[i];
    if (!chosen[i]) {
      // What it holds as it attaches is no change of this run's: a file found later keeps its own.
      monitors.push_back({a.identity, a.displayID, a.values, a.monitor, {}, true, a.values, a.values, {}});
      continue;
    }
    KeptMonitor& m = monitors[*chosen[i]];
    m.displayID = a.displayID;
    for (const auto& [code, value] : m.values) {
      auto maximum = a.maxima.find(code);
      if (maximum != a.maxima.end() && value > maximum->second) {
        ignore((m.place ? "Monitors[" + std::to_string(*m.place) + "]" : "a monitor's memory") + ".Values." +
                   codeText(code),
               std::to_string(value) + " is above the monitor's maximum " + std::to_string(maximum->second));
        continue;
      }
      given[i][code] = value;
    }
    // What it holds once it took its values back is what the file holds of it.
    m.base = a.values;
    for (const auto& [code, value] : given[i]) m.base[code] = value;
    m.seenHeld = m.base;
  }
  return given;
}

Value monitorsEntry(std::vector<KeptMonitor>& monitors, const std::vector<AttachedMonitor>& attached) {
  Array list;
  for (KeptMonitor& m : monitors) {
    for (const AttachedMonitor& a : attached)
      if (m.holder.lock() == a.monitor) {
        m.values = withChanges(m.base, m.seenHeld, a.values);
        m.heldAtEntry = a.values;
      }
    list.push_back(monitorEntry(m));
  }
  return Value(std::move(list));
}

void keepWhileAway(std::vector<KeptMonitor>& monitors, const std::vector<AttachedMonitor>& going) {
  for (const AttachedMonitor& a : going)
    for (KeptMonitor& m : monitors)
      if (m.holder.lock() == a.monitor) {
        m.values = withChanges(m.base, m.seenHeld, a.values);
        m.holder.reset();
      }
}

MonitorValues withChanges(MonitorValues base, const MonitorValues& before, const MonitorValues& now) {
  for (const auto& [code, value] : now) {
    const auto was = before.find(code);
    if (was == before.end() || was->second != value || !base.contains(code)) base[code] = value;
  }
  return base;
}

void markWritten(std::vector<KeptMonitor>& monitors) {
  for (KeptMonitor& m : monitors) {
    m.base = m.values;
    if (held(m)) m.seenHeld = m.heldAtEntry;
  }
}

void takeFoundMemories(std::vector<KeptMonitor>& monitors, std::vector<KeptMonitor> found) {
  std::erase_if(monitors, [](const KeptMonitor& m) { return !m.attachedThisRun; });
  const std::size_t mine = monitors.size();
  for (KeptMonitor& f : found) {
    const auto own = std::find_if(monitors.begin(), monitors.begin() + static_cast<std::ptrdiff_t>(mine),
                                  [&f](const KeptMonitor& m) {
                                    return m.identity == f.identity && (!f.displayID || m.displayID == f.displayID);
                                  });
    if (own == monitors.begin() + static_cast<std::ptrdiff_t>(mine)) {
      monitors.push_back(std::move(f));
      continue;
    }
    // An attached one puts what it holds that changed on top at its next entry.
    if (!held(*own)) own->values = withChanges(f.values, own->base, own->values);
    own->base = std::move(f.values);
  }
}

}  // namespace platform::sim
