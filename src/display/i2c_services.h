// How a display is reached over I2C: the framebuffer service record the DDC/CI
// transport uses, and the records of the Apple-silicon road (never filled in
// this build).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/arm64_i2c.h"
#include "platform/iokit/io_object.h"

namespace orvane {

struct IntelService {
  std::uint32_t displayID = 0;
  // The display's framebuffer service; the display holds one reference on it.
  platform::IOService service = platform::kIONullObject;
  std::uint32_t replyTransactionType = 0;
  // DDC/CI messages go to 0x16E instead of 0x6E.
  bool isDP2HDMIMCDP = false;
  bool isHDMISink = false;
};

// The Apple-silicon records live with the transport's other types.
using IOregService = Arm64I2C::IOregService;
using Arm64Service = Arm64I2C::Arm64Service;

}  // namespace orvane
