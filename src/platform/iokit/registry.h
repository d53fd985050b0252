// I/O Kit stand-in: the I/O registry. Services are found by class or name
// matching through iterators; each has a name, a parent and properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/iokit/io_object.h"

namespace platform {

// What a matching call looks for.
struct ServiceMatching {
  enum class By { className, name };
  By by = By::className;
  std::string text;
};
// Services of this class or a subclass ("IOFramebuffer", "IODisplayConnect").
ServiceMatching serviceMatching(std::string className);
// Services with this registry name ("IOFramebufferI2CInterface").
ServiceMatching serviceNameMatching(std::string name);

// An iterator over the matching services in registry order (possibly none).
IOReturn ioServiceGetMatchingServices(const ServiceMatching& matching, IOIterator& iterator);
// The first matching service, or kIONullObject.
IOService ioServiceGetMatchingService(const ServiceMatching& matching);
// The next service of the iterator (with a reference), or kIONullObject at the end.
IOObject ioIteratorNext(IOIterator iterator);

// The entry at a registry path ("IOService:/", "IOPower:/IOPowerConnection/IOPMrootDomain").
IOObject ioRegistryEntryFromPath(const std::string& path);
// The entry's parent in the service plane (with a reference).
IOReturn ioRegistryEntryGetParent(IOObject entry, IOObject& parent);
// The entry's registry name; empty for no entry.
std::string ioRegistryEntryName(IOObject entry);
// All properties of the entry; empty when the entry is unknown or gone.
std::optional<Dictionary> ioRegistryEntryProperties(IOObject entry);
// One property of the entry; empty when it has none of that key.
std::optional<Value> ioRegistryEntryProperty(IOObject entry, const std::string& key);

// Options of the display-info dictionary.
inline constexpr std::uint32_t kDisplayOnlyPreferredName = 0x200;
// The display-info dictionary of a framebuffer, display connection or display
// service (vendor, product, serial, names, EDID, location); empty for any other.
// With kDisplayOnlyPreferredName, "DisplayProductName" holds one language only.
std::optional<Dictionary> ioDisplayCreateInfoDictionary(IOObject service, std::uint32_t options);

}  // namespace platform
