// I/O Kit stand-in: handles on registry objects (services, iterators) with
// counted references, and the status codes the registry calls report.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A handle on a registry object; 0 is no object. Every handle a call hands out
// carries one reference that the receiver must release.
using IOObject = std::uint32_t;
using IOService = IOObject;
using IOIterator = IOObject;
inline constexpr IOObject kIONullObject = 0;

enum class IOReturn {
  success,
  error,          // a general failure
  noDevice,       // the object is gone (its display was unplugged)
  notResponding,  // nothing answered on the bus (NAK)
  badArgument,    // a handle of the wrong kind, a bus out of range, a short buffer
  unsupported,    // a transaction type the interface does not offer
  notOpen,        // an I2C connection that is not open
  notFound,       // no such object
};
std::string ioReturnName(IOReturn r);

// Takes one more reference on the object.
IOReturn ioObjectRetain(IOObject object);
// Gives one reference back; releasing an object not held is reported as badArgument.
IOReturn ioObjectRelease(IOObject object);
// True when the object is a service whose class is `className` or derives from it.
bool ioObjectConformsTo(IOObject object, const std::string& className);
// The object's own class name ("AppleIntelFramebuffer"); empty for no object.
std::string ioObjectClassName(IOObject object);

}  // namespace platform
