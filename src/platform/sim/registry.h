// Simulation side: the I/O registry's inspection (references held, services of
// a display) and its switches (failing calls, the private display-number call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/iokit/io_object.h"

namespace platform::sim {

// References handed out by the registry calls and not yet released.
std::size_t registryHeldReferences();
// One line per object still held ("service 12 AppleIntelFramebuffer@1: 1 reference").
std::vector<std::string> registryHeldObjects();
// Releases of objects that were not held (double releases), since the fresh machine.
std::size_t registryOverReleases();
// I2C connections opened and not yet closed, and closes of connections not open.
std::size_t openI2CConnections();
std::size_t i2cBadCloses();

// The services the registry keeps for one display (no references are taken).
struct DisplayServices {
  IOService framebuffer = kIONullObject;
  IOService displayConnect = kIONullObject;
  IOService display = kIONullObject;  // holds the properties of the display-info dictionary
  std::vector<IOService> i2cInterfaces;  // one per bus, in bus order
};
std::optional<DisplayServices> registryServicesOf(std::uint32_t displayID);

// Sets a registry property of an entry (no value: removes it). The display-info
// dictionary of a display is built from its display service's properties, and
// each I2C interface's "IOI2CTransactionTypes" is read at every request.
bool setRegistryProperty(IOObject entry, const std::string& key, std::optional<Value> value);

// Whether the private display-number call answers this display's service directly.
bool setServiceForDisplayNumber(std::uint32_t displayID, bool answers);
// The lid: empty for a machine without one (no "AppleClamshellState").
void setClamshellState(std::optional<bool> closed);
// Makes every matching call fail.
void setRegistryMatchingFails(bool fails);

// Faults of one framebuffer and its buses, each seen by the caller as the call failing.
struct I2CBusFaults {
  bool copyFails = false;  // copying the bus's interface
  bool openFails = false;  // opening it
  bool sendFails = false;  // the send call itself (not a NAK)
};
bool setI2CBusFaults(std::uint32_t displayID, std::uint32_t bus, I2CBusFaults faults);
bool setI2CInterfaceCountFails(std::uint32_t displayID, bool fails);

}  // namespace platform::sim
