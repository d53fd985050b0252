// Internal to the platform: the state of the simulated window server behind the
// graphics calls, the simulation side and the machine boot. The system never
// includes it; it reaches this state only through the public graphics headers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/result.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_stream.h"
#include "platform/graphics/native_brightness.h"
#include "platform/graphics/night_shift.h"
#include "platform/graphics/virtual_display.h"
#include "platform/graphics/zoom.h"
#include "platform/graphics/detail/kept_display_sets.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/graphics.h"

namespace platform::graphics_detail {

struct DisplayPicture;

// One display mode as the window server describes it (unturned).
struct ModeRecord {
  std::uint32_t number = 0;
  std::uint32_t width = 0, height = 0;  // points
  std::uint32_t depth = 4;              // bytes per pixel
  std::uint32_t rowBytes = 0;
  std::uint32_t bitsPerPixel = 32;
  std::uint32_t bitsPerSample = 8;
  std::uint32_t samplesPerPixel = 3;
  std::uint32_t refreshRate = 60;
  std::uint32_t horizontalResolution = 72, verticalResolution = 72;
  std::uint32_t fixedPointRefresh = 0;
  std::uint32_t ioFlags = 0;
  std::int32_t ioDisplayModeNumber = 0;
  std::uint32_t pixelsWide = 0, pixelsHigh = 0;
  float scale = 1.0f;
  double refresh = 60.0;  // the rate as described, for inspection
  bool proMotion = false;
  double minimumRefreshRate = 0;  // above 0: a variable-refresh mode
};

// The record of mode `index` of a display, its missing fields derived.
ModeRecord deriveMode(const machine::ModeDescription& mode, std::size_t index,
                      const machine::DisplayDescription& display);
// Writes the 216-byte description (cut to `out`), turned when `turned` (90 or 270 degrees).
void encodeModeRecord(const ModeRecord& mode, bool turned, std::span<std::uint8_t> out);

struct SimDisplay {
  // What the arrangement reads of every display comes first, together, so
  // that walking hundreds of displays touches little memory of each.
  DisplayID id = kNoDisplay;
  bool enabled = true;
  bool asleep = false;
  bool hardwareMirror = false;
  bool hdrEnabled = false;
  std::int32_t originX = 0, originY = 0;  // a mirror target shows at its source's origin instead
  std::optional<DisplayID> mirrorOf;
  // Where the display stood before it joined a mirror set: it goes back there
  // when it leaves the set and the place is free.
  std::optional<std::pair<std::int32_t, std::int32_t>> placeBeforeMirror;
  int rotation = 0;
  std::size_t currentMode = 0;  // changed through showMode
  // The size of the current mode, unturned: the arrangement reads it of every
  // display, so it is kept here rather than looked up in the mode list.
  std::uint32_t modeWidth = 0, modeHeight = 0;
  std::vector<ModeRecord> modes;
  // What displayRotation reports instead of `rotation` (a switch of the
  // simulation: an angle between quarter turns); empty: `rotation`.
  std::optional<double> reportedRotation;
  machine::DisplayDescription description;
  std::vector<float> red, green, blue;  // the display's gamma tables, `gammaCapacity` samples each
  sim::GammaWriter gammaWriter = sim::GammaWriter::colorSync;
  int systemGammaWrites = 0;
  float brightness = 1.0f;
  int brightnessChangedHints = 0;
  std::vector<float> brightnessChangedValues;  // every brightness-changed call, in order
  bool ambientLightCompensationEnabled = false;
  std::optional<std::uint32_t> forcedGammaSampleCount;  // reported by table reads instead of the real count
  float underscan = 1.0f;
  double edrCurrent = 1.0, edrPotential = 1.0, edrReference = 1.0;
  // Edits of the two info dictionaries (index 0: CoreDisplay, 1: SkyLight);
  // an empty value removes the key.
  std::array<std::map<std::string, std::optional<Value>>, 2> infoEdits;
  std::array<bool, 2> infoAvailable{true, true};
  sim::DisplayFaults faults;
  bool virtualDevice = false;  // a virtual display: no hardware behind it

  // Mode numbers to their places in `modes`, made when the display attaches:
  // the system asks of its modes by number, one by one, and a display with
  // thousands of modes must not walk them for each.
  std::unordered_map<std::uint32_t, std::size_t> modeIndexByNumber;

