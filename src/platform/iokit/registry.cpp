/*
 * Implements the registry calls over the shared state from iokit_detail::state(), and each public
 * call holds that state's mutex for its whole run. Every service a call returns goes through
 * handOut, which adds one reference, and ioObjectRelease takes it back; when the last reference to
 * a terminated node goes, its framebuffer is collected. Matching makes an iterator that copies the
 * candidate handles from the name or class index, and ioIteratorNext then skips any service
 * terminated since. Property and display-info calls return copies, so callers may change them
 * freely.
 */
#include "platform/iokit/registry.h"

#include <algorithm>

#include "platform/iokit/detail/registry_state.h"
#include "platform/iokit/service_for_display.h"

namespace platform {

using iokit_detail::Node;
using iokit_detail::Role;
using iokit_detail::state;

std::string ioReturnName(IOReturn r) {
  switch (r) {
    case IOReturn::success: return "success";
    case IOReturn::error: return "error";
    case IOReturn::noDevice: return "noDevice";
    case IOReturn::notResponding: return "notResponding";
    case IOReturn::badArgument: return "badArgument";
    case IOReturn::unsupported: return "unsupported";
    case IOReturn::notOpen: return "notOpen";
    case IOReturn::notFound: return "notFound";
  }
  // Reached only for a value outside the named enumerators.
  return "unknown";
}

namespace {

// Hands out one reference on a node; the caller holds the mutex.
IOObject handOut(IOObject h) {
  // A handle with no node is returned unchanged, and no count is added.
  if (Node* n = state().node(h)) ++n->references;
  return h;
}

// Every live object of the class or name asked for, in registry order; the
// caller holds the mutex.
const std::vector<IOObject>& candidates(const ServiceMatching& m) {
  // Static, so the reference returned stays valid when the index has no such key.
  static const std::vector<IOObject> none;
  auto& s = state();
  const auto& index = m.by == ServiceMatching::By::name ? s.nodesByName : s.nodesByClass;
  auto it = index.find(m.text);
  return it == index.end() ? none : it->second;
}

}  // namespace

IOReturn ioObjectRetain(IOObject object) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  if (Node* n = s.node(object)) {
    // A count already at zero is not revived.
    if (n->references <= 0) return IOReturn::badArgument;  // a right the caller does not hold
    ++n->references;
    return IOReturn::success;
  }
  // Iterators are counted apart from nodes, in their own table.
  if (auto it = s.iterators.find(object); it != s.iterators.end()) {
    ++it->second.references;
    return IOReturn::success;
  }
  return IOReturn::badArgument;
}

IOReturn ioObjectRelease(IOObject object) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  // A node takes a release only while it holds references; otherwise the handle falls through to
  // the iterator lookup and then to the over-release count.
  if (Node* n = s.node(object); n && n->references > 0) {
    // The last holder of a service whose display left lets it go.
    if (--n->references == 0 && n->terminated) s.collect(n->framebuffer);
    return IOReturn::success;
  }
  if (auto it = s.iterators.find(object); it != s.iterators.end()) {
    // At zero the iterator is erased, so ioIteratorNext then returns kIONullObject for its handle.
    if (--it->second.references <= 0) s.iterators.erase(it);
    return IOReturn::success;
  }
  ++s.overReleases;
  return IOReturn::badArgument;
}

bool ioObjectConformsTo(IOObject object, const std::string& className) {
  std::lock_guard lock(state().mutex);
  const Node* n = state().node(object);
  return n && std::find(n->classes.begin(), n->classes.end(), className) != n->classes.end();
}

std::string ioObjectClassName(IOObject object) {
  std::lock_guard lock(state().mutex);
  const Node* n = state().node(object);
  // The first class listed is the object's own; ioObjectConformsTo searches the rest.
  if (n) return n->classes.front();
  return state().iterators.count(object) ? "IOUserIterator" : "";
}

ServiceMatching serviceMatching(std::string className) { return {ServiceMatching::By::className, std::move(className)}; }
ServiceMatching serviceNameMatching(std::string name) { return {ServiceMatching::By::name, std::move(name)}; }

IOReturn ioServiceGetMatchingServices(const ServiceMatching& matching, IOIterator& iterator) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  iterator = kIONullObject;
  // The state's matchingFails switch makes the call fail with a null iterator.
  if (s.matchingFails) return IOReturn::error;
  iokit_detail::Iterator it;
  // Copies the candidate list, so services registered after this call are never seen by the
  // iterator.
  it.items = candidates(matching);
  iterator = s.nextHandle++;
  s.iterators.emplace(iterator, std::move(it));
  return IOReturn::success;
}

