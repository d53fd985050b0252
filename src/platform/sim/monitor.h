// Simulation side: the DDC/CI monitors behind the I2C buses. Their values and
// their fault switches; with the trace of every bus transaction (i2c_trace.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/hardware/detail/monitor_description.h"
#include "platform/sim/i2c_trace.h"

namespace platform::sim {

using hardware_detail::MonitorFault;
using hardware_detail::NotReadyAnswer;
using hardware_detail::VcpEntry;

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
