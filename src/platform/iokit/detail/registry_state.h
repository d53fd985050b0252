// The registry's own state, shared by its calls, its boot and the monitors'
// inspection side. Not part of the public calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/iokit/detail/bus_device.h"
#include "platform/iokit/framebuffer_i2c.h"
#include "platform/iokit/io_object.h"
#include "platform/sim/i2c_trace.h"
#include "platform/sim/registry.h"

namespace platform::iokit_detail {

enum class Role { other, platformExpert, rootDomain, framebuffer, displayConnect, display, i2cInterface };

struct Node {
  std::string name;
  std::string location;              // the part after "@" in paths; may be empty
  std::vector<std::string> classes;  // own class first, then its superclasses
  IOObject parent = kIONullObject;
  Dictionary properties;
  long references = 0;
  // Its display was unplugged: no lookup finds it, and it goes once nobody holds it.
  bool terminated = false;
  Role role = Role::other;
  IOObject framebuffer = kIONullObject;  // for the services of a display
  std::uint32_t bus = 0;                 // for an I2C interface
};

struct Framebuffer {
  std::uint32_t displayID = 0;
  IOObject displayConnect = kIONullObject;
  IOObject display = kIONullObject;
  std::vector<IOObject> interfaces;
  std::shared_ptr<BusDevice> monitor;  // empty: nothing answers on any bus
  bool serviceForDisplayNumber = false;
  bool countFails = false;
  std::map<std::uint32_t, sim::I2CBusFaults> busFaults;
};

struct Iterator {
  std::vector<IOObject> items;
  std::size_t next = 0;
  long references = 1;
};

struct RegistryState {
  RegistryState();
  void clear();

  std::mutex mutex;
  IOObject nextHandle = 1;
  std::map<IOObject, Node> nodes;  // in registry order
  std::map<IOObject, Framebuffer> framebuffers;
  std::map<IOObject, Iterator> iterators;
  std::map<I2CConnection, IOObject> connections;  // open connection -> interface
  std::size_t overReleases = 0;
  std::size_t badCloses = 0;
  std::optional<bool> clamshell;
  bool matchingFails = false;
  IOObject root = kIONullObject;
  IOObject rootDomain = kIONullObject;
  IOObject gpu = kIONullObject;
  std::vector<sim::I2CTraceEntry> trace;
  // Indexes beside `nodes` and `framebuffers`, so that a call about one
  // display or one class walks only what it asks for. Handles in each list
  // are in registry (ascending) order; they list live objects only: a
  // terminated one leaves them at once, and `nodes` once nobody holds it.
  std::map<std::string, std::vector<IOObject>> nodesByClass;
  std::map<std::string, std::vector<IOObject>> nodesByName;
  std::map<std::uint32_t, std::vector<IOObject>> framebuffersByDisplay;

  // Helpers; the caller holds `mutex`.
  IOObject addNode(IOObject parent, std::string name, std::string location, std::vector<std::string> classes,
                   Role role);
  Node* node(IOObject handle);
  void addFramebuffer(IOObject handle, Framebuffer framebuffer);
  void setFramebufferDisplayID(IOObject handle, std::uint32_t displayID);
  // The live framebuffers of a display number, in registry order.
  const std::vector<IOObject>& framebuffersOf(std::uint32_t displayID) const;
  Framebuffer* framebufferOf(std::uint32_t displayID);
  // The display of a framebuffer left: its services (the framebuffer, its
  // buses, its display connection and display) are terminated and leave the
  // indexes; each goes with the others once none is held.
  void terminate(IOObject framebuffer);
  // Lets a terminated framebuffer and its services go when none of them is
  // held (a reference, or a connection open on a bus); a held one stays
  // valid, terminated, until its last holder lets go.
  void collect(IOObject framebuffer);
  Dictionary propertiesOf(const Node& n) const;         // including the live ones (model, lid)
  std::string pathOf(IOObject handle) const;
};

RegistryState& state();

}  // namespace platform::iokit_detail
