/*
 * Builds and maintains the simulated registry: its nodes, its framebuffers, indexes by class, name
 * and display number, and the lifetime of a display's services, which follows their references.
 * clear rebuilds a fixed skeleton of platform expert, root power domain, ACPI expert, PCI bridge
 * and GPU, under which framebuffers are added later. terminate takes a display's services out of
 * every index at once, while collect erases them only when no reference or open connection points
 * at them. Callers hold the mutex around every helper; the reset hook locks it itself.
 */
#include "platform/iokit/detail/registry_state.h"

#include <algorithm>

#include "platform/core/detail/reset_hooks.h"
#include "platform/system/system_info.h"

namespace platform::iokit_detail {

RegistryState::RegistryState() {
  // Runs without the lock, as nothing else can reach the object while it is being built.
  clear();
  core_detail::registerResetHook("iokit registry", [this] {
    std::lock_guard lock(mutex);
    clear();
  });
}

void RegistryState::clear() {
  // Handles keep growing across machines, so a handle kept from an earlier
  // machine never names an object of this one.
  nodes.clear();
  framebuffers.clear();
  iterators.clear();
  connections.clear();
  overReleases = 0;
  badCloses = 0;
  clamshell.reset();
  matchingFails = false;
  trace.clear();
  nodesByClass.clear();
  nodesByName.clear();
  framebuffersByDisplay.clear();
  // The root has a null parent, so pathOf stops there and the root adds no segment to any path.
  root = addNode(kIONullObject, "Mac", "", {"IOPlatformExpertDevice", "IOService", "IORegistryEntry"},
                 Role::platformExpert);
  rootDomain = addNode(root, "IOPMrootDomain", "", {"IOPMrootDomain", "IOService", "IORegistryEntry"},
                       Role::rootDomain);
  const IOObject acpi = addNode(root, "AppleACPIPlatformExpert", "",
                                {"AppleACPIPlatformExpert", "IOPlatformExpert", "IOService", "IORegistryEntry"}, Role::other);
  const IOObject pci = addNode(acpi, "PCI0", "0", {"AppleACPIPCI", "IOPCIBridge", "IOService", "IORegistryEntry"}, Role::other);
  gpu = addNode(pci, "IGPU", "2", {"IOPCIDevice", "IOService", "IORegistryEntry"}, Role::other);
}

IOObject RegistryState::addNode(IOObject parent, std::string name, std::string location,
                                std::vector<std::string> classes, Role role) {
  // The handle is taken first, so the indexes below can list it before the node is stored.
  const IOObject h = nextHandle++;
  Node n;
  n.name = std::move(name);
  n.location = std::move(location);
  n.classes = std::move(classes);
  n.parent = parent;
  n.role = role;
  // Handles only grow, so appending keeps each list in registry order.
  for (const auto& c : n.classes) {
    auto& list = nodesByClass[c];
    // h is newer than every listed handle, so this check only skips a class named twice in the
    // same node's class list.
    if (list.empty() || list.back() != h) list.push_back(h);
  }
  // Names are not unique; each name lists every handle that carries it.
  nodesByName[n.name].push_back(h);
  nodes.emplace(h, std::move(n));
  return h;
}

namespace {

// Keeps the list ascending, which unlist's binary search relies on.
void insertOrdered(std::vector<IOObject>& list, IOObject handle) {
  list.insert(std::lower_bound(list.begin(), list.end(), handle), handle);
}

// Takes `handle` out of the list of `key` in `index`, and the list when it empties.
template <class Key>
void unlist(std::map<Key, std::vector<IOObject>>& index, const Key& key, IOObject handle) {
  // An unknown key or an unlisted handle is a no-op. An emptied list is erased, so the index holds
  // only keys with live entries.
  auto it = index.find(key);
  if (it == index.end()) return;
  auto& list = it->second;
  auto at = std::lower_bound(list.begin(), list.end(), handle);
  if (at != list.end() && *at == handle) list.erase(at);
  if (list.empty()) index.erase(it);
}

}  // namespace

void RegistryState::addFramebuffer(IOObject handle, Framebuffer framebuffer) {
  insertOrdered(framebuffersByDisplay[framebuffer.displayID], handle);
  framebuffers.emplace(handle, std::move(framebuffer));
}

void RegistryState::setFramebufferDisplayID(IOObject handle, std::uint32_t displayID) {
  auto it = framebuffers.find(handle);
  // An unknown handle, or an unchanged display number, leaves everything as it was.
  if (it == framebuffers.end() || it->second.displayID == displayID) return;
  auto& old = framebuffersByDisplay[it->second.displayID];
  old.erase(std::remove(old.begin(), old.end(), handle), old.end());
  if (old.empty()) framebuffersByDisplay.erase(it->second.displayID);
  it->second.displayID = displayID;
  insertOrdered(framebuffersByDisplay[displayID], handle);
}

const std::vector<IOObject>& RegistryState::framebuffersOf(std::uint32_t displayID) const {
  // A static empty list lets this const lookup return a reference for an unknown display without
  // adding a map entry.
  static const std::vector<IOObject> none;
  auto it = framebuffersByDisplay.find(displayID);
  return it == framebuffersByDisplay.end() ? none : it->second;
}

Node* RegistryState::node(IOObject handle) {
  auto it = nodes.find(handle);
  return it == nodes.end() ? nullptr : &it->second;
}

Framebuffer* RegistryState::framebufferOf(std::uint32_t displayID) {
  const auto& live = framebuffersOf(displayID);
  // The front of the ascending list is the earliest registered live framebuffer.
  return live.empty() ? nullptr : &framebuffers.at(live.front());
}

namespace {

// The services of a display, its framebuffer first.
std::vector<IOObject> servicesOf(IOObject handle, const Framebuffer& fb) {
  // The order is the framebuffer, its display connection, its display, then its bus interfaces.
  std::vector<IOObject> all{handle, fb.displayConnect, fb.display};
  all.insert(all.end(), fb.interfaces.begin(), fb.interfaces.end());
  return all;
}

}  // namespace

void RegistryState::terminate(IOObject framebuffer) {
  auto it = framebuffers.find(framebuffer);
  // A second terminate of the same framebuffer is a no-op.
  if (it == framebuffers.end() || nodes.at(framebuffer).terminated) return;
  unlist(framebuffersByDisplay, it->second.displayID, framebuffer);
  for (IOObject h : servicesOf(framebuffer, it->second)) {
    Node& n = nodes.at(h);
    n.terminated = true;
    for (const auto& c : n.classes) unlist(nodesByClass, c, h);
    unlist(nodesByName, n.name, h);
  }
  // Collects at once, so a display whose services nobody holds disappears immediately.
  collect(framebuffer);
}

void RegistryState::collect(IOObject framebuffer) {
  auto it = framebuffers.find(framebuffer);
  // Only terminated framebuffers are ever collected.
  if (it == framebuffers.end() || !nodes.at(framebuffer).terminated) return;
  const auto services = servicesOf(framebuffer, it->second);
  // Any reference on any one service keeps all of them.
  for (IOObject h : services)
    if (nodes.at(h).references > 0) return;
  // An open connection on any of its interfaces also keeps the whole group.
  for (const auto& [connection, interface] : connections)
    if (std::find(services.begin(), services.end(), interface) != services.end()) return;
  // All services are erased together, so none outlives the others. Handles are not reused, so old
  // ones stay invalid.
  for (IOObject h : services) nodes.erase(h);
  framebuffers.erase(it);
}

Dictionary RegistryState::propertiesOf(const Node& n) const {
  Dictionary p = n.properties;
  if (n.role == Role::platformExpert) {
    // The model is read at each call, so a change shows at once. It is stored as bytes with a
    // trailing zero: "Macmini8,1" becomes 11 bytes.
    if (auto model = platformExpertModel()) {
      Data bytes(model->begin(), model->end());
      bytes.push_back(0);
      p["model"] = Value(std::move(bytes));
    }
  } else if (n.role == Role::rootDomain && clamshell) {
    p["AppleClamshellState"] = Value(*clamshell);
  }
  return p;
}

std::string RegistryState::pathOf(IOObject handle) const {
  std::string path;
  for (auto it = nodes.find(handle); it != nodes.end() && it->second.parent != kIONullObject;
       it = nodes.find(it->second.parent)) {
    const Node& n = it->second;
    // Built from the leaf up. For the GPU this yields
    // "IOService:/AppleACPIPlatformExpert/PCI0@0/IGPU@2", and the root alone yields "IOService:/".
    path = "/" + n.name + (n.location.empty() ? "" : "@" + n.location) + path;
  }
  return "IOService:" + (path.empty() ? "/" : path);
}

RegistryState& state() {
  // Never destroyed: objects of the app that hold registry references (a
  // display's framebuffer service) may give them back while the process ends,
  // after every ordinary static has gone.
  static RegistryState* s = new RegistryState;
  return *s;
}

}  // namespace platform::iokit_detail
