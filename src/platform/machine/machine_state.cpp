// The simulated Mac's own state in its home folder (machine-state.plist), a
// property list of:
//   "Boots"     how many times the machine booted on this home,
//   "BootTime"  the last boot's time, seconds since 1970,
//   "Displays"  the window server's permanent configuration: one dictionary a
//               display of the machine, found again by "VendorID", "ProductID"
//               and "SerialNumber", with "OriginX", "OriginY", "Mode",
//               "Rotation", "Main" and, when mirroring, "MirrorOf" (the
//               source's place in the list) and "PlaceBeforeMirror" ([x, y]),
//   "Monitors"  each DDC/CI monitor's memory: its identity, as above, and
//               "Values" ({"0x10": 30, ...}).
// The window server and the monitors say when what they keep changes; the
// file is written behind, on a queue of its own, half a second after the
// first change (later ones join it), and at the end of a run.
#include "platform/machine/machine_state.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/dispatch.h"
#include "platform/core/log_sink.h"
#include "platform/core/paths.h"
#include "platform/defaults/detail/plist_io.h"
#include "platform/graphics/detail/window_server.h"
#include "platform/hardware/detail/ddc_monitor.h"
#include "platform/iokit/detail/registry_state.h"
#include "platform/machine/facility_boot.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "platform/sim/system.h"

