/*
 * Manages virtual displays inside the shared simulated window server, always under its mutex.
 * create checks the descriptor, picks a free display ID and records an entry that names the new
 * object as its owner. applySettings turns the settings into a mode list. It then either attaches
 * a new display or replaces the modes of the attached one, and afterwards rearranges, settles and
 * announces the changes. The destructor removes the entry and detaches the display, but only while
 * the object still owns its ID and the window server is the one it was made on. The generation
 * check and the owner pointer keep a stale object from touching a display that now has its ID.
 */
#include "platform/graphics/virtual_display.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/graphics/detail/window_server.h"
#include "platform/graphics/display_info.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::VirtualDisplayEntry;
using graphics_detail::WindowServer;

namespace {

// Linear search of the virtual-display entries by ID; null when no entry has it.
VirtualDisplayEntry* entry(WindowServer& s, DisplayID id) {
  for (auto& v : s.virtualDisplays)
    if (v.id == id) return &v;
  return nullptr;
}

// The mode list of the settings: each mode at 1x, then at 2x when HiDPI and its
// pixels fit the maximum. Empty when a 1x mode does not fit.
std::vector<machine::ModeDescription> modeList(const VirtualDisplayDescriptor& d,
                                                            const VirtualDisplaySettings& settings) {
  std::vector<machine::ModeDescription> out;
  out.reserve(settings.modes.size() * (settings.hiDPI ? 2 : 1));
  for (auto& m : settings.modes) {
    // One bad mode empties the whole list, and applySettings then fails with nothing changed.
    if (m.width == 0 || m.height == 0 || m.width > d.maxPixelsWide || m.height > d.maxPixelsHigh ||
        !std::isfinite(m.refreshRate) || m.refreshRate <= 0)
      return {};
    machine::ModeDescription one;
    one.width = static_cast<int>(m.width);
    one.height = static_cast<int>(m.height);
    one.refreshRate = m.refreshRate;
    // Only the first 1x mode is marked as the default.
    one.isDefault = out.empty();
    out.push_back(one);
    // The doubling is done in 64 bits so that a large width cannot wrap. With a maximum of
    // 3840×2160, a 1920×1080 mode also gets a 2x mode, while 2560×1440 stays 1x only.
    if (settings.hiDPI && 2ull * m.width <= d.maxPixelsWide && 2ull * m.height <= d.maxPixelsHigh) {
      machine::ModeDescription two = one;
      two.hiDPI = true;
      two.isDefault = false;
      out.push_back(two);
    }
  }
  return out;
}

// What the system does to the other displays when it places a new one; the
// displays it gave an origin.
std::vector<DisplayID> rearrange(WindowServer& s) {
  using Kind = sim::ConfigurationChange::Kind;
  std::vector<DisplayID> placed;
  // Applies each pending placement change in order and skips changes for displays no longer
  // attached. Only origin changes add a display to the returned list.
  for (auto& c : s.placementChanges) {
    SimDisplay* d = s.find(c.display);
    if (!d) continue;
    if (c.kind == Kind::origin) {
      d->originX = c.x;
      d->originY = c.y;
      placed.push_back(d->id);
    } else if (c.kind == Kind::mode) {
      // Matches on mode numbers, not list positions, and shows every mode whose number matches.
      for (std::size_t i = 0; i < d->modes.size(); ++i)
        if (d->modes[i].number == c.modeNumber) d->showMode(i);
    }
  }
  return placed;
}

}  // namespace

std::optional<VirtualDisplayDescriptor> VirtualDisplayDescriptor::create() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (s.virtualFaults.refuseDescriptor) return std::nullopt;
  return VirtualDisplayDescriptor{};
}

std::optional<VirtualDisplaySettings> VirtualDisplaySettings::create() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (s.virtualFaults.refuseSettingsObject) return std::nullopt;
  return VirtualDisplaySettings{};
}

