// The inspection side of the monitors: their values and the fault switches a
// test or the console turns.
#include "platform/core/clock.h"
#include "platform/hardware/detail/ddc_monitor.h"
#include "platform/iokit/detail/registry_state.h"
#include "platform/sim/monitor.h"

namespace platform::sim {

using iokit_detail::state;

namespace {

// The DDC/CI monitor of a live display; the caller holds the mutex.
hardware_detail::DdcMonitor* monitorOf(std::uint32_t displayID) {
  // A display ID without a framebuffer gives null here, handled below.
  auto* fb = state().framebufferOf(displayID);
  // Every device the machine boot puts on a bus is a monitor.
  auto* m = fb ? dynamic_cast<hardware_detail::DdcMonitor*>(fb->monitor.get()) : nullptr;
  // A monitor without DDC counts as no monitor, so every accessor built on this reports absence
  // for it.
  return m && m->hasDdc() ? m : nullptr;
}

// Holds the registry mutex for the whole call of `f`; the bool tells the setters' callers only
// whether a DDC monitor was found.
template <class F>
bool withMonitor(std::uint32_t displayID, F&& f) {
  std::lock_guard lock(state().mutex);
  auto* m = monitorOf(displayID);
  if (!m) return false;
  f(*m);
  return true;
}

}  // namespace

bool hasMonitor(std::uint32_t displayID) {
  std::lock_guard lock(state().mutex);
  return monitorOf(displayID) != nullptr;
}

std::optional<VcpEntry> monitorEntry(std::uint32_t displayID, std::uint8_t code) {
  std::optional<VcpEntry> e;
  // Stays empty when the display has no DDC monitor.
  withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { e = m.entry(code, secondsSinceReferenceDate()); });
  return e;
}

std::optional<std::uint16_t> monitorValue(std::uint32_t displayID, std::uint8_t code) {
  auto e = monitorEntry(displayID, code);
  // Empty both when there is no monitor and when monitorEntry yields nothing, so callers cannot
  // tell these apart.
  return e ? std::optional<std::uint16_t>(e->current) : std::nullopt;
}

std::map<std::uint8_t, VcpEntry> monitorEntries(std::uint32_t displayID) {
  std::map<std::uint8_t, VcpEntry> all;
  withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { all = m.entries(secondsSinceReferenceDate()); });
  return all;
}

bool monitorPoweredOn(std::uint32_t displayID) {
  bool on = false;
  // A display without a DDC monitor reads as powered off.
  withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { on = m.poweredOn(); });
  return on;
}

std::vector<std::uint8_t> monitorEDID(std::uint32_t displayID) {
  std::lock_guard lock(state().mutex);
  auto* fb = state().framebufferOf(displayID);
  // Unlike monitorOf, this does not require DDC, so a monitor without DDC still yields its EDID;
  // no monitor gives an empty vector.
  auto* m = fb ? dynamic_cast<hardware_detail::DdcMonitor*>(fb->monitor.get()) : nullptr;
  return m ? m->edid() : std::vector<std::uint8_t>{};
}

bool setMonitorValue(std::uint32_t displayID, std::uint8_t code, std::uint16_t value) {
  bool done = false;
  withMonitor(displayID,
              [&](hardware_detail::DdcMonitor& m) { done = m.setValue(code, value, secondsSinceReferenceDate()); });
  // False both when there is no monitor and when setValue refuses the value.
  return done;
}

bool setMonitorFault(std::uint32_t displayID, MonitorFault fault, bool on, std::optional<int> transactions) {
  return withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { m.setFault(fault, on, transactions); });
}

bool setMonitorUnsupported(std::uint32_t displayID, std::uint8_t code, bool unsupported) {
  return withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { m.setUnsupported(code, unsupported); });
}

bool setMonitorReplyDelay(std::uint32_t displayID, double seconds) {
  return withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { m.setReplyDelay(seconds); });
}

bool setMonitorNotReadyAnswer(std::uint32_t displayID, hardware_detail::NotReadyAnswer answer) {
  return withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { m.setNotReadyAnswer(answer); });
}

bool setMonitorRevertAfter(std::uint32_t displayID, std::optional<double> seconds) {
  return withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { m.setRevertAfter(seconds); });
}

bool vanishMonitor(std::uint32_t displayID, int afterTransactions) {
  return withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { m.vanish(afterTransactions); });
}

bool returnMonitor(std::uint32_t displayID) {
  // Takes the same path as vanishMonitor but passes no transaction count.
  return withMonitor(displayID, [&](hardware_detail::DdcMonitor& m) { m.vanish(std::nullopt); });
}

}  // namespace platform::sim
