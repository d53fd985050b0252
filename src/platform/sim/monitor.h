// Simulation side: the DDC/CI monitors behind the I2C buses. Their values, the
// trace of every bus transaction, and their fault switches.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/hardware/detail/monitor_description.h"
#include "platform/iokit/io_object.h"

namespace platform::sim {

using hardware::MonitorFault;
using hardware::NotReadyAnswer;
using hardware::VcpEntry;

// One I2C request as the bus carried it.
struct I2CTraceEntry {
  double time = 0;       // virtual seconds since the reference date, when the request started
  double replyTime = 0;  // when the read phase ran (time + the request's reply delay)
  std::string queue;     // label of the queue the caller ran on
  std::uint32_t displayID = 0;
  IOService framebuffer = kIONullObject;
  std::uint32_t bus = 0;
  std::uint32_t sendTransactionType = 0;
  std::uint32_t sendAddress = 0;
  std::vector<std::uint8_t> sent;
  std::uint32_t replyTransactionType = 0;
  std::uint32_t replyAddress = 0;
  std::uint32_t replySubAddress = 0;
  std::uint32_t minReplyDelay = 0;
  std::vector<std::uint8_t> received;
  IOReturn callResult = IOReturn::success;
  IOReturn requestResult = IOReturn::success;
  std::string note;  // what the device made of it ("set 0x10 = 300", "ignored: checksum ...")
};

std::vector<I2CTraceEntry> i2cTrace();
std::vector<I2CTraceEntry> i2cTraceOf(std::uint32_t displayID);
void clearI2CTrace();
// The one text form of a transaction, for people and scripts (the console's
// `bus` prints it), the time counted from `since`:
// "t=1.600 queue=NAME display=2 bus=1 write 0x6E 51 84 03 10 00 28 80 -> ok | set 0x10 = 40";
// a read ends in the reply bytes, a failure in "fail RESULT".
std::string describeTraceEntry(const I2CTraceEntry& entry, double since = 0);
// "51 84 03" for bytes, and the reverse; empty optional for malformed text.
std::string hexBytes(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> parseHexBytes(const std::string& text);

// The monitor's state; empty when the display has no DDC/CI monitor.
bool hasMonitor(std::uint32_t displayID);
std::optional<VcpEntry> monitorEntry(std::uint32_t displayID, std::uint8_t code);
std::optional<std::uint16_t> monitorValue(std::uint32_t displayID, std::uint8_t code);
std::map<std::uint8_t, VcpEntry> monitorEntries(std::uint32_t displayID);
bool monitorPoweredOn(std::uint32_t displayID);
// The EDID the monitor serves on its bus (a display without DDC/CI may serve
// one too); empty when it serves none.
std::vector<std::uint8_t> monitorEDID(std::uint32_t displayID);

// A person at the monitor's buttons: sets a value directly (input, power, ...).
bool setMonitorValue(std::uint32_t displayID, std::uint8_t code, std::uint16_t value);

// Fault switches. `transactions`: only for that many bus transactions (all when empty).
bool setMonitorFault(std::uint32_t displayID, MonitorFault fault, bool on,
                     std::optional<int> transactions = std::nullopt);
bool setMonitorUnsupported(std::uint32_t displayID, std::uint8_t code, bool unsupported);
bool setMonitorReplyDelay(std::uint32_t displayID, double seconds);
// How the monitor answers a read that comes before its reply delay has passed.
bool setMonitorNotReadyAnswer(std::uint32_t displayID, NotReadyAnswer answer);
bool setMonitorRevertAfter(std::uint32_t displayID, std::optional<double> seconds);
// The monitor leaves the bus after `afterTransactions` more transactions (0: now).
bool vanishMonitor(std::uint32_t displayID, int afterTransactions = 0);
bool returnMonitor(std::uint32_t displayID);

}  // namespace platform::sim