  bool isMirrorTarget() const { return mirrorOf.has_value(); }
  // The mode with this number; none when the display has no such mode.
  const ModeRecord* modeNumbered(std::uint32_t number) const {
    const auto it = modeIndexByNumber.find(number);
    if (it != modeIndexByNumber.end() && it->second < modes.size() && modes[it->second].number == number)
      return &modes[it->second];
    // A list changed since the index was made is walked.
    for (const ModeRecord& m : modes)
      if (m.number == number) return &m;
    return nullptr;
  }
  // Makes mode `index` (of `modes`) the current one.
  void showMode(std::size_t index) {
    currentMode = index;
    modeWidth = modes[index].width;
    modeHeight = modes[index].height;
  }
};

// A change the callbacks hear of.
struct ReconfigurationEvent {
  DisplayID display = kNoDisplay;
  std::uint32_t flags = 0;
};

// What the callbacks compare before and after a change.
struct DisplaySnapshot {
  DisplayID id = kNoDisplay;
  bool enabled = true, asleep = false, main = false, hdr = false;
  Rect bounds;
  std::size_t modeIndex = 0;
  int rotation = 0;
  std::optional<DisplayID> mirrorOf;
};

// A virtual display made by a program, online once its settings are applied.
struct VirtualDisplayEntry {
  DisplayID id = kNoDisplay;
  VirtualDisplayDescriptor descriptor;
  bool online = false;
  bool hiDPI = false;
  std::vector<VirtualDisplayMode> modes;
  std::weak_ptr<VirtualDisplay> object;  // its owner's object (the termination handler is given it)
  const VirtualDisplay* owner = nullptr;  // the same object, to know it while it is being destroyed
};

// A display stream as the window server keeps it: the record the simulation
// reads, and the stream object while its owner holds it.
struct StreamEntry {
  sim::DisplayStreamRecord record;
  std::weak_ptr<DisplayStream> stream;
  bool stopCallQueued = false;     // the stopped call is on its way: no frame is queued after it
  bool stopCallDelivered = false;  // the handler had its stopped call: it gets nothing more
  // The captured picture changed since the stream's last complete frame.
  bool pictureChanged = false;
  // A complete frame of the changed picture is on its way (due at the next refresh).
  bool frameScheduled = false;
  // When the last complete frame was made (seconds since the reference date); none before the first.
  std::optional<double> lastFrameAt;
  // What the last complete frame showed: a changed picture that shows the
  // same makes no frame.
  std::shared_ptr<const DisplayPicture> lastPicture;

  // Started, not stopped, its display still there, its owner holding it: frames reach it.
  bool captures() const {
    return record.state == sim::DisplayStreamRecord::State::running && !record.sourceGone && !stopCallQueued &&
           !record.released;
  }
};

// What changed of a display's picture: what it shows, or only where the
// pointer is (which only the captures that show the cursor see).
enum class PictureChange { shown, pointer };

// Queues frames on a stream's queue (the stream's handler is private to it).
struct StreamAccess {
  // Queues one handler call; the delivery records it, and drops it when the
  // stream already had its stopped call.
  static void queue(const std::shared_ptr<DisplayStream>& stream, DisplayStreamFrameStatus status,
                    std::shared_ptr<Surface> surface, std::optional<DisplayStreamUpdate> update);
  // Runs `work` on the stream's queue `seconds` from now.
  static void queueAfter(const std::shared_ptr<DisplayStream>& stream, double seconds, std::function<void()> work);
};

class WindowServer {
 public:
  static WindowServer& shared();

  // Guards everything below; callbacks into the system run without it.
  std::mutex mutex;

