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
#include "platform/sim/monitor.h"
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
  bool terminated = false;  // its display was unplugged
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
  // are in registry (ascending) order; terminated objects stay listed, as
  // they stay in `nodes`.
  std::map<std::string, std::vector<IOObject>> nodesByClass;
  std::map<std::string, std::vector<IOObject>> nodesByName;
  std::map<std::uint32_t, std::vector<IOObject>> framebuffersByDisplay;

  // Helpers; the caller holds `mutex`.
  IOObject addNode(IOObject parent, std::string name, std::string location, std::vector<std::string> classes,
                   Role role);
  Node* node(IOObject handle);
  void addFramebuffer(IOObject handle, Framebuffer framebuffer);
  void setFramebufferDisplayID(IOObject handle, std::uint32_t displayID);
  // The framebuffers of a display number, terminated ones included, in registry order.
  const std::vector<IOObject>& framebuffersOf(std::uint32_t displayID) const;
  Framebuffer* framebufferOf(std::uint32_t displayID);  // live framebuffers only
  Dictionary propertiesOf(const Node& n) const;         // including the live ones (model, lid)
  std::string pathOf(IOObject handle) const;
};

RegistryState& state();

}  // namespace platform::iokit_detail
