/*
 * Gives tests and tools a view into the simulated window server, and a way to change it from
 * outside the app. Most functions take the shared server's mutex and find a display by ID. They
 * then either copy fields into a plain record, or set a fault switch or a value. Changes the
 * system would announce go through the server's announce, using a snapshot taken before the edit.
 * Calls into code with its own locking (the registry, virtual display objects, the main queue) are
 * made with the mutex released.
 */
#include "platform/sim/graphics.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/dispatch.h"
#include "platform/core/notification_names.h"
#include "platform/core/notifications.h"
#include "platform/graphics/detail/window_server.h"
#include "platform/machine/facility_boot.h"
#include "platform/sim/machine.h"

namespace platform::sim {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

std::vector<DisplayID> graphicsDisplayIDs() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  std::vector<DisplayID> ids;
  // IDs follow the server's display list, and disabled displays are included since nothing is
  // filtered.
  for (auto& d : s.displays) ids.push_back(d.id);
  return ids;
}

std::optional<DisplayState> displayState(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // An unknown ID gives no state rather than a failure.
  const SimDisplay* d = s.find(id);
  if (!d) return std::nullopt;
  DisplayState st;
  st.id = d->id;
  st.name = d->description.name;
  st.kind = d->description.kind;
  st.online = d->enabled;
  st.active = s.isActive(*d);
  st.asleep = d->asleep;
  st.main = s.mainID == d->id;
  st.bounds = s.bounds(*d);
  st.rotation = d->rotation;
  st.reportedRotation = d->reportedRotation;
  const auto& mode = d->modes[d->currentMode];
  st.modeIndex = static_cast<int>(d->currentMode);
  st.modeNumber = mode.number;
  st.width = static_cast<int>(mode.width);
  st.height = static_cast<int>(mode.height);
  // A mode counts as HiDPI from a scale of 2 upward, so a scale of 1.5 reads as not HiDPI.
  st.hiDPI = mode.scale >= 2.0f;
  st.refreshRate = mode.refresh;
  st.mirrorOf = d->mirrorOf;
  // The hardware-mirror flag is reported only while the display mirrors another, whatever the
  // stored flag says.
  st.hardwareMirror = d->mirrorOf && d->hardwareMirror;
  // mirroredBy is derived by scanning every display for those whose mirrorOf names this one.
  for (auto& t : s.displays)
    if (t.mirrorOf == d->id) st.mirroredBy.push_back(t.id);
  st.gamma = GammaTables{d->red, d->green, d->blue};
  st.gammaWriter = d->gammaWriter;
  st.systemGammaWrites = d->systemGammaWrites;
  st.hasNativeBrightness = d->description.hasNativeBrightness;
  st.brightness = d->brightness;
  // Observer keys are pairs whose first part is the display ID, and each matching registration
  // counts once.
  for (auto& [key, cb] : s.brightnessObservers)
    if (key.first == d->id) ++st.brightnessObservers;
  st.brightnessChangedHints = d->brightnessChangedHints;
  st.brightnessChangedValues = d->brightnessChangedValues;
  st.forcedGammaSampleCount = d->forcedGammaSampleCount;
  st.hasAmbientLightCompensation = d->description.hasAmbientLightCompensation;
  st.ambientLightCompensationEnabled = d->ambientLightCompensationEnabled;
  st.hdrSupported = d->description.hdrSupported;
  st.hdrEnabled = d->hdrEnabled;
  st.underscanSupported = d->description.underscanSupported;
  st.underscan = d->underscan;
  st.edrCurrent = d->edrCurrent;
  st.edrPotential = d->edrPotential;
  st.edrReference = d->edrReference;
  st.faults = d->faults;
  st.isVirtual = d->virtualDevice;
  return st;
}

NightShiftState nightShiftState() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  NightShiftState st;
  st.supported = s.nightShift.supported;
  st.enabled = s.nightShift.enabled;
  st.strength = s.nightShift.strength;
  st.committedStrength = s.committedStrength;
  st.statusNotifications = s.statusNotifications;
  st.trueToneSupported = s.trueTone.supported;
  st.trueToneAvailable = s.trueTone.available;
  st.trueToneEnabled = s.trueTone.enabled;
  st.faults = s.nightShiftFaults;
  return st;
}

std::vector<TransactionRecord> transactionLog() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // Returns a copy of the whole log, taken under the lock.
  return s.log;
}

std::size_t arrangementSettlings() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.settlings;
}

