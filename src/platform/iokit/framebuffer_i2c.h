// I/O Kit stand-in: a framebuffer's I2C buses, reached through one interface
// service per bus, opened for requests that write and optionally read back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/iokit/io_object.h"

namespace platform {

// I2C transaction types; an interface advertises the ones it offers as bits of
// its "IOI2CTransactionTypes" property (bit n for type n).
inline constexpr std::uint32_t kI2CNoTransactionType = 0;
inline constexpr std::uint32_t kI2CSimpleTransactionType = 1;
inline constexpr std::uint32_t kI2CDDCciReplyTransactionType = 2;
inline constexpr std::uint32_t kI2CCombinedTransactionType = 3;

// An open I2C interface; 0 is none.
using I2CConnection = std::uint32_t;

// One request: an optional write phase, then an optional read phase.
struct I2CRequest {
  std::uint32_t sendTransactionType = kI2CNoTransactionType;
  std::uint32_t sendAddress = 0;     // 8-bit form (0x6E); 0x16E reaches the same display through one converter
  std::uint32_t sendSubAddress = 0;
  std::vector<std::uint8_t> sendBuffer;
  std::uint32_t sendBytes = 0;       // bytes of sendBuffer to send
  std::uint32_t replyTransactionType = kI2CNoTransactionType;
  std::uint32_t replyAddress = 0;
  std::uint32_t replySubAddress = 0;
  std::uint32_t minReplyDelay = 0;   // milliseconds the bus waits between the phases
  std::vector<std::uint8_t> replyBuffer;  // at least replyBytes long; the first replyBytes are filled
  std::uint32_t replyBytes = 0;
  std::uint32_t commFlags = 0;
  IOReturn result = IOReturn::success;  // how the request itself went (NAK: notResponding)
};

// The number of I2C buses of a framebuffer service.
IOReturn ioFramebufferGetI2CInterfaceCount(IOService framebuffer, std::uint32_t& count);
// The interface service of bus `bus` (with a reference).
IOReturn ioFramebufferCopyI2CInterfaceForBus(IOService framebuffer, std::uint32_t bus, IOService& interface);
// Opens the interface for requests.
IOReturn ioI2CInterfaceOpen(IOService interface, std::uint32_t options, I2CConnection& connection);
// Closes an open connection.
IOReturn ioI2CInterfaceClose(I2CConnection connection, std::uint32_t options);
// Carries one request over the bus, blocking the caller for minReplyDelay
// between its phases. The call's result says whether the request could be
// carried at all; request.result says whether the device answered.
IOReturn ioI2CSendRequest(I2CConnection connection, std::uint32_t options, I2CRequest& request);

}  // namespace platform