  std::vector<SimDisplay> displays;  // attach order
  // Where each display that shows a picture of its own was when the last
  // arrangement settled with nothing left to move, and which was main: an
  // arrangement found the same again is settled already.
  struct Placed {
    DisplayID id;
    Rect bounds;
  };
  std::vector<Placed> settled;
  DisplayID settledMain = kNoDisplay;
  // How many times the arrangement was settled anew (not found settled already).
  std::size_t settlings = 0;
  // The permanent configuration of each set of the machine's displays that
  // was attached (virtual displays belong to no set), as the last change that
  // is kept left it, or as the set was arranged when it first attached: the
  // set attached now first, then the others, the last attached first. And
  // whom to tell when it changes (the machine saves it behind), with the set
  // kept for the displays attached now (none when none is).
  std::vector<KeptSet> kept;
  std::function<void(const KeptSet* attached)> keptChanged;
  // Told (the lock held) of each kept mode that a display of a set being
  // restored does not have, which keeps the mode it shows: the set's place
  // in `kept`, the entry's place in the set, the display and the mode.
  std::function<void(std::size_t set, std::size_t entry, DisplayID display, std::uint32_t mode)> keptModeMissing;
  // The list of the last snapshot compared, reused: with hundreds of displays
  // a fresh list each time costs more than filling it.
  std::vector<DisplaySnapshot> spareSnapshot;
  // Where each display ID sits in `displays`; `reindex` after changing the list or an ID.
  std::unordered_map<DisplayID, std::size_t> indexOfID;
  DisplayID mainID = kNoDisplay;
  std::uint64_t generation = 0;  // bumped by every reset, so stale queued work is dropped
  // Unit numbers from here on belong to no display the machine describes: a
  // display attached without one (a virtual display) gets the lowest of them free.
  std::uint32_t undescribedUnits = 0;

  std::uint64_t nextConfiguration = 1;
  std::map<std::uint64_t, std::vector<sim::ConfigurationChange>> openConfigurations;
  std::vector<sim::TransactionRecord> log;
  bool failNextConfiguration = false;
  bool failDisplayList = false;

  std::uint64_t nextCallbackToken = 1;
  std::map<ReconfigurationCallbackToken, std::shared_ptr<ReconfigurationCallback>> reconfigurationCallbacks;
  std::map<std::pair<DisplayID, std::uintptr_t>, std::shared_ptr<BrightnessChangeCallback>> brightnessObservers;
  int ambientLightResets = 0;
  std::vector<sim::AmbientLightCall> ambientLightCalls;
  bool brightnessNotificationsOffMain = false;
  int colorSyncRestores = 0;

  machine::NightShiftDescription nightShift;
  double committedStrength = 0.5;
  machine::TrueToneDescription trueTone;
  sim::NightShiftFaults nightShiftFaults;
  int statusNotifications = 0;
  std::vector<std::weak_ptr<BlueLightClient::Impl>> blueLightClients;

  // Virtual displays that exist (created and not yet released or ended).
  std::vector<VirtualDisplayEntry> virtualDisplays;
  DisplayID nextVirtualID = kFirstVirtualDisplayID;
  sim::VirtualDisplayFaults virtualFaults;
  bool reuseVirtualIDs = false;
  // The last ID given to each vendor, product and serial number.
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, DisplayID> lastVirtualID;
  // What the system does to the other displays when it places a virtual display.
  std::vector<sim::ConfigurationChange> placementChanges;
  std::size_t liveVirtualDisplays = 0;  // objects not yet released
  // Virtual displays another application made and holds.
  std::vector<std::shared_ptr<VirtualDisplay>> otherApplicationDisplays;
  std::uint32_t nextOtherApplicationSerial = 1;

  // A completed transaction that changed nothing is announced too.
  bool announceUnchangedConfigurations = false;

  // Display streams, every one made on this Mac.
  std::vector<StreamEntry> streams;
  // How many of them capture now (see StreamEntry::captures); read without
  // the lock, so that a change of the screens nobody captures costs nothing.
  std::atomic<std::size_t> capturing{0};
  std::uint64_t nextStream = 1;
  std::uint32_t nextSurface = 1;
  bool refuseStreams = false;

  // Every cursor move asked for.
  std::vector<sim::CursorMove> cursorMoves;

  std::optional<ZoomParameters> zoom;  // empty: the query fails; else overrides the default
  bool zoomFails = false;

