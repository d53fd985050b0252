// Shared by the registry and monitor tests: a fresh machine booted from a small
// description (read here straight into the records, independent of the machine
// loader), and one-request helpers that go through the public I2C calls.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/iokit/framebuffer_i2c.h"
#include "platform/iokit/registry.h"
#include "platform/core/machine_description.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/registry.h"
#include "support/fresh_machine.h"
#include "support/results.h"

namespace orvane_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes hex(const std::string& text) {
  auto b = platform::sim::parseHexBytes(text);
  EXPECT_TRUE(b.has_value()) << text;
  return b.value_or(Bytes{});
}

inline platform::machine::MachineDescription machineFromFile(const std::string& file) {
  auto m = platform::sim::loadMachineDescription(std::string(ORVANE_TEST_DATA_DIR) + "/machines/" + file);
  EXPECT_TRUE(orvane_test::succeeded(m));
  return std::move(m).valueOr(platform::machine::MachineDescription{});
}

// Display IDs of tests/data/machines/ddc_machine.json.
enum FixtureDisplay : std::uint32_t { kBuiltIn = 1, kStudio = 2, kDesk = 3, kTV = 4, kMute = 5, kDead = 6, kStudioTwin = 7 };

class RegistryMachine : public FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    boot(machineFromFile("ddc_machine.json"));
  }
  void boot(const platform::machine::MachineDescription& m) {
    ASSERT_TRUE(orvane_test::succeeded(platform::sim::bootMachine(m)));
  }

  static platform::IOService framebuffer(std::uint32_t displayID) {
    auto s = platform::sim::registryServicesOf(displayID);
    EXPECT_TRUE(s.has_value()) << "display " << displayID;
    return s ? s->framebuffer : platform::kIONullObject;
  }

  // One request on one bus, opened and closed around it as a careful caller does.
  struct Outcome {
    platform::IOReturn call = platform::IOReturn::error;
    platform::IOReturn result = platform::IOReturn::error;
    Bytes reply;
    bool ok() const { return call == platform::IOReturn::success && result == platform::IOReturn::success; }
  };
  static Outcome transact(std::uint32_t displayID, std::uint32_t bus, platform::I2CRequest request) {
    using namespace platform;
    Outcome out;
    IOService interface = kIONullObject;
    out.call = ioFramebufferCopyI2CInterfaceForBus(framebuffer(displayID), bus, interface);
    if (out.call != IOReturn::success) return out;
    I2CConnection c = 0;
    out.call = ioI2CInterfaceOpen(interface, 0, c);
    if (out.call == IOReturn::success) {
      out.call = ioI2CSendRequest(c, 0, request);
      out.result = request.result;
      out.reply = request.replyBuffer;
      ioI2CInterfaceClose(c, 0);
    }
    ioObjectRelease(interface);
    return out;
  }

  static platform::I2CRequest writeRequest(const Bytes& message, std::uint32_t address = 0x6E) {
    platform::I2CRequest r;
    r.sendTransactionType = platform::kI2CSimpleTransactionType;
    r.sendAddress = address;
    r.sendBuffer = message;
    r.sendBytes = static_cast<std::uint32_t>(message.size());
    return r;
  }
  static platform::I2CRequest readRequest(const Bytes& message, std::uint32_t delayMs = 10,
                                          std::uint32_t replyType = platform::kI2CDDCciReplyTransactionType,
                                          std::uint32_t address = 0x6E) {
    platform::I2CRequest r = writeRequest(message, address);
    r.replyTransactionType = replyType;
    r.replyAddress = 0x6F;
    r.replySubAddress = 0x51;
    r.minReplyDelay = delayMs;
    r.replyBuffer.assign(11, 0);
    r.replyBytes = 11;
    return r;
  }
  static platform::I2CRequest edidRequest(std::uint8_t offset, std::uint32_t length) {
    platform::I2CRequest r = writeRequest({offset}, 0xA0);
    r.replyTransactionType = platform::kI2CSimpleTransactionType;
    r.replyAddress = 0xA1;
    r.replyBuffer.assign(length, 0);
    r.replyBytes = length;
    return r;
  }

  // Messages built the way the host builds them (checked against hand-made vectors in the monitor tests).
  static Bytes setVcp(std::uint8_t code, std::uint16_t value) {
    Bytes m{0x51, 0x84, 0x03, code, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
    std::uint8_t sum = 0x6E;
    for (auto b : m) sum ^= b;
    m.push_back(sum);
    return m;
  }
  static Bytes getVcp(std::uint8_t code) { return {0x51, 0x82, 0x01, code, static_cast<std::uint8_t>(code ^ 0xBC)}; }

  // True when the 11 bytes are a well-formed Get VCP reply (checksum and opcode).
  static bool validReply(const Bytes& r) {
    if (r.size() < 11) return false;
    std::uint8_t sum = 0x50;
    for (int i = 0; i < 10; ++i) sum ^= r[i];
    return sum == r[10] && r[2] == 0x02;
  }
  // Reads a code through the monitor's bus: (current, maximum) of a valid, supported reply.
  std::optional<std::pair<int, int>> readValue(std::uint32_t displayID, std::uint32_t bus, std::uint8_t code) {
    auto o = transact(displayID, bus, readRequest(getVcp(code)));
    if (!o.ok() || !validReply(o.reply) || o.reply[3] != 0) return std::nullopt;
    return std::make_pair((o.reply[8] << 8) | o.reply[9], (o.reply[6] << 8) | o.reply[7]);
  }
};

}  // namespace orvane_test
