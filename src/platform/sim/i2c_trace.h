// Simulation side of the registry's I2C buses: the trace of every transaction
// they carried, and its one text form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/iokit/io_object.h"

namespace platform::sim {

// One I2C request as the bus carried it.
struct I2CTraceEntry {
  double time = 0;       // virtual seconds since the reference date, when the request started
  double replyTime = 0;  // when the read phase ran (time + the request's reply delay)
  std::string queue;     // label of the queue the caller ran on
  std::uint32_t displayID = 0;
  IOService framebuffer = kIONullObject;
  std::uint32_t bus = 0;
  std::uint32_t sendTransactionType = 0;
  std::uint32_t sendAddress = 0;
  std::vector<std::uint8_t> sent;
  std::uint32_t replyTransactionType = 0;
  std::uint32_t replyAddress = 0;
  std::uint32_t replySubAddress = 0;
  std::uint32_t minReplyDelay = 0;
  std::vector<std::uint8_t> received;
  IOReturn callResult = IOReturn::success;
  IOReturn requestResult = IOReturn::success;
  std::string note;  // what the device made of it ("set 0x10 = 300", "ignored: checksum ...")
};

std::vector<I2CTraceEntry> i2cTrace();
std::vector<I2CTraceEntry> i2cTraceOf(std::uint32_t displayID);
// How many transactions the trace holds, and those from the `first`th on (a
// length read earlier): what the buses carried since, at the cost of that alone.
std::size_t i2cTraceLength();
std::vector<I2CTraceEntry> i2cTraceFrom(std::size_t first);
void clearI2CTrace();
// The one text form of a transaction, for people and scripts (the console's
// `bus` prints it), the time counted from `since`:
// "t=1.600 queue=NAME display=2 bus=1 write 0x6E 51 84 03 10 00 28 80 -> ok | set 0x10 = 40";
// a read ends in the reply bytes, a failure in "fail RESULT".
std::string describeTraceEntry(const I2CTraceEntry& entry, double since = 0);
// "51 84 03" for bytes, and the reverse; empty optional for malformed text.
std::string hexBytes(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> parseHexBytes(const std::string& text);

}  // namespace platform::sim