namespace platform::sim {
namespace {

using graphics_detail::KeptDisplay;
using graphics_detail::WindowServer;

constexpr double kSaveDelaySeconds = 0.5;

struct Identity {
  std::uint32_t vendor = 0, model = 0, serial = 0;
  bool operator==(const Identity&) const = default;
};

struct KeptMonitor {
  Identity identity;
  std::map<std::uint8_t, std::uint16_t> values;
};

struct Saver {
  // Guards the fields below; never held while the window server's or the
  // registry's lock is taken, since their changes call in with theirs held.
  std::mutex mutex;
  // One queue writes the file, so that two saves never cross.
  Queue writer = makeSerialQueue("com.apple.machine-state.save");
  std::uint64_t generation = 0;  // bumped by every fresh machine: earlier saves are dropped
  Dictionary file;               // what the file holds, with this run's changes once saved
  bool restore = false;          // the next boot takes back what the file holds
  bool fileKept = false;         // a file that could not be opened is left alone, never written
  bool displaysChanged = false, monitorsChanged = false, saveQueued = false;
  std::vector<KeptDisplay> keptDisplays;  // as read at boot
  std::vector<KeptMonitor> keptMonitors;  // as read at boot
  std::vector<KeptMonitor> absentMonitors;  // read at boot, not attached now: carried over
  RestoredMachineState restored;
};

Saver& saver() {
  static Saver* s = [] {
    auto* created = new Saver;  // never destroyed: a save may still be queued while the process ends
    detail::registerResetHook("machine state", [created] {
      std::lock_guard lock(created->mutex);
      ++created->generation;
      created->file.clear();
      created->fileKept = created->displaysChanged = created->monitorsChanged = created->saveQueued = false;
      created->keptDisplays.clear();
      created->keptMonitors.clear();
      created->absentMonitors.clear();
      created->restored = {};
    });
    return created;
  }();
  return *s;
}

std::string filePath() { return (homeDirectory() / kMachineStateFile).string(); }

// A whole number of the dictionary within [low, high].
template <class T>
std::optional<T> number(const Dictionary& d, const std::string& key, std::int64_t low, std::int64_t high) {
  auto it = d.find(key);
  if (it == d.end()) return std::nullopt;
  auto n = it->second.numberAsInteger();
  if (!n || *n < low || *n > high || it->second.isBool()) return std::nullopt;
  return static_cast<T>(*n);
}

constexpr std::int64_t kMaxU32 = 0xFFFFFFFF;
constexpr std::int64_t kMaxOrigin = 1 << 30;

std::optional<Identity> identityOf(const Dictionary& d) {
  auto vendor = number<std::uint32_t>(d, "VendorID", 0, kMaxU32);
  auto model = number<std::uint32_t>(d, "ProductID", 0, kMaxU32);
  auto serial = number<std::uint32_t>(d, "SerialNumber", 0, kMaxU32);
  if (!vendor || !model || !serial) return std::nullopt;
  return Identity{*vendor, *model, *serial};
}

Dictionary identityEntry(const Identity& id) {
  return {{"VendorID", Value(id.vendor)}, {"ProductID", Value(id.model)}, {"SerialNumber", Value(id.serial)}};
}

std::optional<KeptDisplay> displayFrom(const Dictionary& d, std::size_t count) {
  const auto id = identityOf(d);
  const auto x = number<std::int32_t>(d, "OriginX", -kMaxOrigin, kMaxOrigin);
  const auto y = number<std::int32_t>(d, "OriginY", -kMaxOrigin, kMaxOrigin);
  const auto mode = number<std::uint32_t>(d, "Mode", 0, kMaxU32);
  const auto rotation = number<int>(d, "Rotation", 0, 270);
  auto main = d.find("Main");
  if (!id || !x || !y || !mode || !rotation || *rotation % 90 != 0 || main == d.end() || !main->second.isBool())
    return std::nullopt;
  KeptDisplay k{id->vendor, id->model, id->serial, *x, *y, *mode, *rotation, *main->second.asBool(), {}, {}};
  if (d.count("MirrorOf")) {
    k.mirrorOf = number<std::size_t>(d, "MirrorOf", 0, static_cast<std::int64_t>(count) - 1);
    if (!k.mirrorOf) return std::nullopt;
  }
  if (auto place = d.find("PlaceBeforeMirror"); place != d.end()) {
    const Array* xy = place->second.asArray();
    auto coordinate = [&](std::size_t i) -> std::optional<std::int32_t> {
      if (!xy || xy->size() != 2) return std::nullopt;
      auto n = (*xy)[i].numberAsInteger();
      if (!n || (*xy)[i].isBool() || *n < -kMaxOrigin || *n > kMaxOrigin) return std::nullopt;
      return static_cast<std::int32_t>(*n);
    };
    if (!coordinate(0) || !coordinate(1)) return std::nullopt;
    k.placeBeforeMirror = std::make_pair(*coordinate(0), *coordinate(1));
  }
  return k;
}

Value displayEntry(const KeptDisplay& k) {
  Dictionary d = identityEntry({k.vendor, k.model, k.serial});
  d["OriginX"] = Value(k.originX);
  d["OriginY"] = Value(k.originY);
  d["Mode"] = Value(k.modeNumber);
  d["Rotation"] = Value(k.rotation);
  d["Main"] = Value(k.main);
  if (k.mirrorOf) d["MirrorOf"] = Value(*k.mirrorOf);
  if (k.placeBeforeMirror) d["PlaceBeforeMirror"] = Value(Array{Value(k.placeBeforeMirror->first), Value(k.placeBeforeMirror->second)});
  return Value(std::move(d));
}

std::optional<KeptMonitor> monitorFrom(const Dictionary& d) {
  const auto id = identityOf(d);
  auto values = d.find("Values");
  if (!id || values == d.end() || !values->second.isDictionary()) return std::nullopt;
  KeptMonitor m{*id, {}};
  for (const auto& [code, value] : *values->second.asDictionary()) {
    auto parsed = hardware::parseVcpCodeText(code);
    auto n = value.numberAsInteger();
    if (!parsed || !n || value.isBool() || *n < 0 || *n > 0xFFFF) return std::nullopt;
    m.values[*parsed] = static_cast<std::uint16_t>(*n);
  }
  return m;
}

Value monitorEntry(const KeptMonitor& m) {
  Dictionary values;
  for (const auto& [code, value] : m.values) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
    values[text] = Value(value);
  }
  Dictionary d = identityEntry(m.identity);
  d["Values"] = Value(std::move(values));
  return Value(std::move(d));
}

// Each entry of the list `key` that `parse` reads; the others are logged and passed over.
template <class Parse>
auto entriesOf(const Dictionary& file, const std::string& key, Parse parse) {
  std::vector<typename decltype(parse(Dictionary{}, 0))::value_type> out;
  auto it = file.find(key);
  if (it == file.end()) return out;
  const Array* list = it->second.asArray();
  if (!list) {
    logInfo("Machine state file " + filePath() + ": " + key + " is not a list; it was passed over");
    return out;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Dictionary* entry = (*list)[i].asDictionary();
    auto parsed = entry ? parse(*entry, list->size()) : std::nullopt;
    if (parsed)
      out.push_back(std::move(*parsed));
    else
      logInfo("Machine state file " + filePath() + ": " + key + "[" + std::to_string(i) +
              "] does not read as what it keeps; it was passed over");
  }
  return out;
}

// Reads the file into `s` (its lock held); a problem is logged and noted, and the machine boots clean.
void readFile(Saver& s) {
  std::string error;
  plistio::ReadFailure failure = plistio::ReadFailure::unreadable;
  const auto resolved = resolvedHomePath(kMachineStateFile);
  std::optional<Dictionary> read;
  if (!resolved)
    error = kLeadsOutsideTheHome;
  else
    read = plistio::readDictionary(resolved->string(), error, failure);
  if (read) {
    s.file = std::move(*read);
    s.keptDisplays = entriesOf(s.file, "Displays", displayFrom);
    s.keptMonitors = entriesOf(s.file, "Monitors", [](const Dictionary& d, std::size_t) { return monitorFrom(d); });
    return;
  }
  if (failure == plistio::ReadFailure::missing) return;
  s.restored.problem = filePath() + " could not be read (" + error + ")";
  if (failure != plistio::ReadFailure::corrupt || !resolved) {
    // Nothing says the file is bad: it is left as it is, and nothing is saved over it.
    s.fileKept = true;
    logInfo("Machine state file " + filePath() + " could not be opened (" + error +
            "); it was left as it is and the machine boots from its description without keeping its state");
    return;
  }
  std::error_code ec;
  std::string aside = resolved->string() + ".corrupt";
  for (int n = 1; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n)
    aside = resolved->string() + ".corrupt-" + std::to_string(n);
  std::filesystem::rename(*resolved, aside, ec);
  s.fileKept = static_cast<bool>(ec);
  logInfo("Machine state file " + filePath() + " could not be read (" + error + "); " +
          (ec ? "it could not be moved aside (" + ec.message() + ") and was left as it is"
              : "it was moved to " + aside) +
          " and the machine boots from its description");
}

// This boot's time: the clock's, or on the virtual clock (which starts at the
// same moment every run) the first boot's plus one second a boot; never at or
// before the last boot this home saw.
BootTime bootTimeAfter(const Dictionary& file) {
  const auto boots = number<std::int64_t>(file, "Boots", 0, 1ll << 40).value_or(0);
  double seconds = isVirtualClock() ? static_cast<double>(kFirstBootTime.seconds + boots) +
                                          static_cast<double>(kFirstBootTime.microseconds) / 1e6
                                    : secondsSince1970();
  if (auto last = file.find("BootTime"); last != file.end())
    if (auto at = last->second.numberAsDouble(); at && std::isfinite(*at) && seconds < *at + 1) seconds = *at + 1;
  const double whole = std::floor(seconds);
  return BootTime{static_cast<long>(whole), static_cast<long>(std::lround((seconds - whole) * 1e6)) % 1000000};
}

void write(const Dictionary& file) {
  std::string error;
  const auto path = resolvedHomePath(kMachineStateFile, FinalLink::keep);
  if (!path)
    error = kLeadsOutsideTheHome;
  else if (plistio::writeDictionary(path->string(), file, error))
    return;
  logInfo("Machine state file " + filePath() + " could not be written: " + error);
}

// The memory of every DDC/CI monitor attached now, in registry order.
std::vector<std::pair<std::uint32_t, KeptMonitor>> attachedMonitors(bool withValues) {
  auto& r = iokit_detail::state();
  std::lock_guard lock(r.mutex);
  std::vector<std::pair<std::uint32_t, KeptMonitor>> out;
  const double now = secondsSinceReferenceDate();
  for (auto& [handle, fb] : r.framebuffers) {
    auto* monitor = dynamic_cast<hardware::DdcMonitor*>(fb.monitor.get());
    const auto* node = r.node(handle);
    if (!monitor || !monitor->hasDdc() || !node || node->terminated) continue;
    const Dictionary& p = r.node(fb.display)->properties;
    auto property = [&](const char* key) {
      auto it = p.find(key);
      return it == p.end() ? 0u : static_cast<std::uint32_t>(it->second.numberAsInteger().value_or(0));
    };
    KeptMonitor m{{property("DisplayVendorID"), property("DisplayProductID"), property("DisplaySerialNumber")}, {}};
    if (withValues) m.values = monitor->storedValues(now);
    out.emplace_back(fb.displayID, std::move(m));
  }
  return out;
}

void save(std::uint64_t generation);

void changed(bool displays) {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  (displays ? s.displaysChanged : s.monitorsChanged) = true;
  if (s.saveQueued || s.fileKept) return;
  s.saveQueued = true;
  s.writer.asyncAfter(kSaveDelaySeconds, [generation = s.generation] { save(generation); });
}

// Writes what changed since the last save; on the writer queue.
void save(std::uint64_t generation) {
  auto& s = saver();
  bool displays = false, monitors = false;
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation || s.fileKept) return;
    s.saveQueued = false;
    displays = std::exchange(s.displaysChanged, false);
    monitors = std::exchange(s.monitorsChanged, false);
  }
  if (!displays && !monitors) return;
  Array displayList, monitorList;
  if (displays) {
    auto& server = WindowServer::shared();
    std::lock_guard lock(server.mutex);
    for (const KeptDisplay& k : server.kept) displayList.push_back(displayEntry(k));
  }
  if (monitors)
    for (auto& [id, m] : attachedMonitors(true)) monitorList.push_back(monitorEntry(m));
  Dictionary file;
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return;
    if (displays) s.file["Displays"] = Value(std::move(displayList));
    if (monitors) {
      for (const KeptMonitor& m : s.absentMonitors) monitorList.push_back(monitorEntry(m));
      s.file["Monitors"] = Value(std::move(monitorList));
    }
    file = s.file;
  }
  write(file);
}

}  // namespace