std::string describeTransaction(const TransactionRecord& r) {
  std::ostringstream out;
  // Each change is written followed by "; ", then the outcome; e.g. a cancelled transaction with
  // one mode change reads "mode 3 #4; cancel".
  for (auto& c : r.changes) {
    switch (c.kind) {
      case ConfigurationChange::Kind::origin:
        out << "origin " << c.display << " (" << c.x << ", " << c.y << ")";
        break;
      case ConfigurationChange::Kind::mirror:
        out << "mirror " << c.display << " of " << c.source;
        break;
      case ConfigurationChange::Kind::mode:
        out << "mode " << c.display << " #" << c.modeNumber;
        break;
      case ConfigurationChange::Kind::enabled:
        out << (c.enabled ? "enable " : "disable ") << c.display;
        break;
    }
    if (c.status != GraphicsStatus::success) out << " refused (" << graphicsStatusName(c.status) << ")";
    out << "; ";
  }
  switch (r.outcome) {
    case TransactionRecord::Outcome::cancelled:
      out << "cancel";
      break;
    case TransactionRecord::Outcome::failed:
    // A failed transaction reads as a completion with its option, then its status in parentheses.
    case TransactionRecord::Outcome::completed: {
      out << "complete ";
      // A missing option prints as "for app only".
      switch (r.option.value_or(ConfigureOption::forAppOnly)) {
        case ConfigureOption::forAppOnly: out << "for app only"; break;
        case ConfigureOption::forSession: out << "for session"; break;
        case ConfigureOption::permanently: out << "permanently"; break;
      }
      if (r.outcome == TransactionRecord::Outcome::failed) out << " (" << graphicsStatusName(r.status) << ")";
      break;
    }
  }
  return out.str();
}

int ambientLightResetCount() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.ambientLightResets;
}

int colorSyncRestoreCount() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.colorSyncRestores;
}

std::vector<AmbientLightCall> ambientLightCalls() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return s.ambientLightCalls;
}

std::string describeAmbientLightCall(const AmbientLightCall& call) {
  switch (call.kind) {
    case AmbientLightCall::Kind::enable:
      // Enable and query share one shape: the display, then its value as on or off.
      return "enable " + std::to_string(call.display) + (call.value ? " on" : " off");
    case AmbientLightCall::Kind::query:
      return "query " + std::to_string(call.display) + (call.value ? " on" : " off");
    case AmbientLightCall::Kind::resetAll:
      return "resetAll";
  }
  // Reached only for a kind outside the enumerators.
  return "?";
}

bool forceGammaSampleCount(DisplayID id, std::optional<std::uint32_t> count) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d) return false;
  // An empty count returns later table reads to the real sample count.
  d->forcedGammaSampleCount = count;
  return true;
}

void setBrightnessNotificationsOffMainQueue(bool offMain) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.brightnessNotificationsOffMain = offMain;
}

bool setDisplayFaults(DisplayID id, const DisplayFaults& faults) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d) return false;
  d->faults = faults;
  return true;
}

void failNextConfiguration(bool on) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.failNextConfiguration = on;
}

void announceUnchangedConfigurations(bool on) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.announceUnchangedConfigurations = on;
}

void failDisplayList(bool on) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.failDisplayList = on;
}

void setNightShiftFaults(const NightShiftFaults& faults) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.nightShiftFaults = faults;
}

bool setBrightnessFromOutside(DisplayID id, double brightness) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  // Only displays with native brightness accept an outside change, and NaN or infinity is refused
  // before the value is narrowed to float.
  if (!d || !d->description.hasNativeBrightness || !std::isfinite(brightness)) return false;
  s.replaceBrightness(*d, static_cast<float>(brightness));
  s.announceBrightness(id);
  return true;
}

bool writeForeignGammaTables(DisplayID id, const GammaTables& tables) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  // A display without gamma tables, or any empty channel, is refused, so resampling always has a
  // source and a non-zero target size.
  if (!d || d->red.empty() || tables.red.empty() || tables.green.empty() || tables.blue.empty()) return false;
  // The display's red table length sets the size of all three channels; e.g. on a 1024-entry
  // display, a 256-entry foreign table is resampled to 1024 entries.
  const std::size_t capacity = d->red.size();
  s.replaceGammaTables(*d, graphics_detail::resample(tables.red, capacity),
                       graphics_detail::resample(tables.green, capacity),
                       graphics_detail::resample(tables.blue, capacity));
  // Marked foreign so that state readers can tell this write from ColorSync's or the system's.
  d->gammaWriter = GammaWriter::foreign;
  return true;
}

bool setExtendedDynamicRange(DisplayID id, double current, double potential, double reference) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d || !std::isfinite(current) || !std::isfinite(potential) || !std::isfinite(reference)) return false;
  d->edrCurrent = current;
  d->edrPotential = potential;
  d->edrReference = reference;
  // The values are stored unclamped, so values below 1 pass through; the announcement names no
  // display.
  s.announce({}, true);
  return true;
}

