/*
 * Describes the simulated machine's displays and keeps them consistent: it turns each display
 * description's modes into mode records (and those into fixed byte records), attaches and detaches
 * displays, links mirror sets, keeps a main display at (0, 0), and reports what changed between
 * two snapshots. The display list and `indexOfID` must agree, so every erase from `displays` is
 * followed by `reindex`, and pointers into `displays` last only until the list next changes. A
 * change is meant to be bracketed by `snapshot` and `changesSince`, whose events go to `announce`.
 * `announce` and `announceBrightness` deliver later on a queue and carry the `generation` they
 * were made in, so a `reset` in between drops them.
 */
#include "platform/graphics/detail/window_server.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/graphics/display_modes.h"
#include "platform/graphics/screens.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/graphics/detail/screen_changes.h"
#include "platform/input/detail/pointer.h"
#include "platform/input/events.h"

namespace platform::graphics_detail {

// Fills whatever the mode description leaves unset. For example, the mode at index 2 with no
// number, 1440 wide, hiDPI, no scale, depth 8 and 59.94 Hz gets number 3, scale 2, 2880 pixels
// wide, 32 bits per pixel, 4 bytes per pixel, 11520 row bytes, refresh 60, fixed-point refresh
// 3928228 and a resolution of 144.
ModeRecord deriveMode(const machine::ModeDescription& m, std::size_t index,
                      const machine::DisplayDescription& d) {
  ModeRecord r;
  r.number = m.number.value_or(static_cast<std::uint32_t>(index + 1));
  r.width = static_cast<std::uint32_t>(m.width);
  r.height = static_cast<std::uint32_t>(m.height);
  r.scale = static_cast<float>(m.scale.value_or(m.hiDPI ? 2.0 : 1.0));
  r.pixelsWide = static_cast<std::uint32_t>(std::lround(m.width * static_cast<double>(r.scale)));
  r.pixelsHigh = static_cast<std::uint32_t>(std::lround(m.height * static_cast<double>(r.scale)));
  r.bitsPerSample = static_cast<std::uint32_t>(m.depth);
  // Up to 10 bits per sample packs into a 32-bit pixel and anything deeper into a 64-bit one;
  // `depth` here is bytes per pixel, not bits per sample.
  r.bitsPerPixel = m.depth <= 10 ? 32 : 64;
  r.depth = r.bitsPerPixel / 8;
  r.samplesPerPixel = 3;
  r.rowBytes = r.pixelsWide * r.depth;
  r.refresh = m.refreshRate;
  r.refreshRate = m.refreshInteger.value_or(static_cast<std::uint32_t>(std::lround(m.refreshRate)));
  r.fixedPointRefresh = m.fixedPointRefresh.value_or(static_cast<std::uint32_t>(std::lround(m.refreshRate * 65536.0)));
  r.horizontalResolution = r.verticalResolution = static_cast<std::uint32_t>(std::lround(72.0 * r.scale));
  r.ioFlags = m.ioFlags.value_or(ModeFlag::valid | (m.usable ? ModeFlag::safe : 0u) |
                                 (m.native ? ModeFlag::native : 0u) | (m.isDefault ? ModeFlag::isDefault : 0u));
  r.ioDisplayModeNumber = m.ioDisplayModeNumber.value_or(static_cast<std::int32_t>(0x1000 + index));
  r.proMotion = m.proMotion.value_or(d.promotion);
  r.minimumRefreshRate = m.minimumRefreshRate.value_or(d.minimumRefreshRate);
  return r;
}

namespace {

// Writes `v` least significant byte first. Any byte that would fall past the end of `out` is
// dropped, so a short buffer gets a truncated record rather than an overrun.
void put32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i)
    if (offset + i < out.size()) out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// `out` is zeroed first, so any field the layout has but this code does not write reads as 0. When
// `turned`, width and height and both pixel sizes swap, and row bytes are worked out again from
// the swapped width: 2880×1800 pixels at 4 bytes gives 7200 row bytes, not the stored 11520.
void encodeModeRecord(const ModeRecord& m, bool turned, std::span<std::uint8_t> out) {
  namespace L = ModeDescriptionLayout;
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  const std::uint32_t width = turned ? m.height : m.width, height = turned ? m.width : m.height;
  const std::uint32_t pixelsWide = turned ? m.pixelsHigh : m.pixelsWide;
  const std::uint32_t pixelsHigh = turned ? m.pixelsWide : m.pixelsHigh;
  put32(out, L::modeNumber, m.number);
  put32(out, L::width, width);
  put32(out, L::height, height);
  put32(out, L::depth, m.depth);
  put32(out, L::rowBytes, pixelsWide * m.depth);
  put32(out, L::bitsPerPixel, m.bitsPerPixel);
  put32(out, L::bitsPerSample, m.bitsPerSample);
  put32(out, L::samplesPerPixel, m.samplesPerPixel);
  put32(out, L::refreshRate, m.refreshRate);
  put32(out, L::horizontalResolution, m.horizontalResolution);
  put32(out, L::verticalResolution, m.verticalResolution);
  put32(out, L::recordLength, static_cast<std::uint32_t>(L::length));
  put32(out, L::fixedPointRefresh, m.fixedPointRefresh);
  put32(out, L::ioFlags, m.ioFlags);
  put32(out, L::ioDisplayModeNumber, static_cast<std::uint32_t>(m.ioDisplayModeNumber));
  put32(out, L::pixelsWide, pixelsWide);
  put32(out, L::pixelsHigh, pixelsHigh);
  std::uint32_t scaleBits = 0;
  // Copies the float's bit pattern into an integer instead of converting its value, so the record
  // carries the scale exactly as stored.
  std::memcpy(&scaleBits, &m.scale, sizeof scaleBits);
  put32(out, L::scale, scaleBits);
}

std::string virtualDisplayUUID(std::uint32_t vendor, std::uint32_t product, std::uint32_t serial) {
  // A 64-bit mixer over the three numbers gives the first half, and mixed
  // again the second: every digit depends on all three.
  auto mix = [](std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  const std::uint64_t hi = mix(mix((static_cast<std::uint64_t>(vendor) << 32) | product) ^ serial);
  const std::uint64_t lo = mix(hi);
  char text[40];
  // The 8-4-4-4-12 hex layout makes 36 characters plus the terminator, which fits in 40. `hi`
  // supplies the first 16 digits, and `lo` supplies its top 16 bits and then its low 48 bits. The
  // same vendor, product and serial always give the same string.
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

// Makes `count` evenly spaced values from 0 to 1. Five entries give 0, 0.25, 0.5, 0.75 and 1; one
// entry gives a single 0; zero gives an empty table.
std::vector<float> identityRamp(std::size_t count) {
  std::vector<float> t(count);
  for (std::size_t i = 0; i < count; ++i) t[i] = count < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1);
  return t;
}

// Resizes a table by linear interpolation between its two nearest entries: {0, 1} resampled to 3
// gives 0, 0.5 and 1. The last output lands exactly on the last entry because `hi` is clamped, and
// an empty table gives `count` zeros.
std::vector<float> resample(std::span<const float> table, std::size_t count) {
  if (table.size() == count) return {table.begin(), table.end()};
  std::vector<float> out(count);
  if (table.empty()) return out;
  for (std::size_t i = 0; i < count; ++i) {
    const double pos = count < 2 ? 0.0 : static_cast<double>(i) * static_cast<double>(table.size() - 1) / static_cast<double>(count - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, table.size() - 1);
    const double f = pos - static_cast<double>(lo);
    out[i] = static_cast<float>(table[lo] * (1.0 - f) + table[hi] * f);
  }
  return out;
}

WindowServer& WindowServer::shared() {
  // Never destroyed: objects of the system (a virtual display held in a global)
  // may still reach the window server while the process exits.
  static WindowServer* server = new WindowServer;
  return *server;
}

WindowServer::WindowServer() {
  // Registered here, on first use, so neither is lost to the linker: a move of
  // the pointer changes the pictures of the displays it leaves and reaches.
  input_detail::setPointerListener(&pointerMoved);
  core_detail::registerResetHook("graphics", [] {
    auto& s = WindowServer::shared();
    // Another application's displays are released once the lock is given
    // back: their destructors take it (and find a fresh Mac).
    std::vector<std::shared_ptr<VirtualDisplay>> others;
    // `others` is declared before the guard, so it is destroyed after the guard unlocks; swapping
    // it out leaves the displays' last references outside the lock.
    std::lock_guard lock(s.mutex);
    others.swap(s.otherApplicationDisplays);
    s.reset();
  });
}

// Brings every field back to its starting value. Raising `generation` makes deliveries already
// queued by `announce` and `announceBrightness` see a changed generation and do nothing.
void WindowServer::reset() {
  displays.clear();
  indexOfID.clear();
  mainID = kNoDisplay;
  settled.clear();
  settledMain = kNoDisplay;
  settlings = 0;
  undescribedUnits = 0;
  kept.clear();
  keptChanged = nullptr;
  keptModeMissing = nullptr;
  ++generation;
  openConfigurations.clear();
  nextConfiguration = 1;
  log.clear();
  failNextConfiguration = false;
  failDisplayList = false;
  reconfigurationCallbacks.clear();
  brightnessObservers.clear();
  ambientLightResets = 0;
  ambientLightCalls.clear();
  brightnessNotificationsOffMain = false;
  colorSyncRestores = 0;
  nightShift = {};
  // Reads `nightShift` just after it was reset, so it must stay after the line above.
  committedStrength = nightShift.strength;
  trueTone = {};
  nightShiftFaults = {};
  statusNotifications = 0;
  zoom.reset();
  zoomFails = false;
  virtualDisplays.clear();
  nextVirtualID = kFirstVirtualDisplayID;
  virtualFaults = {};
  reuseVirtualIDs = false;
  lastVirtualID.clear();
  placementChanges.clear();
  liveVirtualDisplays = 0;
  nextOtherApplicationSerial = 1;
  announceUnchangedConfigurations = false;
  streams.clear();
  capturing.store(0);
  nextStream = 1;
  nextSurface = 1;
  refuseStreams = false;
  cursorMoves.clear();
}

// Rebuilds the whole ID-to-position map; this is needed after an erase because every later display
// shifts down one place.
void WindowServer::reindex() {
  indexOfID.clear();
  for (std::size_t i = 0; i < displays.size(); ++i) indexOfID[displays[i].id] = i;
}

// The pointer aims into `displays` and goes stale on the next push or erase.
SimDisplay* WindowServer::find(DisplayID id) {
  auto it = indexOfID.find(id);
  return it == indexOfID.end() ? nullptr : &displays[it->second];
}

const SimDisplay* WindowServer::find(DisplayID id) const {
  auto it = indexOfID.find(id);
  return it == indexOfID.end() ? nullptr : &displays[it->second];
}

// A mirror target is shown by its source. If that source is no longer attached, the display stands
// for itself.
const SimDisplay& WindowServer::shownBy(const SimDisplay& d) const {
  if (d.mirrorOf)
    if (const SimDisplay* s = find(*d.mirrorOf)) return *s;
  return d;
}

// A disabled display, or one without modes, takes up no space. The origin comes from whatever
// shows the picture (the source for a mirror), while the size is the display's own mode, swapped
// when it is turned: 1920×1080 at 90° is 1080 wide and 1920 high.
Rect WindowServer::bounds(const SimDisplay& d) const {
  if (!d.enabled || d.modes.empty()) return Rect{};
  assert(d.modeWidth == d.modes[d.currentMode].width && d.modeHeight == d.modes[d.currentMode].height);
  const bool turned = d.rotation == 90 || d.rotation == 270;
  const SimDisplay& front = shownBy(d);
  return makeRect(front.originX, front.originY, turned ? d.modeHeight : d.modeWidth,
                  turned ? d.modeWidth : d.modeHeight);
}

// A software mirror target still draws and so counts as active; a hardware mirror target does not.
bool WindowServer::isActive(const SimDisplay& d) const {
  return d.enabled && !d.asleep && !(d.mirrorOf && d.hardwareMirror);
}

// The main display comes first when it exists, and the rest follow in list order. When there is no
// main display, the list order stands unchanged.
std::vector<DisplayID> WindowServer::orderedIDs() const {
  std::vector<DisplayID> ids;
  if (find(mainID)) ids.push_back(mainID);
  for (auto& d : displays)
    if (d.id != mainID) ids.push_back(d.id);
  return ids;
}

// A unit number the description gives must not already be in use. Otherwise the display gets the
// lowest free number from `undescribedUnits` up: with `undescribedUnits` 0 and units {0, 1, 3}
// taken, the walk goes 0 to 1 to 2, stops at 3, and gives 2.
Result<void> WindowServer::giveUnit(machine::DisplayDescription& display) const {
  if (display.unit) {
    for (const auto& d : displays)
      if (d.description.unit == display.unit)
        return failure("unit number " + std::to_string(*display.unit) + " is already used by display " +
                       std::to_string(d.id));
    return {};
  }
  std::vector<std::uint32_t> taken;
  for (const auto& d : displays)
    if (d.description.unit && *d.description.unit >= undescribedUnits) taken.push_back(*d.description.unit);
  std::sort(taken.begin(), taken.end());
  std::uint32_t unit = undescribedUnits;
  for (std::uint32_t t : taken) {
    if (t > unit) break;
    if (t == unit) ++unit;
  }
  display.unit = unit;
  return {};
}

// Each check runs before anything is stored, so a failed attach leaves the server as it was.
// `giveUnit` writes only into this local copy of the description.
Result<void> WindowServer::attach(machine::DisplayDescription desc, const std::string& where) {
  auto fail = [&](const std::string& what) -> Result<void> { return failure(where + ": " + what); };
  if (desc.displayID == kNoDisplay) return fail("display ID 0 is not a display");
  if (find(desc.displayID)) return fail("display ID " + std::to_string(desc.displayID) + " is already attached");
  if (desc.modes.empty()) return fail("a display needs at least one mode");
  if (desc.currentMode < 0 || desc.currentMode >= static_cast<int>(desc.modes.size()))
    return fail("currentMode " + std::to_string(desc.currentMode) + " is not an index into its modes");
  if (desc.rotation % 90 != 0 || desc.rotation < 0 || desc.rotation > 270)
    return fail("rotation " + std::to_string(desc.rotation) + " is not 0, 90, 180 or 270");
  if (desc.gammaCapacity < 0 || desc.gammaCapacity > 4096) return fail("gammaCapacity is not from 0 to 4096");
  if (auto given = giveUnit(desc); !given) return fail(given.error());
  SimDisplay d;
  d.modes.reserve(desc.modes.size());
  d.id = desc.displayID;
  std::vector<std::uint32_t> numbers;
  numbers.reserve(desc.modes.size());
  for (std::size_t i = 0; i < desc.modes.size(); ++i) {
    d.modes.push_back(deriveMode(desc.modes[i], i, desc));
    numbers.push_back(d.modes.back().number);
  }
  // Sorting a copy finds any repeat in n log n. Only when there is one does the second walk name
  // the first number repeated in list order.
  std::sort(numbers.begin(), numbers.end());
  if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) {
    // Named as met in the list: the first number seen before.
    std::unordered_set<std::uint32_t> seen;
    for (const ModeRecord& m : d.modes)
      if (!seen.insert(m.number).second) return fail("mode number " + std::to_string(m.number) + " is used twice");
  }
  d.modeIndexByNumber.reserve(d.modes.size());
  for (std::size_t i = 0; i < d.modes.size(); ++i) d.modeIndexByNumber.emplace(d.modes[i].number, i);
  d.showMode(static_cast<std::size_t>(desc.currentMode));
  d.asleep = desc.asleep;
  d.rotation = desc.rotation;
  // All three channels start as identity ramps of `gammaCapacity` entries; a capacity of 0 leaves
  // them empty.
  d.red = d.green = d.blue = identityRamp(static_cast<std::size_t>(desc.gammaCapacity));
  d.brightness = static_cast<float>(std::clamp(desc.brightness, 0.0, 1.0));
  d.ambientLightCompensationEnabled = desc.hasAmbientLightCompensation && desc.ambientLightCompensationEnabled;
  d.hdrEnabled = desc.hdrSupported && desc.hdrEnabled;
  d.underscan = static_cast<float>(desc.underscan);
  d.edrCurrent = desc.edrCurrent;
  d.edrPotential = desc.edrPotential;
  d.edrReference = desc.edrReference;
  d.originX = static_cast<std::int32_t>(desc.originX);
  d.originY = static_cast<std::int32_t>(desc.originY);
  // Read here because `desc` is moved from on the next line.
  const bool placeAutomatically = desc.placeAutomatically;
  d.description = std::move(desc);
  displays.push_back(std::move(d));
  // The new display is indexed before it is placed, because placing reads `displays` and skips the
  // display itself by its address.
  indexOfID[displays.back().id] = displays.size() - 1;
  if (placeAutomatically) placeRightOfDesktop(displays.back());
  return {};
}

// Does nothing for a display that is not attached or names no mirror source. It fails when the
// source is missing, is the display itself, or is itself a mirror now or by its description, so a
// set only ever forms around a real source.
Result<void> WindowServer::attachMirror(DisplayID id, const std::string& where) {
  SimDisplay* d = find(id);
  if (!d || !d->description.mirrorOf) return {};
  const SimDisplay* source = find(*d->description.mirrorOf);
  if (!source || source->id == id || source->mirrorOf || source->description.mirrorOf)
    return failure(where + ": mirrorOf " + std::to_string(*d->description.mirrorOf) +
                   " names no attached display that shows its own picture");
  std::vector<DisplayID> released;
  applyMirror(*d, source->id, released);
  return {};
}

// Mirroring ends first, releasing the display's targets (or the display itself). Then the display
// is erased and the map rebuilt, because `placeReleased` looks displays up by ID and `d` no longer
// points anywhere valid. Finally the arrangement settles around any displays that landed on
// another.
void WindowServer::detach(DisplayID id) {
  SimDisplay* d = find(id);
  if (!d) return;
  std::vector<DisplayID> released;
  applyMirror(*d, kNoDisplay, released);
  std::erase_if(displays, [&](auto& x) { return x.id == id; });
  reindex();
  const auto displaced = placeReleased(released);
  std::erase_if(brightnessObservers, [&](auto& entry) { return entry.first.first == id; });
  settleArrangement({}, {}, displaced);
  // The display's running streams end: each is sent its stopped call, and
  // stays running in the record until its owner stops it.
  for (auto& e : streams) {
    if (e.record.display != id || e.record.state != sim::DisplayStreamRecord::State::running || e.record.sourceGone)
      continue;
    e.record.sourceGone = true;
    if (e.stopCallQueued) continue;
    // Set before queueing, so a second detach or another pass never sends a second stopped call.
    e.stopCallQueued = true;
    if (auto stream = e.stream.lock())
      StreamAccess::queue(stream, DisplayStreamFrameStatus::stopped, nullptr, std::nullopt);
  }
  recountCaptures();
}

// Returns false for an ID that is no virtual display. The handler and a strong reference to the
// display are taken before the entry is erased, and the handler runs later on the descriptor's
// queue, or on the main queue when none was given.
bool WindowServer::endVirtualDisplay(DisplayID id) {
  auto it = std::find_if(virtualDisplays.begin(), virtualDisplays.end(), [&](auto& v) { return v.id == id; });
  if (it == virtualDisplays.end()) return false;
  if (auto handler = it->descriptor.terminationHandler) {
    const Queue queue = it->descriptor.queue.value_or(mainQueue());
    queue.async([handler, display = it->object.lock()] { handler("ended by the system", display); });
  }
  virtualDisplays.erase(it);
  return true;
}

StreamEntry* WindowServer::stream(std::uint64_t id) {
  for (auto& e : streams)
    if (e.record.id == id) return &e;
  return nullptr;
}

// Puts the display at the right edge of the others that show their own picture, at y 0. A display
// at x 0 that is 1920 wide and one at 1920 that is 1440 wide put it at 3360; with no others it
// goes to (0, 0).
void WindowServer::placeRightOfDesktop(SimDisplay& d) {
  std::optional<double> right;
  for (auto& other : displays) {
    if (&other == &d || !other.enabled || other.mirrorOf) continue;
    const double x = bounds(other).maxX();
    right = right ? std::max(*right, x) : x;
  }
  d.originX = static_cast<std::int32_t>(right.value_or(0));
  d.originY = 0;
}

// Each released display that no longer mirrors goes back to where it stood before mirroring, or to
// the right of the desktop when it has no such place. One put back over another display is
// returned as displaced. Displays later in `released` are not placed yet, so overlaps with them
// are ignored.
std::vector<DisplayID> WindowServer::placeReleased(const std::vector<DisplayID>& released) {
  // A display still waiting for its place stands nowhere yet.
  auto waiting = [&](const SimDisplay& d, std::size_t from) {
    return std::find(released.begin() + static_cast<std::ptrdiff_t>(from), released.end(), d.id) != released.end();
  };
  std::vector<DisplayID> displaced;
  for (std::size_t i = 0; i < released.size(); ++i) {
    SimDisplay* d = find(released[i]);
    if (!d || d->mirrorOf) continue;
    const auto before = std::exchange(d->placeBeforeMirror, std::nullopt);
    if (!before) {
      placeRightOfDesktop(*d);
      continue;
    }
    d->originX = before->first;
    d->originY = before->second;
    const Rect back = bounds(*d);
    const bool taken = std::any_of(displays.begin(), displays.end(), [&](const SimDisplay& o) {
      return &o != d && o.enabled && !o.mirrorOf && !waiting(o, i + 1) && bounds(o).intersects(back);
    });
    if (taken) displaced.push_back(d->id);
  }
  return displaced;
}

// Each pass replaces a source that is itself a target with that target's own source, updating in
// place. With A mirroring B and B mirroring C, A ends up mirroring C. With A and B mirroring each
// other, A drops its link, and B, now pointing at a plain display, keeps its link. At most one
// pass per display runs.
void WindowServer::oneSourcePerMirrorSet() {
  // A display mirroring a target mirrors what that target shows; a loop of
  // targets (only a hand-edited file makes one) is broken where it closes.
  for (std::size_t step = 0; step < displays.size(); ++step) {
    bool changed = false;
    for (auto& d : displays) {
      if (!d.mirrorOf) continue;
      const SimDisplay* source = find(*d.mirrorOf);
      if (!source || source->id == d.id) {
        d.mirrorOf.reset();
        changed = true;
      } else if (source->mirrorOf) {
        d.mirrorOf = *source->mirrorOf == d.id ? std::nullopt : source->mirrorOf;
        changed = true;
      }
    }
    if (!changed) return;
  }
}

// Only enabled displays that are not mirrors can be main, and the main display must sit at (0, 0).
// When none can be main, there is no main display.
void WindowServer::normaliseMain() {
  // Of the displays that show a picture of their own: the first, the current
  // main display, and the first at (0, 0).
  SimDisplay *first = nullptr, *current = nullptr, *firstAtZero = nullptr;
  auto atZero = [](const SimDisplay* d) { return d->originX == 0 && d->originY == 0; };
  for (auto& d : displays) {
    if (!d.enabled || d.mirrorOf) continue;
    if (!first) first = &d;
    if (d.id == mainID) current = &d;
    if (!firstAtZero && atZero(&d)) firstAtZero = &d;
  }
  if (!first) {
    mainID = kNoDisplay;
    return;
  }
  SimDisplay* chosen = current && atZero(current) ? current : firstAtZero;
  if (!chosen) {
    // Nobody sits at (0, 0): the arrangement keeps its shape and moves so that
    // the main display (or, when it is gone, the first display) is there.
    chosen = current ? current : first;
    // Every display moves, enabled or not: a main display at (100, 50) shifts the whole
    // arrangement by (-100, -50).
    const std::int32_t dx = chosen->originX, dy = chosen->originY;
    for (auto& d : displays) {
      d.originX -= dx;
      d.originY -= dy;
    }
  }
  mainID = chosen->id;
}

// A source of `kNoDisplay` ends mirroring, and `released` collects each display that now needs a
// place. Otherwise the display joins the set of the source's real source, and its own targets
// follow it there. The place it had before mirroring is saved only when it first starts mirroring.
void WindowServer::applyMirror(SimDisplay& display, DisplayID sourceID, std::vector<DisplayID>& released) {
  if (sourceID == kNoDisplay) {
    if (display.mirrorOf) {
      display.mirrorOf.reset();
      released.push_back(display.id);
    }
    // A source leaving mirroring ends its whole set.
    for (auto& t : displays)
      if (t.mirrorOf == display.id) {
        t.mirrorOf.reset();
        released.push_back(t.id);
      }
    return;
  }
  SimDisplay* source = find(sourceID);
  if (!source) return;
  if (source->mirrorOf == display.id) {
    // The source asked for is one of this display's own targets: the roles turn.
    source->mirrorOf.reset();
    source->placeBeforeMirror.reset();
    source->originX = display.originX;
    source->originY = display.originY;
  } else if (source->mirrorOf) {
    // Mirroring a target means mirroring what it shows: sets have one source.
    source = find(*source->mirrorOf);
    // The chain leads back to this display, or to nothing, so no link is made.
    if (!source || source->id == display.id) return;
  }
  if (!display.mirrorOf && display.id == mainID) {
    // The main display joins another's set: the set takes its place.
    source->originX = display.originX;
    source->originY = display.originY;
  }
  for (auto& t : displays)
    if (t.mirrorOf == display.id) t.mirrorOf = source->id;
  if (!display.mirrorOf) display.placeBeforeMirror = std::make_pair(display.originX, display.originY);
  display.mirrorOf = source->id;
  display.hardwareMirror = display.description.hardwareMirror;
  // The display mirrors again, so it no longer waits for a place of its own.
  std::erase(released, display.id);
}

DisplaySnapshot WindowServer::snapshotOf(const SimDisplay& d) const {
  DisplaySnapshot s;
  s.id = d.id;
  s.enabled = d.enabled;
  s.asleep = d.asleep;
  s.main = d.id == mainID;
  s.hdr = d.hdrEnabled;
  s.bounds = bounds(d);
  s.modeIndex = d.currentMode;
  s.rotation = d.rotation;
  s.mirrorOf = d.mirrorOf;
  return s;
}

// Reuses the vector that the last `changesSince` handed back, so repeated changes do not allocate
// again.
std::vector<DisplaySnapshot> WindowServer::snapshot() {
  std::vector<DisplaySnapshot> out = std::move(spareSnapshot);
  out.clear();
  out.reserve(displays.size());
  for (auto& d : displays) out.push_back(snapshotOf(d));
  return out;
}

// `before` should come from `snapshot` taken before the change. Each display gets its flags; a new
// one gets added, main and mirror flags from its own state. Waking or sleeping reads as enabled or
// disabled, and a move counts only for a display enabled both before and now.
std::vector<ReconfigurationEvent> WindowServer::changesSince(std::vector<DisplaySnapshot>&& before) {
  namespace F = ReconfigurationFlag;
  std::vector<ReconfigurationEvent> events;
  // What changed of one display that was there before (`b`), or that is new.
  auto changes = [](const DisplaySnapshot& a, const DisplaySnapshot* b) {
    std::uint32_t flags = 0;
    if (!b) return F::added | F::desktopShapeChanged | (a.main ? F::setMain : 0u) | (a.mirrorOf ? F::mirror : 0u);
    if (a.enabled != b->enabled) flags |= a.enabled ? F::enabled : F::disabled;
    if (a.asleep != b->asleep) flags |= a.asleep ? F::disabled : F::enabled;
    // A display switched on or off has no place to move from or to.
    if (a.enabled && b->enabled && a.bounds.origin != b->bounds.origin) flags |= F::moved;
    if (a.main && !b->main) flags |= F::setMain;
    if (a.modeIndex != b->modeIndex || a.rotation != b->rotation || a.hdr != b->hdr) flags |= F::setMode;
    if (a.mirrorOf != b->mirrorOf) flags |= a.mirrorOf ? F::mirror : F::unMirror;
    if (a.bounds != b->bounds || a.enabled != b->enabled || a.mirrorOf != b->mirrorOf) flags |= F::desktopShapeChanged;
    return flags;
  };
  // Mostly each display is where it was in the list; the others are looked
  // up among the earlier IDs, sorted once, so that hundreds of displays are
  // not each looked for by a walk of the list.
  std::vector<std::pair<DisplayID, std::size_t>> sorted;
  std::size_t found = 0;
  auto earlier = [&](std::size_t i, DisplayID id) -> const DisplaySnapshot* {
    if (i < before.size() && before[i].id == id) return &before[i];
    // Once every earlier display has been matched, any further ID is new, so no sorted lookup is
    // built or searched.
    if (found == before.size()) return nullptr;  // every earlier display is accounted for: a new one
    if (sorted.empty()) {
      sorted.reserve(before.size());
      for (std::size_t k = 0; k < before.size(); ++k) sorted.emplace_back(before[k].id, k);
      std::sort(sorted.begin(), sorted.end());
    }
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<DisplayID, std::size_t>{id, 0});
    return it == sorted.end() || it->first != id ? nullptr : &before[it->second];
  };
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const DisplaySnapshot now = snapshotOf(displays[i]);
    const DisplaySnapshot* was = earlier(i, now.id);
    found += was != nullptr;
    if (const std::uint32_t flags = changes(now, was)) events.push_back({now.id, flags});
  }
  // Every earlier display still here was found: none went.
  if (found < before.size())
    for (auto& b : before)
      if (!find(b.id)) events.push_back({b.id, F::removed | F::desktopShapeChanged});
  // What changed of a display changed its picture, and may have left the pointer off the screens.
  for (const auto& e : events) pictureChanged(e.display);
  // `before` is read here before it is moved into the spare buffer on the next line.
  if (!events.empty()) keepPointerOnScreen(before);
  spareSnapshot = std::move(before);
  return events;
}

