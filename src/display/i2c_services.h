// How a display is reached over I2C: the framebuffer service record the DDC/CI
// transport uses, and the records of the Apple-silicon road (never filled in
// this build).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

struct IOregService {
  std::string edidUUID;
  std::string manufacturerID;
  std::string productName;
};

struct Arm64Service {
  std::uint32_t displayID = 0;
  std::shared_ptr<void> service;
  std::int64_t serviceLocation = 0;
  bool isDiscouraged = false;
  bool isDummy = false;
  IOregService serviceDetails;
};

}  // namespace orvane