bool setReportedRotation(DisplayID id, std::optional<double> degrees) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d || (degrees && !std::isfinite(*degrees))) return false;
  // An unchanged value returns early, so no mode-change announcement is made for it.
  if (d->reportedRotation == degrees) return true;
  d->reportedRotation = degrees;
  // The system tells of a turned display as of a mode change.
  s.announce({{id, ReconfigurationFlag::setMode}}, false);
  return true;
}

void setZoom(std::optional<ZoomParameters> zoom) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // An empty zoom clears the parameters and also sets zoomFails, so later queries fail instead of
  // reporting stale values.
  s.zoomFails = !zoom.has_value();
  s.zoom = zoom;
}

void setNightShiftFromOutside(bool enabled, std::optional<double> strength) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // A finite strength is clamped to 0..1 and becomes the committed strength as well; e.g. 1.3
  // stores 1.0. A strength change alone is not announced.
  if (strength && std::isfinite(*strength)) s.nightShift.strength = s.committedStrength = std::clamp(*strength, 0.0, 1.0);
  // Only an actual change of the enabled flag is announced.
  if (s.nightShift.enabled != enabled) {
    s.nightShift.enabled = enabled;
    s.announceNightShift();
  }
}

void setTrueToneFromOutside(bool enabled, std::optional<bool> available) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (available) s.trueTone.available = *available;
  // True Tone changes are stored without any announcement.
  s.trueTone.enabled = enabled;
}

bool setInfoDictionaryEntry(DisplayID id, InfoDictionary which, const std::string& key, std::optional<Value> value) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d) return false;
  // Slot 0 takes Core Display edits and slot 1 takes SkyLight edits, and both writes run for
  // InfoDictionary::both. An empty value is kept as an entry.
  if (which != InfoDictionary::skyLight) d->infoEdits[0][key] = value;
  if (which != InfoDictionary::coreDisplay) d->infoEdits[1][key] = value;
  return true;
}

bool setInfoDictionaryAvailable(DisplayID id, InfoDictionary which, bool available) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d) return false;
  // Uses the same slot rule as the edits: 0 for Core Display, 1 for SkyLight.
  if (which != InfoDictionary::skyLight) d->infoAvailable[0] = available;
  if (which != InfoDictionary::coreDisplay) d->infoAvailable[1] = available;
  return true;
}

Result<void> changeDisplayID(DisplayID oldID, DisplayID newID) {
  {
    auto& s = WindowServer::shared();
    std::lock_guard lock(s.mutex);
    SimDisplay* d = s.find(oldID);
    if (!d) return failure("no display with the ID " + std::to_string(oldID) + " is attached");
    // kNoDisplay and any attached ID are refused, which keeps display IDs unique.
    if (newID == kNoDisplay || s.find(newID))
      return failure("the display ID " + std::to_string(newID) + " cannot be given to display " +
                     std::to_string(oldID));
    // The snapshot taken before the edit lets changesSince work out what to announce.
    auto before = s.snapshot();
    d->id = newID;
    d->description.displayID = newID;
    s.reindex();
    // Mirrors and the main display that named the old ID are moved to the new one, so no reference
    // is left pointing at an ID that no longer exists.
    for (auto& t : s.displays)
      if (t.mirrorOf == oldID) t.mirrorOf = newID;
    if (s.mainID == oldID) s.mainID = newID;
    // Registrations were made for the old ID, which no longer exists.
    std::erase_if(s.brightnessObservers, [&](auto& entry) { return entry.first.first == oldID; });
    s.announce(s.changesSince(std::move(before)), true);
  }
  // Outside the window server's lock: the registry runs its own.
  registryDisplayIDChanged(oldID, newID);
  return {};
}

Result<void> setDisplayAsleep(DisplayID id, bool asleep) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  if (!d) return failure("no display with the ID " + std::to_string(id) + " is attached");
  // Asking for the state the display already has succeeds without any announcement.
  if (d->asleep == asleep) return {};
  auto before = s.snapshot();
  d->asleep = asleep;
  s.announce(s.changesSince(std::move(before)), false);
  return {};
}

