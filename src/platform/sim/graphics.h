// Simulation side of the window server: read the whole state of every display
// and the transaction log, set fault switches, and make the changes that come
// from outside the system (another program's gamma tables, the brightness keys,
// a monitor going to sleep, a display changing its ID). Only tests, the console
// and the machine loader include it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/machine_description.h"
#include "platform/core/result.h"
#include "platform/core/value.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/virtual_display.h"
#include "platform/graphics/zoom.h"

namespace platform::sim {

// Switches that make one display's calls fail as the real calls can.
struct DisplayFaults {
  bool refuseRotation = false;        // setDisplayRotation fails, nothing turns
  bool refuseModeChange = false;      // a transaction that switches its mode fails, nothing changes
  bool refuseHDR = false;             // setDisplayHDREnabled fails, the mode stays
  bool refuseUnderscan = false;       // both underscan calls fail
  bool refuseRefreshQueries = false;  // ProMotion and variable-refresh queries answer no / fail
  bool failBrightnessRead = false;    // displayBrightness fails
  bool refuseBrightnessWrite = false; // setDisplayBrightness fails, the brightness stays
  bool failGammaRead = false;         // displayTransferTables fails with a count of 0
  bool refuseGammaWrite = false;      // setDisplayTransferTables fails, the tables stay
};

struct NightShiftFaults {
  bool failStatus = false;        // getBlueLightStatus answers false
  bool failStrengthRead = false;  // getStrength answers false
  bool refuseStrength = false;    // setStrength answers false, the strength stays
  bool refuseEnable = false;      // setEnabled answers false, the state stays
};

// One call of the ambient-light compensation service, in the order made.
struct AmbientLightCall {
  enum class Kind { enable, query, resetAll };
  Kind kind = Kind::query;
  DisplayID display = kNoDisplay;  // kNoDisplay for resetAll
  bool value = false;              // enable: the state asked for; query: the answer
  double time = 0;                 // seconds since the reference date
};

// Who wrote a display's gamma tables last.
enum class GammaWriter { colorSync, system, foreign };

struct GammaTables {
  std::vector<float> red, green, blue;
};

// Everything the window server knows of one display.
struct DisplayState {
  DisplayID id = kNoDisplay;
  std::string name;  // the description's own name ("builtin", "dell27", ...)
  machine::DisplayKind kind = machine::DisplayKind::external;
  bool online = true;  // false when disabled by a configuration
  bool active = true;
  bool asleep = false;
  bool main = false;
  Rect bounds;
  int rotation = 0;
  std::optional<double> reportedRotation;  // what displayRotation reports instead (setReportedRotation)
  int modeIndex = 0;
  std::uint32_t modeNumber = 0;
  int width = 0, height = 0;  // points, unturned
  bool hiDPI = false;
  double refreshRate = 0;
  std::optional<DisplayID> mirrorOf;
  bool hardwareMirror = false;
  std::vector<DisplayID> mirroredBy;
  GammaTables gamma;
  GammaWriter gammaWriter = GammaWriter::colorSync;
  int systemGammaWrites = 0;  // tables written by this process
  bool hasNativeBrightness = false;
  double brightness = 1.0;
  int brightnessObservers = 0;
  int brightnessChangedHints = 0;
  std::vector<float> brightnessChangedValues;  // the value of every brightness-changed call, in order
  bool hasAmbientLightCompensation = false;
  bool ambientLightCompensationEnabled = false;
  std::optional<std::uint32_t> forcedGammaSampleCount;
  bool hdrSupported = false, hdrEnabled = false;
  bool underscanSupported = false;
  double underscan = 1.0;
  double edrCurrent = 1.0, edrPotential = 1.0, edrReference = 1.0;
  DisplayFaults faults;
  bool isVirtual = false;  // a virtual display made by a program
};

// The IDs of every display the window server knows (disabled ones too), in the
// order they were attached.
std::vector<DisplayID> graphicsDisplayIDs();
std::optional<DisplayState> displayState(DisplayID display);

struct NightShiftState {
  bool supported = true;
  bool enabled = false;
  double strength = 0.5;
  double committedStrength = 0.5;
  int statusNotifications = 0;  // status blocks called so far
  bool trueToneSupported = true, trueToneAvailable = true, trueToneEnabled = false;
  NightShiftFaults faults;
};
NightShiftState nightShiftState();

// One change of a configuration transaction.
struct ConfigurationChange {
  enum class Kind { origin, mirror, mode, enabled };
  Kind kind = Kind::origin;
  DisplayID display = kNoDisplay;
  std::int32_t x = 0, y = 0;         // origin
  DisplayID source = kNoDisplay;     // mirror (kNoDisplay: stop mirroring)
  std::uint32_t modeNumber = 0;      // mode
  bool enabled = true;               // enabled
  // What the window server answered when the change was configured: a refused
  // change (an unknown display or mode) stays in the record and is not applied.
  GraphicsStatus status = GraphicsStatus::success;
};

struct TransactionRecord {
  enum class Outcome { completed, failed, cancelled };
  std::uint64_t id = 0;
  std::vector<ConfigurationChange> changes;
  Outcome outcome = Outcome::completed;
  std::optional<ConfigureOption> option;  // empty when cancelled
  GraphicsStatus status = GraphicsStatus::success;
  double time = 0;  // seconds since the reference date, when it ended
};
// Every transaction that ended (completed, failed or cancelled), oldest first.
std::vector<TransactionRecord> transactionLog();
// One line per transaction: "origin 2 (1536, 0); mode 3 #4; complete permanently";
// a refused change reads "origin 9 (0, 0) refused (illegalArgument)".
std::string describeTransaction(const TransactionRecord& record);

// How many times the window server settled the arrangement anew: each
// configuration and hot plug settles it, unless the displays stand where the
// last settling left them (a few new ones beside them may have come).
std::size_t arrangementSettlings();

// Times resetAmbientLightAll was called, and ColorSync settings were restored.
int ambientLightResetCount();
int colorSyncRestoreCount();
// Every enable, query and reset-all of ambient-light compensation, oldest first.
std::vector<AmbientLightCall> ambientLightCalls();
std::string describeAmbientLightCall(const AmbientLightCall& call);

// Fault switches.
bool setDisplayFaults(DisplayID display, const DisplayFaults& faults);
// The next completeConfiguration fails (nothing changes); the switch then clears.
void failNextConfiguration(bool on = true);
// While on, a completed transaction that changed nothing is announced as well:
// the callbacks hear of each display it configured (the begin flag, then no
// change flags) and the screen-parameters notification follows.
void announceUnchangedConfigurations(bool on);
// The online and active display lists fail while on.
void failDisplayList(bool on);
void setNightShiftFaults(const NightShiftFaults& faults);
// Table reads of the display report this sample count (empty: the real one),
// as a system with tables of another size would.
bool forceGammaSampleCount(DisplayID display, std::optional<std::uint32_t> count);
// Brightness change notifications arrive on a background queue (true) or the main queue.
void setBrightnessNotificationsOffMainQueue(bool offMain);

// Changes from outside the system.
// The brightness keys, the system settings or ambient light moved the brightness.
bool setBrightnessFromOutside(DisplayID display, double brightness);
// Another program wrote the display's gamma tables (resampled to the display's size).
bool writeForeignGammaTables(DisplayID display, const GammaTables& tables);
// The screen's extended-dynamic-range values changed (they may be below 1).
bool setExtendedDynamicRange(DisplayID display, double current, double potential, double reference);
// The system reports another rotation of the display than its picture has
// (an angle between quarter turns, such as 45); empty: its own rotation again.
// Nothing turns; a change is announced as a mode change of the display.
bool setReportedRotation(DisplayID display, std::optional<double> degrees);
// The accessibility zoom; empty makes the query fail.
void setZoom(std::optional<ZoomParameters> zoom);
// The user switched night shift or true tone, or changed the strength, in the system settings.
void setNightShiftFromOutside(bool enabled, std::optional<double> strength = std::nullopt);
void setTrueToneFromOutside(bool enabled, std::optional<bool> available = std::nullopt);

// Which info dictionary an edit goes to.
enum class InfoDictionary { coreDisplay, skyLight, both };
// Stores `value` under `key` (of any type, so the wrong one can be tested); an
// empty value removes the key.
bool setInfoDictionaryEntry(DisplayID display, InfoDictionary which, const std::string& key,
                            std::optional<Value> value);
// Makes the dictionary call give nothing (or something again) for the display.
bool setInfoDictionaryAvailable(DisplayID display, InfoDictionary which, bool available);

// Virtual displays that exist (created, and neither released nor ended),
// oldest first, with their descriptors and the settings last applied.
struct VirtualDisplayRecord {
  DisplayID id = kNoDisplay;
  std::string name;
  std::uint32_t serial = 0, vendorID = 0, productID = 0;
  std::uint32_t maxPixelsWide = 0, maxPixelsHigh = 0;
  Size sizeInMillimeters;
  std::string queueLabel;  // where its termination handler runs
  bool online = false;     // settings applied
  bool hiDPI = false;
  std::vector<VirtualDisplayMode> modes;  // as the settings gave them
  // While online: the current mode (its number and size in points), the
  // number of modes the display offers, its origin and its UUID.
  std::uint32_t currentModeNumber = 0;
  std::uint32_t currentWidth = 0, currentHeight = 0;
  bool currentHiDPI = false;
  int modeCount = 0;
  Point origin;
  std::optional<std::string> uuid;
};
std::vector<VirtualDisplayRecord> virtualDisplays();
// Virtual display objects on this Mac that their owners have not released
// (those the system ended count until they are released).
int liveVirtualDisplayCount();

// Refusals of the steps of making a virtual display, each while on.
struct VirtualDisplayFaults {
  bool refuseDescriptor = false;  // VirtualDisplayDescriptor::create gives none
  bool refuseCreate = false;      // VirtualDisplay::create gives none
  bool refuseSettingsObject = false;  // VirtualDisplaySettings::create gives none
  bool refuseSettings = false;    // applySettings fails
  bool noUUID = false;            // virtual displays have no UUID
};
void setVirtualDisplayFaults(const VirtualDisplayFaults& faults);
// Off (as it starts): every virtual display gets a fresh ID. On: one gets the
// ID last given to the same vendor, product and serial numbers, when that ID
// is free.
void reuseVirtualDisplayIDs(bool on);
// What the system does to the other displays when it places a virtual display
// coming online (right of the desktop, top at 0): these origin and mode
// changes, by display ID, right after the placement and in the same
// announcement, at every placement until an empty list clears them. Entries
// naming no display or mode then are skipped. False (nothing set) for a
// change of another kind.
bool setVirtualDisplayPlacementChanges(const std::vector<ConfigurationChange>& changes);
// The system ends a virtual display: it goes offline (its streams stopped) and
// its termination handler runs on the descriptor's queue. Refused, saying
// why, for no such display.
Result<void> terminateVirtualDisplay(DisplayID display);

// Another application makes a virtual display of one mode (width × height
// points at 60 Hz, without HiDPI), brings it online and holds it; it lets go
// of it with the second call. Its vendor number is kOtherApplicationVendor.
inline constexpr std::uint32_t kOtherApplicationVendor = 0x0E0E;
Result<DisplayID> addOtherApplicationVirtualDisplay(const std::string& name, std::uint32_t width,
                                                    std::uint32_t height);
Result<void> removeOtherApplicationVirtualDisplay(DisplayID display);

// The cursor moves asked for (moveCursorToPoint), oldest first.
struct CursorMove {
  DisplayID display = kNoDisplay;
  Point point;     // relative to the display's top-left corner
  Point location;  // the mouse location afterwards (AppKit's screen coordinates)
  GraphicsStatus status = GraphicsStatus::success;
  double time = 0;  // seconds since the reference date
};
std::vector<CursorMove> cursorMoves();

// ColorSync's display profiles changed: the application object posts the
// notification on the default centre, on the main queue.
void displayProfilesChanged();

// Hot plug, beyond plugDisplay and unplugDisplay of sim/machine.h. Each raises
// the reconfiguration callbacks as the real system does; each is refused,
// saying why, when it cannot be (no such display is attached).
// The display comes back under another ID (the registry is told as well).
Result<void> changeDisplayID(DisplayID oldID, DisplayID newID);
// The monitor goes to sleep (no longer active) or wakes up.
Result<void> setDisplayAsleep(DisplayID display, bool asleep);

}  // namespace platform::sim