std::shared_ptr<VirtualDisplay> VirtualDisplay::create(const VirtualDisplayDescriptor& descriptor) {
  // Checked before locking: a descriptor with no pixel room can never fit a mode.
  if (descriptor.maxPixelsWide == 0 || descriptor.maxPixelsHigh == 0) return nullptr;
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (s.virtualFaults.refuseCreate) return nullptr;
  // kNoDisplay counts as in use, so the loop below always moves off it unless a reused ID was
  // taken.
  auto inUse = [&](DisplayID id) { return id == kNoDisplay || s.find(id) || entry(s, id); };
  const auto identity = std::make_tuple(descriptor.vendorID, descriptor.productID, descriptor.serialNum);
  DisplayID id = kNoDisplay;
  if (s.reuseVirtualIDs)
    if (auto last = s.lastVirtualID.find(identity); last != s.lastVirtualID.end() && !inUse(last->second))
      id = last->second;
  while (inUse(id)) id = s.nextVirtualID++;
  // The ID is recorded even when it was not reused, so a later display with the same vendor,
  // product and serial can get it back.
  s.lastVirtualID[identity] = id;
  auto display = std::make_shared<VirtualDisplay>(id, descriptor, s.generation);
  VirtualDisplayEntry e;
  e.id = id;
  e.descriptor = descriptor;
  e.object = display;
  // The raw owner pointer tells this object apart from a later one that gets the same ID.
  e.owner = display.get();
  s.virtualDisplays.push_back(std::move(e));
  ++s.liveVirtualDisplays;
  return display;
}

VirtualDisplay::~VirtualDisplay() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (generation_ != s.generation) return;  // the Mac it lived on is gone
  --s.liveVirtualDisplays;
  // A display the system ended is gone already; its ID may be someone else's now.
  VirtualDisplayEntry* e = entry(s, id_);
  if (!e || e->owner != this) return;
  std::erase_if(s.virtualDisplays, [&](auto& v) { return v.owner == this; });
  // A display that was never put online has no attached display, so there is nothing to detach or
  // announce.
  if (!s.find(id_)) return;
  // The snapshot is taken before detaching, so changesSince reports exactly what the removal
  // altered.
  auto before = s.snapshot();
  s.detach(id_);
  s.announce(s.changesSince(std::move(before)), true);
}

std::string VirtualDisplay::description() const {
  return "virtual display " + std::to_string(id_) + " \"" + descriptor_.name + "\"";
}

bool VirtualDisplay::applySettings(const VirtualDisplaySettings& settings) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // A stale generation is handled like a missing entry, so settings applied to an object from an
  // earlier simulated Mac fail.
  VirtualDisplayEntry* e = generation_ == s.generation ? entry(s, id_) : nullptr;
  if (!e || e->owner != this || s.virtualFaults.refuseSettings) return false;
  auto modes = modeList(descriptor_, settings);
  // Rejected before the snapshot is taken, so bad settings change nothing.
  if (modes.empty()) return false;
  auto before = s.snapshot();
  std::vector<DisplayID> placed;
  if (SimDisplay* d = s.find(id_)) {
    // New settings replace the modes; the display keeps its place.
    std::vector<graphics_detail::ModeRecord> records;
    records.reserve(modes.size());
    for (std::size_t i = 0; i < modes.size(); ++i) records.push_back(graphics_detail::deriveMode(modes[i], i, d->description));
    d->description.modes = std::move(modes);
    d->modes = std::move(records);
    // The first mode in the new list becomes current, whatever mode was shown before.
    d->showMode(0);
  } else {
    machine::DisplayDescription desc;
    desc.name = "virtual " + descriptor_.name;
    desc.kind = machine::DisplayKind::external;
    desc.displayID = id_;
    desc.vendor = descriptor_.vendorID;
    desc.model = descriptor_.productID;
    desc.serial = descriptor_.serialNum;
    desc.uuid = graphics_detail::virtualDisplayUUID(descriptor_.vendorID, descriptor_.productID, descriptor_.serialNum);
    desc.productName["en_US"] = descriptor_.name;
    desc.modes = std::move(modes);
    desc.currentMode = 0;
    desc.placeAutomatically = true;
    desc.info = nlohmann::json{{DisplayInfoKey::isVirtualDevice, true}};
    // A refused attach returns false before the entry is marked online.
    if (!s.attach(std::move(desc), "virtual display " + std::to_string(id_))) return false;
    s.find(id_)->virtualDevice = true;
    // Collects the displays the placement gave an origin, for keepSidesOfResized below.
    placed = rearrange(s);
  }
  // A new size keeps the displays beside it there; a new display may now
  // overlap its neighbours.
  s.keepSidesOfResized(before, placed);
  s.settleArrangement({id_});
  // The entry records the settings only after the display is in place, so a failed call leaves it
  // as it was.
  e->online = true;
  e->hiDPI = settings.hiDPI;
  e->modes = settings.modes;
  // A single announcement covers everything since the snapshot: modes, attachment and any
  // neighbours that moved.
  s.announce(s.changesSince(std::move(before)), true);
  return true;
}

}  // namespace platform
