// Simulated monitor hardware: the device behind a framebuffer's I2C bus. It
// speaks DDC/CI byte by byte (host 0x51 to display 0x6E, length byte, opcode,
// XOR checksum; replies read back from 0x6F) and serves its EDID at 0xA0/0xA1.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/hardware/detail/monitor_description.h"
#include "platform/iokit/detail/bus_device.h"

namespace platform::hardware_detail {

// I2C addresses in their 8-bit form.
inline constexpr std::uint32_t kDdcAddress = 0x6E;
inline constexpr std::uint32_t kDdcAliasAddress = 0x16E;  // the same display behind one Mac's DP-to-HDMI converter
inline constexpr std::uint32_t kDdcReplyAddress = 0x6F;
inline constexpr std::uint8_t kHostAddress = iokit_detail::kHostAddress;
inline constexpr std::uint32_t kEdidWriteAddress = 0xA0;
inline constexpr std::uint32_t kEdidReadAddress = 0xA1;

// The reply delay a monitor needs while the "slow" fault is on (unless its own is longer).
inline constexpr double kSlowReplyDelaySeconds = 0.1;

using iokit_detail::BusAnswer;

class DdcMonitor : public iokit_detail::BusDevice {
 public:
  // `ddc` empty: a display that only holds an EDID on its bus and no DDC/CI.
  DdcMonitor(std::optional<MonitorDescription> ddc, std::vector<std::uint8_t> edid);

  bool hasDdc() const { return ddc_.has_value(); }
  std::uint32_t bus() const override { return ddc_ ? ddc_->bus : 0; }

  // A transaction's conditions are the faults in force for it, one bit each.
  using Transaction = iokit_detail::BusTransaction;
  static bool hasFault(const Transaction& t, MonitorFault fault) {
    return (t.conditions & (1u << static_cast<unsigned>(fault))) != 0;
  }
  // Starts a transaction at `now`: applies the reverts that fell due and takes
  // one turn of every fault switched on for a number of transactions.
  Transaction begin(double now) override;
  // The write phase to `address`. `aliasAddressing`: this framebuffer reaches
  // DDC/CI at 0x16E only.
  BusAnswer write(const Transaction& t, std::uint32_t address, std::span<const std::uint8_t> bytes, double now,
                  bool aliasAddressing) override;
  // The read phase from `address` (`subAddress` is the host address 0x51 for
  // DDC/CI replies). An acknowledged read fills all of `out`: what the monitor
  // does not send reads as 0xFF, the idle bus. A read before the reply delay
  // has passed is refused or answered with the null message, as the monitor's
  // description says; the reply stays pending either way.
  BusAnswer read(const Transaction& t, std::uint32_t address, std::uint32_t subAddress, std::span<std::uint8_t> out,
                 double now) override;

  // The simulation's hands: what a person (or a test) can do to the monitor.
  void setFault(MonitorFault fault, bool on, std::optional<int> transactions);
  bool faultOn(MonitorFault fault) const { return faults_.count(fault) != 0; }
  void setUnsupported(std::uint8_t code, bool unsupported);
  void setReplyDelay(double seconds);
  void setNotReadyAnswer(NotReadyAnswer answer);
  void setRevertAfter(std::optional<double> seconds);
  // Leaves the bus after `afterTransactions` more transactions (0: now); empty: back on the bus.
  void vanish(std::optional<int> afterTransactions);
  bool present() const { return present_; }
  // Front-panel buttons: sets a code's value directly (kept within its maximum).
  bool setValue(std::uint8_t code, std::uint16_t value, double now);

  // The monitor's own memory: the value of every code it keeps across power
  // cycles and restarts of the Mac (all but the power mode and the factory
  // reset command), and the values it held before. `memoryChanged` is called,
  // with the registry's lock held, whenever one of them changes.
  std::map<std::uint8_t, std::uint16_t> storedValues(double now);
  // Takes the values its memory held: a code it does not have is passed over,
  // a value above the code's maximum is kept at the maximum. No call of
  // `memoryChanged`. The codes taken.
  std::size_t restoreStoredValues(const std::map<std::uint8_t, std::uint16_t>& values);
  void onMemoryChanged(std::function<void()> memoryChanged) { memoryChanged_ = std::move(memoryChanged); }

  // Inspection.
  std::optional<VcpEntry> entry(std::uint8_t code, double now);
  // Whether a value it holds is still to revert (setRevertAfter): its memory
  // changes then, when the monitor is next asked.
  bool revertsPending() const { return !reverts_.empty(); }
  std::map<std::uint8_t, VcpEntry> entries(double now);
  bool poweredOn() const;
  bool answering() const;  // false while switched to another input that silences it
  const std::vector<std::uint8_t>& edid() const { return edid_; }
  const std::optional<MonitorDescription>& description() const { return ddc_; }

 private:
  struct PendingReply {
    std::uint8_t code = 0;
    double requestedAt = 0;
  };
  struct Revert {
    std::uint16_t value = 0;
    double dueAt = 0;
  };

  BusAnswer handleMessage(const Transaction& t, std::span<const std::uint8_t> m, double now);
  BusAnswer setVcp(const Transaction& t, std::uint8_t code, std::uint16_t value, double now);
  std::vector<std::uint8_t> replyFor(std::uint8_t code) const;
  void applyReverts(double now);
  std::uint8_t nextNoise();
  // Sets a code's current value, telling `memoryChanged_` when a kept value changed.
  void store(std::uint8_t code, VcpEntry& entry, std::uint16_t value);

  std::optional<MonitorDescription> ddc_;
  std::vector<std::uint8_t> edid_;
  std::map<MonitorFault, std::optional<int>> faults_;  // remaining transactions, empty for good
  std::optional<PendingReply> pending_;
  std::map<std::uint8_t, Revert> reverts_;
  std::uint8_t edidPointer_ = 0;
  bool present_ = true;
  std::optional<int> vanishCountdown_;
  std::uint32_t noise_ = 0x2545F491u;
  std::function<void()> memoryChanged_;
};

}  // namespace platform::hardware_detail