namespace {

// The point of the screens nearest `p` (global coordinates): `p` itself on a
// screen; else, of each screen, the point of its last row or column of points
// nearest it. None without a screen.
std::optional<Point> nearestScreenPoint(const WindowServer& s, Point p) {
  // Clamps to the last whole point of each screen: a screen at (0, 0, 1920, 1080) takes (2000,
  // 500) to (1919, 500). A point that is already on a screen comes back as it is.
  std::optional<Point> nearest;
  double best = 0;
  for (const auto& d : s.displays) {
    if (!d.enabled || d.mirrorOf) continue;
    const Rect r = s.bounds(d);
    if (r.isEmpty()) continue;
    if (r.contains(p)) return p;
    const Point q{std::clamp(p.x, r.minX(), std::max(r.minX(), r.maxX() - 1)),
                  std::clamp(p.y, r.minY(), std::max(r.minY(), r.maxY() - 1))};
    const double distance = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (!nearest || distance < best) {
      nearest = q;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace

// Turns the AppKit location into global coordinates using the old main display's height, and back
// using the new one's. With a main display 1080 high before, y 100 is global 980; if the new main
// display is 1200 high, the same place is y 220. The pointer moves only off a display that left,
// turned into a mirror, or changed its bounds; a pointer that was on no display stays where it is.
void WindowServer::keepPointerOnScreen(const std::vector<DisplaySnapshot>& before) {
  const auto mainBefore = std::find_if(before.begin(), before.end(), [](const DisplaySnapshot& b) { return b.main; });
  const SimDisplay* mainNow = find(mainID);
  if (mainBefore == before.end() || !mainNow) return;
  // AppKit's y runs up from the bottom of the main display: the heights
  // before and now turn the location into global coordinates and back.
  const Point seen = mouseLocation();
  const Point at{seen.x, mainBefore->bounds.size.height - seen.y};
  const auto under = std::find_if(before.begin(), before.end(), [&](const DisplaySnapshot& b) {
    return b.enabled && !b.mirrorOf && b.bounds.contains(at);
  });
  Point to = at;
  if (under != before.end()) {
    const SimDisplay* d = find(under->id);
    const bool unchanged = d && d->enabled && !d->mirrorOf && bounds(*d) == under->bounds;
    if (!unchanged) to = nearestScreenPoint(*this, at).value_or(at);
  }
  const Point location{to.x, bounds(*mainNow).size.height - to.y};
  if (location == seen) return;
  input_detail::placeMouseLocation(location);
  // Only a move in global coordinates changes a picture; a pointer that only got a new AppKit y
  // because the main display's height changed draws where it did.
  if (to != at) areaChanged(makeRect(to.x, to.y, 1, 1), PictureChange::pointer);
}

void WindowServer::replaceGammaTables(SimDisplay& d, std::vector<float> red, std::vector<float> green,
                                      std::vector<float> blue) {
  // The tables are compared before they are moved in; identical tables replace the old ones
  // without marking the picture changed.
  const bool changed = red != d.red || green != d.green || blue != d.blue;
  d.red = std::move(red);
  d.green = std::move(green);
  d.blue = std::move(blue);
  if (changed) pictureChanged(d.id);
}

void WindowServer::replaceBrightness(SimDisplay& d, float brightness) {
  // An out-of-range brightness is clamped first, so asking for 1.5 when the display is already at
  // 1 changes nothing.
  const float level = std::clamp(brightness, 0.0f, 1.0f);
  if (level == d.brightness) return;
  d.brightness = level;
  pictureChanged(d.id);
}

void WindowServer::announce(std::vector<ReconfigurationEvent> events, bool screensChanged) {
  if (events.empty() && !screensChanged) return;
  // Captured so that a `reset` before the main queue runs drops this delivery.
  const std::uint64_t gen = generation;
  mainQueue().async([events = std::move(events), screensChanged, gen] {
    WindowServer::shared().deliver(events, screensChanged, gen);
  });
}

// The callbacks are copied under the lock and called without it, so a callback may register or
// remove others. Each call first checks that its callback is still registered. Every display gets
// its begin call before any display gets its flags, and the notification is posted after both
// rounds.
void WindowServer::deliver(const std::vector<ReconfigurationEvent>& events, bool screensChanged, std::uint64_t gen) {
  std::vector<std::pair<ReconfigurationCallbackToken, std::shared_ptr<ReconfigurationCallback>>> callbacks;
  {
    std::lock_guard lock(mutex);
    if (gen != generation) return;
    callbacks.assign(reconfigurationCallbacks.begin(), reconfigurationCallbacks.end());
  }
  auto stillRegistered = [this](ReconfigurationCallbackToken token) {
    std::lock_guard lock(mutex);
    return reconfigurationCallbacks.count(token) > 0;
  };
  // As the real window server does: every touched display is announced with
  // the begin flag first, then each with what changed.
  for (auto& e : events)
    for (auto& [token, cb] : callbacks)
      if (stillRegistered(token)) (*cb)(e.display, ReconfigurationFlag::beginConfiguration);
  for (auto& e : events)
    for (auto& [token, cb] : callbacks)
      if (stillRegistered(token)) (*cb)(e.display, e.flags);
  if (screensChanged || !events.empty()) NotificationCenter::defaultCenter().post(kScreenParametersChangedNotification, applicationObject());
}

void WindowServer::announceBrightness(DisplayID display) {
  std::vector<std::pair<std::uintptr_t, std::shared_ptr<BrightnessChangeCallback>>> observers;
  for (auto& [key, cb] : brightnessObservers)
    if (key.first == display) observers.emplace_back(key.second, cb);
  if (observers.empty()) return;
  const std::uint64_t gen = generation;
  // The real service calls back on a queue of its own; the simulation does so
  // on a background queue when a test asks for it, else on the main queue.
  const Queue target = brightnessNotificationsOffMain ? globalQueue(QoS::utility) : mainQueue();
  // The observers are fixed when the brightness is announced. On delivery, each is checked again
  // under the lock and called outside it, and one removed in the meantime, or a reset of the
  // server, skips it.
  target.async([observers = std::move(observers), display, gen] {
    auto& s = WindowServer::shared();
    for (auto& [observer, cb] : observers) {
      {
        std::lock_guard lock(s.mutex);
        if (gen != s.generation || !s.brightnessObservers.count({display, observer})) continue;
      }
      (*cb)(observer, display);
    }
  });
}

}  // namespace platform::graphics_detail
