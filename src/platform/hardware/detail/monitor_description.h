// Simulated monitor hardware: what a machine description says about the DDC/CI
// monitor behind a display's I2C bus (its VCP table, inputs, timing and faults).
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform::hardware_detail {

// One VCP code the monitor supports.
struct VcpEntry {
  std::uint16_t current = 0;
  std::uint16_t maximum = 100;
  std::uint16_t factory = 0;  // the value a factory reset restores
  bool writable = true;
  std::uint8_t type = 0;      // the MCCS type byte of a Get VCP reply
};

// The faults a monitor can show; see DdcMonitor for their effect on the bus.
enum class MonitorFault { noAnswer, garbage, badChecksum, ignoreWrites, slow };

// How a monitor answers a read that comes before its reply is ready: it
// refuses the read (a NAK on the bus), or it sends the DDC/CI null message.
enum class NotReadyAnswer { nak, nullMessage };

struct MonitorDescription {
  std::uint32_t bus = 0;       // the framebuffer bus it answers on
  std::uint32_t busCount = 1;  // buses of the framebuffer
  double replyDelaySeconds = 0;
  NotReadyAnswer notReadyAnswer = NotReadyAnswer::nak;
  std::map<std::uint8_t, VcpEntry> vcp;
  std::vector<std::uint16_t> inputs;  // values 0x60 accepts; empty accepts any
  bool silentOffInput = false;
  std::optional<double> revertAfterSeconds;
  std::set<MonitorFault> faults;            // switched on for good
  std::set<std::uint8_t> unsupported;       // codes answered "not supported"
  std::optional<int> vanishAfter;           // leaves the bus after this many transactions
};

// Checks and reads a display's "ddc" section. On failure the reason names the
// field below `where` ("machines/x.json: displays[1].ddc.vcp.0x10.max: ...").
Result<MonitorDescription> parseMonitorDescription(const nlohmann::json& ddc, const std::string& where);

// "0x10" -> 0x10; empty for anything else.
std::optional<std::uint8_t> parseVcpCodeText(const std::string& text);

}  // namespace platform::hardware_detail
