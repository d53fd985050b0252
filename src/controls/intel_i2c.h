// The I2C road to a display: finding the framebuffer service whose buses reach
// it, and carrying DDC/CI Set and Get VCP Feature messages and EDID reads over
// those buses. It keeps no state between calls and takes no lock; every sleep
// blocks the calling thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "controls/service_port_search.h"
#include "display/i2c_services.h"
#include "platform/core/result.h"
#include "platform/iokit/framebuffer_i2c.h"
#include "platform/iokit/io_object.h"

namespace orvane {

class IntelI2C {
 public:
  IntelI2C() = delete;

  // How to reach one display over I2C; the display keeps one such record and
  // owns one reference on its service, released when it lets the record go.
  using IntelService = orvane::IntelService;

  // The present value and maximum of one VCP code.
  struct VCPReading {
    std::uint16_t current = 0;
    std::uint16_t maximum = 0;
    bool operator==(const VCPReading&) const = default;
  };

  // The display's service record, holding one reference on its service; empty
  // (logged) for a built-in display or when no usable service is found. A pass
  // finding several displays shares one search; without one the registry is
  // read afresh.
  static std::optional<IntelService> intelService(std::uint32_t displayID);
  static std::optional<IntelService> intelService(std::uint32_t displayID, ServicePortSearch& search);
  // The framebuffer whose info dictionary describes the display (with a
  // reference the caller releases); empty when none matches.
  static std::optional<platform::IOService> matchServicePort(std::uint32_t displayID);
  static std::optional<platform::IOService> matchServicePort(std::uint32_t displayID, ServicePortSearch& search);
  // The transaction type the machine's I2C interfaces offer for DDC/CI replies.
  static std::optional<std::uint32_t> replyTransactionType();
  static std::optional<std::uint32_t> replyTransactionType(ServicePortSearch& search);
  // Whether the service drives the one DisplayPort-to-HDMI port that answers at 0x16E.
  static bool isDP2HDMIMCDP(platform::IOService service);
  // Whether the framebuffer reports an HDMI sink.
  static bool isHDMISink(platform::IOService service);

  // Sleeps `delayMicroseconds` (when given), then tries the request on each of
  // the framebuffer's buses in order until one carries it; whether one did.
  static bool send(platform::IOService service, platform::I2CRequest& request,
                   std::optional<std::uint32_t> delayMicroseconds = std::nullopt);
  // Sends Set VCP Feature `cycles` times (every cycle, whatever the one before
  // did), each after the write delay; whether at least one cycle got through.
  static bool writeVCP(platform::IOService service, std::uint8_t command, std::uint16_t value,
                       std::uint32_t sendDelayMicroseconds, std::uint32_t writeDelayMicroseconds, std::uint8_t cycles,
                       bool isDP2HDMIMCDP);
  // Asks for a VCP value up to `tries` times; empty when every try failed or
  // the display does not support the code. Only the low bytes of the reply's
  // maximum and present value are taken.
  static std::optional<VCPReading> readVCP(platform::IOService service, std::uint32_t replyTransactionType,
                                           std::uint8_t command, std::uint8_t tries, std::uint32_t readDelayMicroseconds,
                                           std::uint32_t sendDelayMicroseconds, std::uint32_t writeDelayMicroseconds,
                                           bool isDP2HDMIMCDP);
  // Why a Get VCP Feature reply gives no reading.
  enum class ReplyFault {
    malformed,    // too short, a checksum that does not match, or another reply type
    unsupported,  // the display says it does not support the code
  };
  // Checks a Get VCP Feature reply (length, checksum, reply type) for
  // `command` and logs what is wrong with it: the reading, or why there is none.
  static platform::Result<VCPReading, ReplyFault> parseVCPReply(std::span<const std::uint8_t> reply,
                                                                std::uint8_t command);
  // `length` bytes of the display's EDID memory from `offset`, in one request.
  static std::optional<std::vector<std::uint8_t>> readEDIDBlock(std::uint32_t length, std::uint8_t offset,
                                                                platform::IOService service);
  // The EDID over I2C: `length` bytes, or with `wholeEDID` the base block and
  // every extension block it announces.
  static std::optional<std::vector<std::uint8_t>> readEDID(platform::IOService service, std::uint32_t length,
                                                           bool wholeEDID);
  // The EDID the system keeps in the framebuffer's info dictionary.
  static std::optional<std::vector<std::uint8_t>> registryEDID(platform::IOService service);

  // The 7-byte Set VCP Feature message and the 5-byte Get VCP Feature request.
  static std::vector<std::uint8_t> setVCPMessage(std::uint8_t command, std::uint16_t value);
  static std::vector<std::uint8_t> getVCPMessage(std::uint8_t command);
};

}  // namespace orvane
