// Builds the registry and the monitors behind its buses from a machine
// description, follows hot plugs, and serves the registry's inspection side.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/hardware/detail/ddc_monitor.h"
#include "platform/iokit/detail/registry_state.h"
#include "platform/machine/facility_boot.h"

namespace platform {

using iokit_detail::Framebuffer;
using iokit_detail::Node;
using iokit_detail::Role;
using iokit_detail::state;
using machine::DisplayDescription;
using machine::DisplayKind;

namespace {

// The registry details of one display's framebuffer.
struct RegistryDetails {
  // When absent, addDisplay builds the location from the display's registry path and its vendor
  // and model.
  std::optional<std::string> location;
  bool serviceForDisplayNumber = false;
  // The simple and DDC/CI reply bits by default; a "transactionTypes" list replaces this mask
  // entirely.
  std::uint64_t transactionTypes = (1u << kI2CSimpleTransactionType) | (1u << kI2CDDCciReplyTransactionType);
  // When absent, addDisplay marks the display as an HDMI sink only if it is a television.
  std::optional<bool> hdmiSink;
};

// Every key is checked for its type, and any unknown key fails the whole section; each error names
// its place as `where.key`.
Result<RegistryDetails> parseRegistryDetails(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) return failure(where + ": expected an object");
  RegistryDetails d;
  for (auto& [key, v] : j.items()) {
    const std::string field = where + "." + key;
    if (key == "location") {
      if (!v.is_string()) return failure(field + ": expected text");
      d.location = v.get<std::string>();
    } else if (key == "serviceForDisplayNumber") {
      if (!v.is_boolean()) return failure(field + ": expected true or false");
      d.serviceForDisplayNumber = v.get<bool>();
    } else if (key == "hdmiSink") {
      if (!v.is_boolean()) return failure(field + ": expected true or false");
      d.hdmiSink = v.get<bool>();
    } else if (key == "transactionTypes") {
      if (!v.is_array()) return failure(field + ": expected a list of transaction types");
      // Clearing before the loop lets a given list replace the default rather than add to it; an
      // empty list leaves no transaction type at all.
      d.transactionTypes = 0;
      for (std::size_t i = 0; i < v.size(); ++i) {
        // Each entry must be an integer from 0 to 63 so the shift stays inside the 64-bit mask;
        // for example, [0, 3] gives the mask 9.
        if (!v[i].is_number_integer() || v[i].get<std::int64_t>() < 0 || v[i].get<std::int64_t>() > 63)
          return failure(field + "[" + std::to_string(i) + "]: expected a transaction type from 0 to 63");
        d.transactionTypes |= std::uint64_t{1} << v[i].get<std::int64_t>();
      }
    } else {
      return failure(field + ": unknown key");
    }
  }
  return d;
}

// Lowercase hex with no padding: 1552 gives "610". Sixteen bytes hold the eight digits of any
// 32-bit value.
std::string hex4(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// A display's sections, as its framebuffer and its monitor are built from them.
struct Sections {
  RegistryDetails details;
  std::optional<hardware_detail::MonitorDescription> monitor;
};

// Checks a display's sections; nothing is built when they are malformed.
Result<Sections> sectionsOf(const DisplayDescription& d, const std::string& where) {
  // A display with no registry section keeps the default RegistryDetails, and one with no ddc
  // section keeps no monitor description.
  Sections sections;
  if (d.registry) {
    auto details = parseRegistryDetails(*d.registry, where + ".registry");
    if (!details) return failure(details.error());
    sections.details = std::move(*details);
  }
  if (d.ddc) {
    auto monitor = hardware_detail::parseMonitorDescription(*d.ddc, where + ".ddc");
    if (!monitor) return failure(monitor.error());
    sections.monitor = std::move(*monitor);
  }
  return sections;
}

// Adds the framebuffer of one display with its buses, its display services and
// the monitor behind its bus. The caller holds the mutex.
void addDisplay(const DisplayDescription& d, const RegistryDetails& details,
                std::optional<hardware_detail::MonitorDescription> ddc) {
  auto& s = state();
  // An absent unit becomes 0; the unit names the framebuffer node and is also published as
  // IOFBDependentIndex.
  const std::uint32_t unitNumber = d.unit.value_or(0);
  const std::string unit = std::to_string(unitNumber);
  const IOObject fbNode = s.addNode(s.gpu, "AppleIntelFramebuffer", unit,
                                    {"AppleIntelFramebuffer", "IOFramebuffer", "IOGraphicsDevice", "IOService", "IORegistryEntry"},
                                    Role::framebuffer);
  Framebuffer fb;
  fb.displayID = d.displayID;
  fb.serviceForDisplayNumber = details.serviceForDisplayNumber;
  // Every node built here records fbNode, which is also the key under which addFramebuffer stores
  // this display's Framebuffer.
  s.node(fbNode)->framebuffer = fbNode;
  s.node(fbNode)->properties["IOFBDependentIndex"] = Value(static_cast<long long>(unitNumber));

  // One I2C interface per bus of the monitor description, so busCount 2 gives interfaces "0" and
  // "1"; a display with no ddc section still gets a single bus.
  const std::uint32_t busCount = ddc ? ddc->busCount : 1;
  for (std::uint32_t bus = 0; bus < busCount; ++bus) {
    const IOObject i = s.addNode(fbNode, "IOFramebufferI2CInterface", std::to_string(bus),
                                 {"IOFramebufferI2CInterface", "IOI2CInterface", "IOService", "IORegistryEntry"},
                                 Role::i2cInterface);
    Node* n = s.node(i);
    n->framebuffer = fbNode;
    n->bus = bus;
    n->properties["IOI2CTransactionTypes"] = Value(static_cast<unsigned long long>(details.transactionTypes));
    n->properties["IOI2CInterfaceID"] = Value(bus);
    n->properties["IOI2CBusType"] = Value(1);
    // The interfaces are pushed in bus order, so an index into fb.interfaces is a bus number,
    // which setI2CBusFaults relies on.
    fb.interfaces.push_back(i);
  }
  fb.displayConnect = s.addNode(fbNode, "display0", "", {"IODisplayConnect", "IOService", "IORegistryEntry"}, Role::displayConnect);
  fb.display = s.addNode(fb.displayConnect, "AppleDisplay", "", {"AppleDisplay", "IODisplay", "IOService", "IORegistryEntry"}, Role::display);
  s.node(fb.displayConnect)->framebuffer = fbNode;
  Node* display = s.node(fb.display);
  display->framebuffer = fbNode;

  // Computed after fb.display exists, because pathOf needs that node; for vendor 1552 and model
  // 40960 the suffix is "-610-a000".
  const std::string location = details.location.value_or(s.pathOf(fb.display) + "-" + hex4(d.vendor) + "-" + hex4(d.model));
  Dictionary& p = display->properties;
  p["DisplayVendorID"] = Value(d.vendor);
  p["DisplayProductID"] = Value(d.model);
  // A serial of 0 counts as none: no DisplaySerialNumber property is set.
  if (d.serial != 0) p["DisplaySerialNumber"] = Value(d.serial);
  if (!d.productName.empty()) {
    Dictionary names;
    for (auto& [lang, name] : d.productName) names[lang] = Value(name);
    p["DisplayProductName"] = Value(std::move(names));
  }
  if (!d.edid.empty()) p["IODisplayEDID"] = Value(Data(d.edid));
  // What the display itself reports, also when an override file replaced it.
  const std::vector<std::uint8_t> ownEDID = d.edidOriginal.value_or(d.edid);
  if (!ownEDID.empty()) p["IODisplayEDIDOriginal"] = Value(Data(ownEDID));
  p["IODisplayLocation"] = Value(location);
  // An explicit hdmiSink wins; otherwise the value is 1 only for a television.
  p["IODisplayIsHDMISink"] = Value(details.hdmiSink.value_or(d.kind == DisplayKind::television) ? 1 : 0);

  // A built-in panel keeps its EDID off the I2C buses; other displays serve
  // their own, whatever EDID an override file has the system record.
  if (ddc || (d.kind != DisplayKind::builtIn && !ownEDID.empty())) {
    // The monitor gets the ddc description, which may be empty, and the display's own EDID. The
    // callback captures a raw pointer, because a shared_ptr copy stored in the monitor's own
    // callback would keep the monitor alive forever.
    auto monitor = std::make_shared<hardware_detail::DdcMonitor>(std::move(ddc), ownEDID);
    monitor->onMemoryChanged([changed = monitor.get()] { sim::monitorMemoryChanged(*changed); });
    fb.monitor = std::move(monitor);
  }
  // This comes last because fb is filled in by every step above before it is moved into the state.
  s.addFramebuffer(fbNode, std::move(fb));
}

// An AirPlay display has its sections checked like any other display, but nothing is added to the
// registry for it.
bool hasFramebuffer(const DisplayDescription& d) { return d.kind != DisplayKind::airPlay; }

}  // namespace

namespace sim {

// Runs under the registry mutex. The state is cleared first, so a failed check leaves the registry
// empty rather than holding the previous machine.
Result<void> bootRegistry(const machine::MachineDescription& description) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.clear();
  const std::string file = description.sourcePath.empty() ? "machine" : description.sourcePath;
  // Check every display before building anything, so a bad section leaves no half-built registry.
  std::vector<Sections> parsed;
  // Set when any display is built in; only then does the description's clamshell state apply.
  bool laptop = false;
  for (std::size_t i = 0; i < description.displays.size(); ++i) {
    const auto& d = description.displays[i];
    auto sections = sectionsOf(d, file + ": displays[" + std::to_string(i) + "]");
    if (!sections) return failure(sections.error());
    parsed.push_back(std::move(*sections));
    laptop = laptop || d.kind == DisplayKind::builtIn;
  }
  // Spare displays are only checked here; none of them is built.
  for (std::size_t i = 0; i < description.spares.size(); ++i)
    if (auto sections = sectionsOf(description.spares[i], file + ": spares[" + std::to_string(i) + "]"); !sections)
      return failure(sections.error());
  // parsed lines up with description.displays index by index, and each monitor description is
  // moved out exactly once.
  for (std::size_t i = 0; i < description.displays.size(); ++i)
    if (hasFramebuffer(description.displays[i]))
      addDisplay(description.displays[i], parsed[i].details, std::move(parsed[i].monitor));
  // Without a built-in display, clamshell stays as clear() left it.
  if (laptop) s.clamshell = description.clamshellClosed;
  return {};
}

// Fails when the display ID already has a framebuffer. An AirPlay display passes the checks, adds
// nothing and still succeeds.
Result<void> plugRegistry(const machine::DisplayDescription& display) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.framebufferOf(display.displayID))
    return failure("display " + std::to_string(display.displayID) + " is already in the registry");
  auto sections = sectionsOf(display, "display " + display.name);
  if (!sections) return failure(sections.error());
  if (hasFramebuffer(display)) addDisplay(display, sections->details, std::move(sections->monitor));
  return {};
}

