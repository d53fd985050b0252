// What the DDC/CI monitors of the simulated Mac were sent, read back from the
// I2C trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sim/monitor.h"

namespace orvane_test {

// The values the display's monitor was set to (Set VCP Feature of `code`), in
// order, from trace entry `from` on.
inline std::vector<int> setsOnBus(std::uint32_t displayID, std::uint8_t code, std::size_t from = 0) {
  std::vector<int> out;
  const auto trace = platform::sim::i2cTraceOf(displayID);
  for (std::size_t i = from; i < trace.size(); ++i) {
    const auto& sent = trace[i].sent;
    // 51 84 03 CODE HI LO CHK: a Set VCP Feature request.
    if (sent.size() == 7 && sent[0] == 0x51 && sent[1] == 0x84 && sent[2] == 0x03 && sent[3] == code)
      out.push_back(sent[4] << 8 | sent[5]);
  }
  return out;
}

// The same with the repeated cycles of one write folded into one value.
inline std::vector<int> writesOnBus(std::uint32_t displayID, std::uint8_t code) {
  std::vector<int> out;
  for (int value : setsOnBus(displayID, code))
    if (out.empty() || out.back() != value) out.push_back(value);
  return out;
}

}  // namespace orvane_test
