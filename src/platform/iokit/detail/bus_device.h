// Internal to the platform: a device that answers on a framebuffer's I2C bus.
// The registry carries the bytes; what answers them (the simulated monitors)
// is built by the machine boot and plugged in through this interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::iokit_detail {

// How the device took one phase of a bus transaction.
struct BusAnswer {
  bool acknowledged = true;  // false: nobody answered the address (NAK)
  std::string note;          // what the device made of it, for the trace
};

// What holds for one whole transaction (both phases), fixed when it begins.
struct BusTransaction {
  std::uint32_t conditions = 0;  // the device's own bit set (its faults in force)
  bool present = true;
};

class BusDevice {
 public:
  virtual ~BusDevice() = default;
  // The bus of its framebuffer it sits on.
  virtual std::uint32_t bus() const = 0;
  // Starts a transaction at `now`.
  virtual BusTransaction begin(double now) = 0;
  // The write phase to `address`. `aliasAddressing`: the framebuffer reaches
  // DDC/CI at 0x16E only.
  virtual BusAnswer write(const BusTransaction& t, std::uint32_t address, std::span<const std::uint8_t> bytes,
                          double now, bool aliasAddressing) = 0;
  // The read phase from `address` with `subAddress`; fills all of `out`.
  virtual BusAnswer read(const BusTransaction& t, std::uint32_t address, std::uint32_t subAddress,
                         std::span<std::uint8_t> out, double now) = 0;
};

// The host's own address, sent as the sub-address of DDC/CI reply reads.
inline constexpr std::uint8_t kHostAddress = 0x51;

}  // namespace platform::iokit_detail