std::vector<VirtualDisplayRecord> virtualDisplays() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  std::vector<VirtualDisplayRecord> out;
  for (auto& v : s.virtualDisplays) {
    VirtualDisplayRecord r;
    r.id = v.id;
    r.name = v.descriptor.name;
    r.serial = v.descriptor.serialNum;
    r.vendorID = v.descriptor.vendorID;
    r.productID = v.descriptor.productID;
    r.maxPixelsWide = v.descriptor.maxPixelsWide;
    r.maxPixelsHigh = v.descriptor.maxPixelsHigh;
    r.sizeInMillimeters = v.descriptor.sizeInMillimeters;
    // A descriptor with no queue reports the main queue's label.
    r.queueLabel = v.descriptor.queue ? v.descriptor.queue->label() : mainQueue().label();
    r.hiDPI = v.hiDPI;
    r.modes = v.modes;
    // Current-mode fields are filled only while the server still has the display and the record is
    // online; otherwise they keep their defaults.
    if (const SimDisplay* d = s.find(v.id); d && v.online) {
      r.online = true;
      const auto& mode = d->modes[d->currentMode];
      r.currentModeNumber = mode.number;
      r.currentWidth = mode.width;
      r.currentHeight = mode.height;
      r.currentHiDPI = mode.scale >= 2.0f;
      r.modeCount = static_cast<int>(d->modes.size());
      r.origin = s.bounds(*d).origin;
      // The noUUID fault hides the UUID even for an online display.
      if (!s.virtualFaults.noUUID) r.uuid = d->description.uuid;
    }
    out.push_back(std::move(r));
  }
  return out;
}

int liveVirtualDisplayCount() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.liveVirtualDisplays);
}

void setVirtualDisplayFaults(const VirtualDisplayFaults& faults) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.virtualFaults = faults;
}

void reuseVirtualDisplayIDs(bool on) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.reuseVirtualIDs = on;
}

bool setVirtualDisplayPlacementChanges(const std::vector<ConfigurationChange>& changes) {
  // Any change other than an origin or mode change rejects the whole list before the lock is
  // taken, leaving the previous list in place.
  for (auto& c : changes)
    if (c.kind != ConfigurationChange::Kind::origin && c.kind != ConfigurationChange::Kind::mode) return false;
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.placementChanges = changes;
  return true;
}

Result<void> terminateVirtualDisplay(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // The display is ended before the snapshot, so changesSince reports only what the detach
  // changed.
  if (!s.endVirtualDisplay(id)) return failure("no virtual display with the ID " + std::to_string(id));
  auto before = s.snapshot();
  s.detach(id);
  s.announce(s.changesSince(std::move(before)), true);
  return {};
}

Result<DisplayID> addOtherApplicationVirtualDisplay(const std::string& name, std::uint32_t width,
                                                    std::uint32_t height) {
  // Zero sizes are refused before a serial is taken, so a refusal does not use up a serial.
  if (width == 0 || height == 0) return failure("a virtual display needs a width and a height");
  std::uint32_t serial = 0;
  {
    auto& s = WindowServer::shared();
    std::lock_guard lock(s.mutex);
    // The serial comes from a counter read and bumped under the lock, and the lock is released
    // before the virtual display calls below.
    serial = s.nextOtherApplicationSerial++;
  }
  // The other application's own calls, as any program makes them.
  auto descriptor = VirtualDisplayDescriptor::create();
  auto settings = VirtualDisplaySettings::create();
  if (!descriptor || !settings) return failure("the system refused to make a virtual display");
  descriptor->name = name;
  descriptor->maxPixelsWide = width;
  descriptor->maxPixelsHigh = height;
  // A density of 110 pixels per inch.
  descriptor->sizeInMillimeters = {width * 25.4 / 110.0, height * 25.4 / 110.0};
  descriptor->serialNum = serial;
  descriptor->vendorID = kOtherApplicationVendor;
  descriptor->productID = 1;
  // A single full-size mode at 60 Hz; no HiDPI is asked for.
  settings->modes = {{width, height, 60.0}};
  auto display = VirtualDisplay::create(*descriptor);
  // If creation or applying the settings is refused, nothing is held.
  if (!display || !display->applySettings(*settings)) return failure("the system refused the virtual display");
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // Holding the shared pointer keeps the display alive until removeOtherApplicationVirtualDisplay
  // lets go of it.
  s.otherApplicationDisplays.push_back(display);
  return display->displayID();
}

Result<void> removeOtherApplicationVirtualDisplay(DisplayID id) {
  std::shared_ptr<VirtualDisplay> released;
  {
    auto& s = WindowServer::shared();
    std::lock_guard lock(s.mutex);
    auto& list = s.otherApplicationDisplays;
    // Displays are matched by their current display ID.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& d) { return d->displayID() == id; });
    if (it == list.end()) return failure("no virtual display " + std::to_string(id) + " of another application");
    // The held pointer is moved out and its slot erased while the lock is still held.
    released = std::move(*it);
    list.erase(it);
  }
  // Released outside the lock: its destructor takes it.
  released.reset();
  return {};
}

std::vector<CursorMove> cursorMoves() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // Returns a copy, taken under the lock.
  return s.cursorMoves;
}

void displayProfilesChanged() {
  // The post is queued on the main queue, so observers run later on that queue, not inside this
  // call.
  mainQueue().async(
      [] { NotificationCenter::defaultCenter().post(kDisplayProfilesChangedNotification, applicationObject()); });
}

}  // namespace platform::sim