IOService ioServiceGetMatchingService(const ServiceMatching& matching) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  if (s.matchingFails) return kIONullObject;
  const auto& found = candidates(matching);
  return found.empty() ? kIONullObject : handOut(found.front());
}

IOObject ioIteratorNext(IOIterator iterator) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  auto it = s.iterators.find(iterator);
  if (it == s.iterators.end()) return kIONullObject;
  auto& items = it->second.items;
  // Skipped entries advance next as well, so each call resumes where the last stopped, and once
  // past the end every call returns null.
  while (it->second.next < items.size()) {
    const IOObject h = items[it->second.next++];
    // A service terminated since the iterator was made is skipped, as the registry does.
    if (const Node* n = s.node(h); n && !n->terminated) return handOut(h);
  }
  return kIONullObject;
}

IOObject ioRegistryEntryFromPath(const std::string& path) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  // The power root domain's path is answered directly; any other path is compared with each live
  // node's pathOf, and the first match in node order wins.
  if (path == "IOPower:/IOPowerConnection/IOPMrootDomain") return handOut(s.rootDomain);
  for (auto& [h, n] : s.nodes)
    if (!n.terminated && s.pathOf(h) == path) return handOut(h);
  return kIONullObject;
}

IOReturn ioRegistryEntryGetParent(IOObject entry, IOObject& parent) {
  std::lock_guard lock(state().mutex);
  parent = kIONullObject;
  const Node* n = state().node(entry);
  if (!n) return IOReturn::badArgument;
  // A root gives notFound and an unknown handle gives badArgument; parent stays null in both
  // cases.
  if (n->parent == kIONullObject) return IOReturn::notFound;
  parent = handOut(n->parent);
  return IOReturn::success;
}

std::string ioRegistryEntryName(IOObject entry) {
  std::lock_guard lock(state().mutex);
  const Node* n = state().node(entry);
  return n ? n->name : std::string();
}

std::optional<Dictionary> ioRegistryEntryProperties(IOObject entry) {
  std::lock_guard lock(state().mutex);
  const Node* n = state().node(entry);
  // A terminated node gives nullopt even while its handle is still held.
  if (!n || n->terminated) return std::nullopt;
  return state().propertiesOf(*n);
}

std::optional<Value> ioRegistryEntryProperty(IOObject entry, const std::string& key) {
  // Builds the full dictionary copy just to read one key.
  auto all = ioRegistryEntryProperties(entry);
  if (!all) return std::nullopt;
  auto it = all->find(key);
  if (it == all->end()) return std::nullopt;
  return it->second;
}

std::optional<Dictionary> ioDisplayCreateInfoDictionary(IOObject service, std::uint32_t options) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  const Node* n = s.node(service);
  if (!n || n->terminated) return std::nullopt;
  if (n->role != Role::framebuffer && n->role != Role::displayConnect && n->role != Role::display) return std::nullopt;
  // All three roles lead to the same display node through their framebuffer record, so they yield
  // the same dictionary.
  const Node* display = s.node(s.framebuffers.at(n->framebuffer).display);
  Dictionary info = display->properties;
  auto names = info.find("DisplayProductName");
  // Keeps one name, preferring "en_US", then "en", then the first key: {"de": …, "en": …} becomes
  // {"en": …}. An empty or non-dictionary value is left as it is.
  if ((options & kDisplayOnlyPreferredName) && names != info.end() && names->second.isDictionary()) {
    const Dictionary& all = *names->second.asDictionary();
    if (!all.empty()) {
      auto preferred = all.find("en_US");
      if (preferred == all.end()) preferred = all.find("en");
      if (preferred == all.end()) preferred = all.begin();
      names->second = Value(Dictionary{{preferred->first, preferred->second}});
    }
  }
  return info;
}

IOService serviceForDisplayNumber(std::uint32_t displayID) {
  std::lock_guard lock(state().mutex);
  auto& s = state();
  // Returns the first framebuffer of the display flagged serviceForDisplayNumber, with a
  // reference. A display with none flagged gives null, as the header describes.
  for (IOObject h : s.framebuffersOf(displayID))
    if (s.framebuffers.at(h).serviceForDisplayNumber) return handOut(h);
  return kIONullObject;
}

}  // namespace platform