// Terminates every framebuffer that carries this display ID; an ID with no framebuffer does
// nothing.
void unplugRegistry(std::uint32_t displayID) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // A copy: each framebuffer leaves the list as it is terminated.
  const std::vector<IOObject> framebuffers = s.framebuffersOf(displayID);
  for (IOObject h : framebuffers) s.terminate(h);
}

void registryDisplayIDChanged(std::uint32_t oldID, std::uint32_t newID) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  // Only the first live framebuffer is given the new ID; nothing happens when the old ID has none.
  if (const auto& live = s.framebuffersOf(oldID); !live.empty()) s.setFramebufferDisplayID(live.front(), newID);
}

// Sums the references still held on nodes and on iterators; zero means every reference taken has
// been released.
std::size_t registryHeldReferences() {
  std::lock_guard lock(state().mutex);
  std::size_t held = 0;
  for (auto& [h, n] : state().nodes) held += static_cast<std::size_t>(n.references);
  for (auto& [h, it] : state().iterators) held += static_cast<std::size_t>(it.references);
  return held;
}

// Lists each node with a positive count and every iterator whatever its count; for example,
// "service 3 AppleIntelFramebuffer@0: 1 reference" or "service 7 AppleDisplay: 2 references".
std::vector<std::string> registryHeldObjects() {
  std::lock_guard lock(state().mutex);
  std::vector<std::string> lines;
  auto plural = [](long n) { return std::to_string(n) + (n == 1 ? " reference" : " references"); };
  for (auto& [h, n] : state().nodes)
    if (n.references > 0)
      lines.push_back("service " + std::to_string(h) + " " + n.name + (n.location.empty() ? "" : "@" + n.location) +
                      ": " + plural(n.references));
  for (auto& [h, it] : state().iterators)
    lines.push_back("iterator " + std::to_string(h) + ": " + plural(it.references));
  return lines;
}