void machineStateChanged(MachineStatePart part) { changed(part == MachineStatePart::displays); }

void useKeptMachineState(bool restore) {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  s.restore = restore;
}

void readMachineState() {
  auto& s = saver();
  std::lock_guard lock(s.mutex);
  if (s.restore) readFile(s);
  setBootTime(bootTimeAfter(s.file));
}

void restoreMachineState() {
  auto& s = saver();
  std::vector<KeptDisplay> keptDisplays;
  std::vector<KeptMonitor> keptMonitors;
  {
    std::lock_guard lock(s.mutex);
    keptDisplays = s.keptDisplays;
    keptMonitors = s.keptMonitors;
  }
  std::vector<std::uint32_t> displays, monitors;
  {
    auto& server = WindowServer::shared();
    std::lock_guard lock(server.mutex);
    if (!keptDisplays.empty()) displays = server.restoreKept(keptDisplays);
    server.keptChanged = [] { machineStateChanged(MachineStatePart::displays); };
  }
  // Each kept monitor goes to the first attached monitor of its identity not given one yet.
  std::vector<bool> given(keptMonitors.size(), false);
  {
    auto& r = iokit_detail::state();
    for (auto& [id, attached] : attachedMonitors(false)) {
      for (std::size_t k = 0; k < keptMonitors.size(); ++k) {
        if (given[k] || !(keptMonitors[k].identity == attached.identity)) continue;
        given[k] = true;
        std::lock_guard lock(r.mutex);
        auto* fb = r.framebufferOf(id);
        auto* monitor = fb ? dynamic_cast<hardware::DdcMonitor*>(fb->monitor.get()) : nullptr;
        if (monitor && monitor->restoreStoredValues(keptMonitors[k].values) > 0) monitors.push_back(id);
        break;
      }
    }
  }
  std::lock_guard lock(s.mutex);
  for (std::size_t k = 0; k < keptMonitors.size(); ++k)
    if (!given[k]) s.absentMonitors.push_back(keptMonitors[k]);
  s.restored.displays = std::move(displays);
  s.restored.monitors = std::move(monitors);
  if (s.fileKept) return;
  // The boot itself is kept at once: the next boot counts from it.
  const auto boots = number<std::int64_t>(s.file, "Boots", 0, 1ll << 40).value_or(0);
  const auto boot = kernelBootTime().value_or(kFirstBootTime);
  s.file["Boots"] = Value(boots + 1);
  s.file["BootTime"] = Value(static_cast<double>(boot.seconds) + static_cast<double>(boot.microseconds) / 1e6);
  write(s.file);
}

const RestoredMachineState& restoredMachineState() { return saver().restored; }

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