  // All of the following expect the mutex held.
  void reset();
  void reindex();
  SimDisplay* find(DisplayID id);
  const SimDisplay* find(DisplayID id) const;
  // The display in front of a mirror target (its source), or the display itself.
  const SimDisplay& shownBy(const SimDisplay& d) const;
  Rect bounds(const SimDisplay& d) const;
  bool isActive(const SimDisplay& d) const;
  // Online display IDs in the system's order (the main display first).
  std::vector<DisplayID> orderedIDs() const;
  // Gives `display` the lowest unit number from `undescribedUnits` on that no
  // attached display has, when it names none; refused, saying why, when an
  // attached display has the one it names.
  Result<void> giveUnit(machine::DisplayDescription& display) const;
  // Adds a display from its description, not yet mirroring; refused (the
  // reason prefixed by `where`) when it does not fit. One that names no
  // unit number gets the lowest free; one whose number an attached display
  // has is refused.
  Result<void> attach(machine::DisplayDescription description, const std::string& where);
  // Makes an attached display mirror what its description's "mirrorOf" names.
  Result<void> attachMirror(DisplayID id, const std::string& where);
  // Removes an attached display: its mirror set ends, released displays get a
  // place of their own, the main display is chosen again, and its running
  // streams get their stopped call. No announcement.
  void detach(DisplayID id);
  StreamEntry* stream(std::uint64_t id);
  // The system ends a virtual display: its termination handler is queued on
  // the descriptor's queue and the window server forgets it (it is not
  // detached here). False when it is no virtual display.
  bool endVirtualDisplay(DisplayID id);
  // Puts the display right of everything else, top at 0.
  void placeRightOfDesktop(SimDisplay& d);
  // Gives each display that left a mirror set a place of its own: where it
  // stood before it joined the set (right of the desktop when that is not
  // known). The displays whose place is taken meanwhile are given back: the
  // settling that follows moves them, after every other display, to the
  // nearest free place that shares an edge.
  std::vector<DisplayID> placeReleased(const std::vector<DisplayID>& released);
  // Notes the configuration of the displays attached now as the one kept for
  // their set, and tells `keptChanged`.
  void keep();
  // The set kept for the displays attached now: the first kept, unless no
  // display is attached (none then).
  const KeptSet* attachedKept() const;
  // At boot: takes `sets` as what was kept, and gives the displays of the
  // machine the configuration of their set. When no set is theirs, the
  // displays of the first (the set attached when the machine last kept one)
  // that are attached take what it kept for them, and the displays as they
  // then stand are their set's first configuration. The IDs of the displays
  // restored, the main display first.
  std::vector<DisplayID> restoreKept(std::vector<KeptSet> sets);
  // After a hot plug: when the set of displays attached now was kept, its
  // displays take back what was kept for them; otherwise the arrangement is
  // settled (the displays in `asked` keeping their place) and is the new
  // set's first configuration. Tells `keptChanged`.
  void displaySetChanged(const std::vector<DisplayID>& asked);
  // Makes every mirror set have one source that mirrors nothing itself.
  void oneSourcePerMirrorSet();
  // Chooses the main display (the one at (0, 0), else the old one moved there).
  void normaliseMain();
  // After a change that may have given displays another size (a mode, a
  // rotation, a virtual display's settings), before the settling: the
  // displays beside one that changed size keep their side of it (right of it
  // stays right of it, below stays below), moving with the edge they stood
  // against and keeping their place along it (one that would then share none
  // of it slides along it to share what it shared), and so do the displays
  // beyond them; the main display stays put. `before` is every display as it
  // was; the displays of `placed` (given an origin by the change) stay where
  // the change put them and carry none. A contact of a single point is no
  // contact.
  void keepSidesOfResized(const std::vector<DisplaySnapshot>& before, const std::vector<DisplayID>& placed);
  // After a configuration or a hot plug, as the real window server does:
  // chooses the main display, then moves displays so that no two that show a
  // picture of their own overlap and each shares a stretch of edge longer
  // than a single point with another (a gap closes; a display meeting the
  // others only at a corner slides along the edge). The main display stays
  // put; the displays in `asked` (just changed, or plugged in where they
  // were) keep their place when they can and the others make way; a display
  // that must move goes to the nearest place that overlaps no other display,
  // so it never pushes a third away. A display of `moved` (one the
  // configuration moved against the main display) that shares no edge with
  // the displays placed before it and faces one of them across a gap slides
  // to meet it, when nothing placed is in the way: a display dropped a little
  // apart snaps to its neighbour. The displays of `displaced` (back from a
  // mirror set where another now stands) make way for all the others.
  void settleArrangement(const std::vector<DisplayID>& asked = {}, const std::vector<DisplayID>& moved = {},
                         const std::vector<DisplayID>& displaced = {});
  enum class Settled {
    no,               // something would move
    asLeft,           // the arrangement the last settling left
    withNewDisplays,  // that, and a few new displays that overlap nothing and share an edge with the others
  };
  // Whether nothing would move in the arrangement. Only a query: an
  // arrangement settled with new displays is noted (rememberSettled) by the caller.
  Settled settledState() const;
  // Whether nothing would move; an arrangement settled with new displays is
  // noted as the settled one, so that they count as settled from now on.
  bool noteWhetherSettled();
  // Notes the arrangement as settled.
  void rememberSettled();
  // Makes `display` mirror `source` (kNoDisplay: stop); notes displays that
  // left a mirror set in `released`.
  void applyMirror(SimDisplay& display, DisplayID source, std::vector<DisplayID>& released);
  DisplaySnapshot snapshotOf(const SimDisplay& d) const;
  // Every display as it is now, in the list that `changesSince` gave back last.
  std::vector<DisplaySnapshot> snapshot();
  // What changed since `before` (a snapshot): each display that is there now,
  // in order, then each that went. The list is kept for the next snapshot.
  std::vector<ReconfigurationEvent> changesSince(std::vector<DisplaySnapshot>&& before);
  // Queues the callbacks for `events` and, when `screensChanged`, the
  // screen-parameters notification, on the main queue.
  void announce(std::vector<ReconfigurationEvent> events, bool screensChanged);
  // Queues the brightness observers of the display on the main queue.
  void announceBrightness(DisplayID display);