std::size_t registryOverReleases() {
  std::lock_guard lock(state().mutex);
  return state().overReleases;
}

std::size_t openI2CConnections() {
  std::lock_guard lock(state().mutex);
  return state().connections.size();
}

std::size_t i2cBadCloses() {
  std::lock_guard lock(state().mutex);
  return state().badCloses;
}

// Uses the first framebuffer with this ID; its interfaces come in bus order.
std::optional<DisplayServices> registryServicesOf(std::uint32_t displayID) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  const auto& live = s.framebuffersOf(displayID);
  if (live.empty()) return std::nullopt;
  const Framebuffer& fb = s.framebuffers.at(live.front());
  return DisplayServices{live.front(), fb.displayConnect, fb.display, fb.interfaces};
}

// An empty value removes the key. The function returns false only when `entry` is not a registry
// node.
bool setRegistryProperty(IOObject entry, const std::string& key, std::optional<Value> value) {
  std::lock_guard lock(state().mutex);
  Node* n = state().node(entry);
  if (!n) return false;
  if (value)
    n->properties[key] = std::move(*value);
  else
    n->properties.erase(key);
  return true;
}

// Returns whether a framebuffer with this display ID exists.
bool setServiceForDisplayNumber(std::uint32_t displayID, bool answers) {
  std::lock_guard lock(state().mutex);
  Framebuffer* fb = state().framebufferOf(displayID);
  if (fb) fb->serviceForDisplayNumber = answers;
  return fb != nullptr;
}

// Unlike bootRegistry, this sets the clamshell state whether or not a built-in display exists.
void setClamshellState(std::optional<bool> closed) {
  std::lock_guard lock(state().mutex);
  state().clamshell = closed;
}

void setRegistryMatchingFails(bool fails) {
  std::lock_guard lock(state().mutex);
  state().matchingFails = fails;
}

bool setI2CBusFaults(std::uint32_t displayID, std::uint32_t bus, I2CBusFaults faults) {
  std::lock_guard lock(state().mutex);
  Framebuffer* fb = state().framebufferOf(displayID);
  // The bus must be one that addDisplay built, that is, below the interface count; the new faults
  // replace any earlier faults for that bus.
  if (!fb || bus >= fb->interfaces.size()) return false;
  fb->busFaults[bus] = faults;
  return true;
}

// Returns whether a framebuffer with this display ID exists.
bool setI2CInterfaceCountFails(std::uint32_t displayID, bool fails) {
  std::lock_guard lock(state().mutex);
  Framebuffer* fb = state().framebufferOf(displayID);
  if (fb) fb->countFails = fails;
  return fb != nullptr;
}

}  // namespace sim
}  // namespace platform
