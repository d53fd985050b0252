// Fuzz target: a monitor's reply to a Get VCP Feature request, as the I2C
// transport checks it. A reading comes only from a reply whose checksum holds.
#include <cstdint>
#include <filesystem>
#include <span>

#include "controls/intel_i2c.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A simulated Mac whose log keeps the transport's complaints off the terminal.
  static const bool booted = [] {
    platform::sim::freshMachine({platform::sim::processFolder("orvane-fuzz-ddc") / "home", true, false});
    return true;
  }();
  (void)booted;
  if (size == 0) return 0;
  const std::uint8_t command = data[0];
  std::span<const std::uint8_t> reply(data + 1, size - 1);
  auto reading = orvane::IntelI2C::parseVCPReply(reply, command);
  if (reading && reply.size() < 11) __builtin_trap();
  if (reading) {
    std::uint8_t sum = 0x50;
    for (std::size_t i = 0; i < 10; ++i) sum ^= reply[i];
    if (sum != reply[10]) __builtin_trap();
  }
  return 0;
}