  // Keeps the pointer where it is in the global coordinates (its AppKit
  // location follows a new main display height), unless the display it was
  // on (in `before`) changed and left it on no screen: then it moves to the
  // nearest point of a screen, as on a Mac.
  void keepPointerOnScreen(const std::vector<DisplaySnapshot>& before);
  // The picture of the display changed: each stream capturing it that the
  // change concerns (a pointer move only those that show the cursor) gets a
  // complete frame, at once when its last one is a refresh interval of the
  // display old, else when it is, unless the display then shows what the
  // stream's last frame showed. Nothing is made while nothing changes.
  void pictureChanged(DisplayID display, PictureChange what = PictureChange::shown);
  // What the screens show in `area` (global coordinates) changed: the
  // pictures of the displays it touches.
  void areaChanged(const Rect& area, PictureChange what = PictureChange::shown);
  // Queues a frame to a stream that captures: a complete one carries a new
  // surface of its display (`surfaceSize` pixels, the output size when not
  // given) showing `picture` (a picture taken now when none) and counts as
  // its last frame. False when it does not capture.
  bool deliverFrame(StreamEntry& e, DisplayStreamFrameStatus status, std::optional<Size> surfaceSize = std::nullopt,
                    std::shared_ptr<const DisplayPicture> picture = nullptr);
  // Counts the streams that capture (after a stream starts, stops or loses its display).
  void recountCaptures();
  // Gives a display new gamma tables (of its capacity); a change is a new picture.
  void replaceGammaTables(SimDisplay& d, std::vector<float> red, std::vector<float> green, std::vector<float> blue);
  // Sets a display's native brightness (clamped to 0...1); a change is a new picture.
  void replaceBrightness(SimDisplay& d, float brightness);
  // Queues every night-shift status block on a background queue.
  void announceNightShift();
  BlueLightStatus nightShiftStatus() const;

 private:
  WindowServer();
  void deliver(const std::vector<ReconfigurationEvent>& events, bool screensChanged, std::uint64_t generation);
};

// The UUID the window server gives a virtual display: derived from its vendor,
// product and serial numbers, so the same three give the same UUID.
std::string virtualDisplayUUID(std::uint32_t vendor, std::uint32_t product, std::uint32_t serial);

// Identity gamma ramp of `count` samples.
std::vector<float> identityRamp(std::size_t count);
// `table` resampled (linearly) to `count` samples.
std::vector<float> resample(std::span<const float> table, std::size_t count);

}  // namespace platform::graphics_detail
