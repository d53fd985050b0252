/*
 * Reconciles the device list with the system's online displays on each reconfiguration pass, and
 * keeps what the last pass found in one static record. updateDisplays numbers the pass, identifies
 * every listed ID, and hands each one to handleOnline or handleOffline. A match to a known display
 * is made by UUID, or by ID, name, vendor, model and kind when there is no UUID; the display is
 * then refreshed or created and stamped with the pass number. handleLeftOvers treats a display
 * without the current stamp as lost: dummy and virtual ones are removed, others kept as mementos.
 */
#include "app/display_registry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "base/device.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/system_queries.h"
#include "controls/color.h"
#include "controls/controller.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "platform/graphics/displays.h"
#include "virtual/stream_windows.h"

namespace orvane {

namespace {

struct RegistryState {
  // Incremented at the start of each pass; a display whose displayConfigurationId equals it was
  // seen or handled in this pass.
  std::int64_t displayConfigurationPass = 0;
  bool isDummyDisplayPresent = false;
  bool isVirtualDisplayPresent = false;
  // Empty until the first pass reads the lid state.
  std::optional<bool> isClamshellMode;
  // Counted afresh in each pass by keepAppDisconnected.
  int appDisconnectedDisplayCount = 0;
};

RegistryState& state() {
  static RegistryState s;
  return s;
}

// Spaces and tabs only; an empty name also counts as blank, since all_of is true over no
// characters.
bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Closes the display's windows and gives back its service, then removes every
// device equal to it; the rest of the list keeps its order.
void removeWithFinality(const std::shared_ptr<Display>& display) {
  const std::string prefsId = display->prefsId();
  // Every listed device equal to the display is torn down first, then the display itself, before
  // the equal devices are removed from the list.
  for (const auto& device : devices())
    if (auto d = std::dynamic_pointer_cast<Display>(device); d && deviceEquals(*d, *display)) d->tearDown();
  display->tearDown();
  removeDevices([&](const Device& device) { return deviceEquals(device, *display); });
}

// Takes a display out of service: no windows, no mode to go back to, no controllers.
void takeOffline(Display& display) {
  // A display without streams has no windows to close.
  if (display.streams) display.streams->closeAll();
  display.isOnline = false;
  display.previousResolutionModeNumber.reset();
  display.controller.clear();
}

// A display the app disconnected stays in the list, out of service, with this pass's stamp.
void keepAppDisconnected(Display& display) {
  auto& s = state();
  log("Display was disconnected by the app. Keeping in the display list, updating configuration data");
  // The stamp keeps handleLeftOvers from treating this display as lost in the same pass.
  display.displayConfigurationId = s.displayConfigurationPass;
  takeOffline(display);
  ++s.appDisconnectedDisplayCount;
}

std::string kindSuffix(bool isVirtual, bool isDummy) {
  return std::string(isVirtual ? ", virtual" : "") + (isDummy ? ", dummy" : "");
}

void logEDR(const Display& display) {
  log("EDR m/p/r -", display.currentEDR(), display.potentialEDR(), display.referenceEDR());
}

// What the system says of one display ID.
struct Identification {
  std::uint32_t id = 0;
  std::string name;
  std::optional<std::string> uuid;
  std::uint32_t vendor = 0, model = 0, serial = 0;  // as reported
  bool isDummy = false;
  bool isVirtual = false;
  std::optional<platform::Dictionary> infoDictionary;
};

IsVirtual isVirtualFlag(const Identification& d) { return d.isVirtual ? IsVirtual::yes : IsVirtual::no; }
IsDummy isDummyFlag(const Identification& d) { return d.isDummy ? IsDummy::yes : IsDummy::no; }

// Gathers what the system reports for one ID. A blank name is replaced by "Generic Display" and an
// empty UUID is treated as none, so matching falls back to the other parameters.
Identification identify(std::uint32_t id) {
  Identification d;
  d.id = id;
  d.name = displayName(id);
  if (isBlank(d.name)) d.name = "Generic Display";
  d.uuid = platform::displayUUID(id);
  if (d.uuid && d.uuid->empty()) d.uuid.reset();
  d.vendor = platform::displayVendorNumber(id);
  d.model = platform::displayModelNumber(id);
  d.serial = platform::displaySerialNumber(id);
  // A display counts as a dummy only by its vendor number.
  d.isDummy = d.vendor == kDummyVendorNumber;
  d.infoDictionary = displayInfoDictionary(id);
  d.isVirtual = isVirtualDisplay(id, d.name, d.infoDictionary);
  return d;
}

void handleOnline(const Identification& d) {
  auto& s = state();
  log("Display is online");
  // Mementos are searched too, so a display that comes back reclaims its old entry instead of
  // being created again.
  std::shared_ptr<Display> known =
      d.uuid ? displayWithUUID(*d.uuid, IncludeMementos::yes)
             : displayWithParameters(d.id, d.name, knownNumber(d.vendor), knownNumber(d.model), isVirtualFlag(d),
                                     isDummyFlag(d), IncludeMementos::yes);
  if (known) {
    // The app's disconnection mark keeps the display out of service although
    // the system still lists it online.
    if (known->isAppDisconnected && !known->isMemento) {
      keepAppDisconnected(*known);
      return;
    }
    log("Display is already in the display list, updating configuration data");
    updateDisplayConfiguration(*known, d.id, d.name, d.infoDictionary);
    return;
  }
  // A display known by this ID but not matched by its identifiers is a different display reusing
  // the ID; it is removed for good so the new one can take the ID.
  if (auto earlier = displayWithID(d.id, IncludeMementos::yes)) {
    log("Found a display -", earlier->isMemento ? "memento" : "non-memento", earlier->isOnline ? "online" : "offline",
        "- with different identifiers but the same display ID as an earlier display");
    log("Removing with finality to make room for new display");
    removeWithFinality(earlier);
  }
  auto tag = newDeviceTagNumber();
  // When tag numbers run out, the display is not added and this pass lists it nowhere.
  if (!tag) {
    log("Display " + describe(d.id) + " cannot be added: no tag number is left");
    return;
  }
  log("Adding as new display with tag number " + describe(*tag));
  auto display = std::make_shared<Display>(d.id, d.uuid, d.name, knownNumber(d.vendor), knownNumber(d.model),
                                           knownSerial(d.serial), isVirtualFlag(d), isDummyFlag(d), d.infoDictionary);
  display->tagNumber = *tag;
  // The new display is stamped with this pass and starts online, not marked as disconnected by the
  // app.
  display->displayConfigurationId = s.displayConfigurationPass;
  display->isOnline = true;
  display->isAppDisconnected = false;
  devices().push_back(display);
  display->setupControllers();
  // The PIP window opens at once when the display's own settings ask for it.
  if (display->prefsBool(PrefKey::isPipAutoStart)) {
    log("PIP autostart set, starting PIP window");
    streamWindows(*display).showPipWindow();
  }
  logEDR(*display);
}

// Runs for an ID listed among the online IDs that the platform does not report as online.
void handleOffline(const Identification& d) {
  log("Display is offline");
  auto display = displayWithID(d.id, IncludeMementos::yes);
  if (!display) {
    log("Display is unidentified - skipping");
    return;
  }
  log("Display is already in the display list");
  if (display->isMemento) {
    // A memento regains normal status only when its vendor and model are known and, with the
    // serial, equal what is reported now.
    if (display->vendorNumber && display->modelNumber && *display->vendorNumber == d.vendor &&
        *display->modelNumber == d.model && display->serial == d.serial) {
      log("Display is in memento status but parameters seem to check out, unsetting memento and continuing");
      display->isMemento = false;
    } else {
      log("Display with same parameters found as memento but parameters don't check out");
    }
  }
  // Only an app-disconnected display that is not a memento is stamped here; the others stay
  // unstamped, so the left-over sweep of the same pass handles them.
  if (display->isAppDisconnected && !display->isMemento) {
    keepAppDisconnected(*display);
  } else if (display->isMemento) {
    log("Display is memento and should remain that way");
  } else {
    log("Display was disconnected externally, scheduled for removal or memento");
  }
}

void handleLeftOvers() {
  auto& s = state();
  for (const auto& display : allDisplays()) {
    // Displays stamped by this pass were handled already and are skipped.
    if (display->displayConfigurationId == s.displayConfigurationPass) continue;
    log("Display left over - ID: " + describe(display->identifier) + ", UUID: " + display->uuid.value_or("Unknown") +
        ", name: " + display->name + ", vendor: " + describe(display->vendorNumber.value_or(0)) +
        ", model: " + describe(display->modelNumber.value_or(0)) + ", s/n: " + describe(display->serial) +
        kindSuffix(display->isVirtual, display->isDummy));
    // Every left-over display is first taken out of service; a memento is then stamped so later
    // code of the pass sees it as handled.
    takeOffline(*display);
    if (display->isDummy || display->isVirtual) {
      log("Display is a dummy or a virtual display, removing it with finality");
      removeWithFinality(display);
    } else {
      log("Keeping display as memento");
      display->displayConfigurationId = s.displayConfigurationPass;
      display->isMemento = true;
    }
  }
}

}  // namespace

// Reconciliation.

void updateDisplays() {
  auto& s = state();
  log("Updating displays");
  // Incremented before any display is looked at, so this pass's stamp differs from every earlier
  // one; the first pass is 1.
  ++s.displayConfigurationPass;
  s.isDummyDisplayPresent = false;
  s.isVirtualDisplayPresent = false;
  s.isClamshellMode = isClamshellClosed();
  log(*s.isClamshellMode ? "System in clamshell mode" : "System not in clamshell mode");
  s.appDisconnectedDisplayCount = 0;
  for (const std::uint32_t id : onlineDisplayIDs()) {
    const Identification d = identify(id);
    if (d.isDummy) s.isDummyDisplayPresent = true;
    if (d.isVirtual) s.isVirtualDisplayPresent = true;
    log("Display found - ID: " + describe(d.id) + ", UUID: " + d.uuid.value_or("Unknown") + ", name: " + d.name +
        ", vendor: " + describe(d.vendor) + ", model: " + describe(d.model) + ", s/n: " + describe(d.serial) +
        kindSuffix(d.isVirtual, d.isDummy));
    // Each listed ID goes through exactly one of the two handlers, and handleLeftOvers runs only
    // after all of them.
    if (platform::displayIsOnline(id))
      handleOnline(d);
    else
      handleOffline(d);
  }
  handleLeftOvers();
  // The colour enforcer window is re-created for the new display set.
  if (colorEnforcerWindow()) {
    closeColorEnforcerWindow();
    updateColorEnforcerWindow();
  }
  // Identical displays are regrouped once the list has settled for this pass.
  regroupIdenticalDisplays();
  log("Display list update completed");
}

// Brings a matched display back into service under its current ID and name, then refreshes its
// controllers and PIP window.
void updateDisplayConfiguration(Display& display, std::uint32_t displayID, const std::string& name,
                                std::optional<platform::Dictionary> infoDictionary) {
  if (display.isMemento) {
    log("Display was memento but is now back, removing mememnto status");
    display.isMemento = false;
  }
  if (display.identifier != displayID) {
    log("Display ID was changed from " + describe(display.identifier) + " to " + describe(displayID));
    // A display matched by UUID or parameters may come back under a different system ID.
    display.identifier = displayID;
  }
  display.isOnline = true;
  display.name = name;
  // Both names are reset to the reported one, dropping any suffix disambiguateDisplayNames
  // appended earlier.
  display.rawName = name;
  // Stamped with the current pass so handleLeftOvers skips it.
  display.displayConfigurationId = state().displayConfigurationPass;
  display.isAppDisconnected = false;
  display.updateAttributes(std::move(infoDictionary));
  display.setupControllers();
  // Every controller of the display, once each (one may serve several
  // controls), brings itself up to date with the display's new state.
  std::vector<std::shared_ptr<Controller>> controllers;
  // A controller mapped to several controls is collected once, so two controls sharing one
  // controller give a single refresh.
  for (const auto& [control, controller] : display.controller)
    if (controller && std::find(controllers.begin(), controllers.end(), controller) == controllers.end())
      controllers.push_back(controller);
  for (const auto& controller : controllers) controller->refresh();
  // An open PIP window is shown again so it follows the display's new state.
  if (pipWindowOf(display)) {
    log("Display has PIP window, updating");
    streamWindows(display).showPipWindow();
  }
  logEDR(display);
}

// Groups displays by exact name in first-appearance order, then numbers each shared name's members
// in list order: two displays named "Monitor" become "Monitor (1)" and "Monitor (2)". Unique names
// stay as they are.
void disambiguateDisplayNames() {
  std::vector<std::pair<std::string, DisplayGroup>> groups;  // by name, in list order
  for (const auto& display : allDisplays()) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == display->name; });
    if (g == groups.end())
      groups.push_back({display->name, {display}});
    else
      g->second.push_back(display);
  }
  for (auto& [name, members] : groups) {
    if (members.size() < 2) continue;
    for (std::size_t i = 0; i < members.size(); ++i) members[i]->name += " (" + std::to_string(i + 1) + ")";
  }
}

std::int64_t displayConfigurationPass() { return state().displayConfigurationPass; }
bool isDummyDisplayPresent() { return state().isDummyDisplayPresent; }
bool isVirtualDisplayPresent() { return state().isVirtualDisplayPresent; }
std::optional<bool> isClamshellMode() { return state().isClamshellMode; }
int appDisconnectedDisplayCount() { return state().appDisconnectedDisplayCount; }

// The pass number returns to 0 and every flag to its default, along with the lookup and
// identical-display state.
void resetDisplayRegistry() {
  state() = RegistryState{};
  resetDisplayLookups();
  resetIdenticalDisplays();
}

}  // namespace orvane
