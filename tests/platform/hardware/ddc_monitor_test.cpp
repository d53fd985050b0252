// The simulated DDC/CI monitor as seen from the bus: byte-exact messages and
// replies, the side effects of its switch codes, timing and every fault.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "support/hardware_fixture.h"
#include "support/recorded.h"

using namespace platform;
using namespace orvane_test;
using sim::MonitorFault;

namespace {

class DdcMonitorBus : public RegistryMachine {};

// One monitor with a wide brightness range, for the hand-made vectors.
machine::MachineDescription wideRangeMachine() {
  machine::MachineDescription m;
  machine::DisplayDescription d;
  d.modes.push_back({});
  d.modes.back().width = 1920;
  d.modes.back().height = 1080;
  d.name = "wide";
  d.displayID = 9;
  d.unit = 1;
  d.ddc = nlohmann::json::parse(R"({"vcp": {"0x10": {"current": 50, "max": 1000}}})");
  m.displays.push_back(d);
  return m;
}

TEST_F(DdcMonitorBus, HandMadeVectorsSetThenGetVcp) {
  boot(wideRangeMachine());
  auto set = transact(9, 0, writeRequest(hex("51 84 03 10 01 2C 85")));
  EXPECT_TRUE(set.ok());
  EXPECT_EQ(sim::monitorValue(9, 0x10), 300);

  auto get = transact(9, 0, readRequest(hex("51 82 01 10 AC")));
  ASSERT_TRUE(get.ok());
  // 0x50 ^ 6E ^ 88 ^ 02 ^ 00 ^ 10 ^ 00 ^ 03 ^ E8 ^ 01 ^ 2C = 0x62
  EXPECT_EQ(get.reply, hex("6E 88 02 00 10 00 03 E8 01 2C 62"));
}

TEST_F(DdcMonitorBus, MalformedMessagesChangeNothingAndLeaveNoReply) {
  boot(wideRangeMachine());
  const struct {
    const char* why;
    const char* bytes;
  } cases[] = {
      {"one checksum bit wrong", "51 84 03 10 01 2C 84"},
      {"checksum of the alias address", "51 84 03 10 01 2C 85 00"},
      {"length byte says 3", "51 83 03 10 01 2C 85"},
      {"length byte without its high bit", "51 04 03 10 01 2C 05"},
      {"source is not the host", "50 84 03 10 01 2C 84"},
      {"unknown opcode", "51 84 07 10 01 2C 81"},
      {"set opcode with a get's length", "51 82 03 10 AE"},
      {"too short", "51 80"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A pending valid reply must not survive a bad message either.
    ASSERT_TRUE(transact(9, 0, writeRequest(hex("51 82 01 10 AC"))).ok());
    auto bad = transact(9, 0, writeRequest(hex(c.bytes)));
    EXPECT_TRUE(bad.ok()) << "the bus acknowledges; the monitor ignores it";
    EXPECT_EQ(sim::monitorValue(9, 0x10), 50);
    I2CRequest read = readRequest({});
    read.sendTransactionType = kI2CNoTransactionType;  // a read on its own
    auto after = transact(9, 0, read);
    EXPECT_TRUE(after.ok());
    EXPECT_FALSE(validReply(after.reply)) << sim::hexBytes(after.reply);
  }
}

TEST_F(DdcMonitorBus, GetReplyArrivesOnlyAfterTheMonitorsDelay) {
  sim::setMonitorReplyDelay(kStudio, 0.05);
  // Not ready yet: the monitor refuses the read and the caller's buffer is left alone.
  auto early = transact(kStudio, 1, readRequest(getVcp(0x10), 10));
  EXPECT_EQ(early.call, IOReturn::success);
  EXPECT_EQ(early.result, IOReturn::notResponding);
  EXPECT_EQ(early.reply, Bytes(11, 0));
  EXPECT_TRUE(orvane_test::lastRecorded(sim::i2cTraceOf(kStudio), "the I2C trace").received.empty());
  // The refused read does not take the reply: read on its own once the delay has passed.
  sleepMilliseconds(40);
  I2CRequest alone = readRequest({}, 0);
  alone.sendTransactionType = kI2CNoTransactionType;
  auto pending = transact(kStudio, 1, alone);
  EXPECT_TRUE(pending.ok());
  EXPECT_TRUE(validReply(pending.reply));

  // A monitor that sends the null message instead: the idle bus reads 0xFF after it.
  sim::setMonitorNotReadyAnswer(kStudio, sim::NotReadyAnswer::nullMessage);
  auto null = transact(kStudio, 1, readRequest(getVcp(0x10), 10));
  EXPECT_TRUE(null.ok());
  EXPECT_EQ(null.reply, hex("6E 80 BE FF FF FF FF FF FF FF FF"));
  EXPECT_FALSE(validReply(null.reply));

  // Each new request restarts the monitor's clock: 30 ms after the second of
  // two requests 30 ms apart, the reply is still not ready.
  ASSERT_TRUE(transact(kStudio, 1, writeRequest(getVcp(0x12))).ok());
  sleepMilliseconds(30);
  auto again = transact(kStudio, 1, readRequest(getVcp(0x12), 30));
  EXPECT_EQ(again.reply, hex("6E 80 BE FF FF FF FF FF FF FF FF"));
  sim::setMonitorNotReadyAnswer(kStudio, sim::NotReadyAnswer::nak);

  auto late = transact(kStudio, 1, readRequest(getVcp(0x10), 60));
  EXPECT_TRUE(validReply(late.reply));
  EXPECT_EQ(late.reply[9], 50);
  const auto t = orvane_test::lastRecorded(sim::i2cTraceOf(kStudio), "the I2C trace");
  EXPECT_NEAR(t.replyTime - t.time, 0.060, 1e-6) << "the request's own delay passes on the virtual clock";

  // A request written on its own and read back after the caller's sleep.
  ASSERT_TRUE(transact(kStudio, 1, writeRequest(getVcp(0x12))).ok());
  sleepMilliseconds(50);
  I2CRequest read = readRequest({}, 0);
  read.sendTransactionType = kI2CNoTransactionType;
  auto separate = transact(kStudio, 1, read);
  EXPECT_TRUE(validReply(separate.reply));
  EXPECT_EQ(separate.reply[4], 0x12);
  EXPECT_EQ(separate.reply[9], 75);
}

TEST_F(DdcMonitorBus, SwitchCodesBehaveAsAMonitorDoes) {
  // Power: off ignores everything but power on.
  ASSERT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0xD6, 5))).ok());
  EXPECT_FALSE(sim::monitorPoweredOn(kStudio));
  EXPECT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0x10, 10))).ok());
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 50);
  EXPECT_FALSE(readValue(kStudio, 1, 0x10));
  ASSERT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0xD6, 1))).ok());
  EXPECT_TRUE(sim::monitorPoweredOn(kStudio));
  EXPECT_EQ(readValue(kStudio, 1, 0x10), std::make_pair(50, 100));

  // Input: values outside the list are ignored; a listed one is taken.
  transact(kStudio, 1, writeRequest(setVcp(0x60, 3)));
  EXPECT_EQ(sim::monitorValue(kStudio, 0x60), 15);
  transact(kStudio, 1, writeRequest(setVcp(0x60, 17)));
  EXPECT_EQ(sim::monitorValue(kStudio, 0x60), 17);
  EXPECT_TRUE(readValue(kStudio, 1, 0x10)) << "this monitor keeps answering on another input";

  // Factory reset: the description's factory values come back; input and power stay.
  transact(kStudio, 1, writeRequest(setVcp(0x12, 20)));
  transact(kStudio, 1, writeRequest(setVcp(0x10, 20)));
  transact(kStudio, 1, writeRequest(setVcp(0x04, 1)));
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 70);
  EXPECT_EQ(sim::monitorValue(kStudio, 0x12), 75);
  EXPECT_EQ(sim::monitorValue(kStudio, 0x60), 17);

  // Values above the maximum are kept at it.
  transact(kStudio, 1, writeRequest(setVcp(0x12, 900)));
  EXPECT_EQ(sim::monitorValue(kStudio, 0x12), 100);
}

TEST_F(DdcMonitorBus, SilentInputAndSpeakerCodes) {
  // Volume and mute: mute takes only 1 (muted) and 2 (not muted).
  transact(kDesk, 0, writeRequest(setVcp(0x62, 64)));
  transact(kDesk, 0, writeRequest(setVcp(0x8D, 1)));
  transact(kDesk, 0, writeRequest(setVcp(0x8D, 0)));
  EXPECT_EQ(sim::monitorValue(kDesk, 0x62), 64);
  EXPECT_EQ(sim::monitorValue(kDesk, 0x8D), 1);
  transact(kDesk, 0, writeRequest(setVcp(0x04, 1)));
  EXPECT_EQ(sim::monitorValue(kDesk, 0x62), 40);
  EXPECT_EQ(sim::monitorValue(kDesk, 0x8D), 2);

  // Switching away from the first input silences this monitor until a person switches back.
  ASSERT_TRUE(transact(kDesk, 0, writeRequest(setVcp(0x60, 17))).ok());
  auto silent = transact(kDesk, 0, writeRequest(setVcp(0x60, 15)));
  EXPECT_EQ(silent.result, IOReturn::notResponding);
  EXPECT_EQ(sim::monitorValue(kDesk, 0x60), 17);
  sim::setMonitorValue(kDesk, 0x60, 15);
  EXPECT_TRUE(readValue(kDesk, 0, 0x10));
}

TEST_F(DdcMonitorBus, EveryFaultShowsOnTheBus) {
  // Unsupported codes: the fixture monitor that supports nothing, and one code switched off.
  auto none = transact(kMute, 0, readRequest(getVcp(0x10)));
  ASSERT_TRUE(validReply(none.reply));
  EXPECT_EQ(none.reply[3], 1);
  sim::setMonitorUnsupported(kStudio, 0x12, true);
  auto unsupported = transact(kStudio, 1, readRequest(getVcp(0x12)));
  EXPECT_TRUE(validReply(unsupported.reply));
  EXPECT_EQ(unsupported.reply[3], 1);
  transact(kStudio, 1, writeRequest(setVcp(0x12, 10)));
  EXPECT_EQ(sim::monitorValue(kStudio, 0x12), 75);

  // No answer: the fixture monitor that never answers NAKs writes and reads.
  EXPECT_EQ(transact(kDead, 0, writeRequest(setVcp(0x10, 1))).result, IOReturn::notResponding);
  EXPECT_EQ(transact(kDead, 0, readRequest(getVcp(0x10))).result, IOReturn::notResponding);

  // Garbage and bad checksums: the bus succeeds, the reply does not check out.
  sim::setMonitorFault(kStudio, MonitorFault::garbage, true, 1);
  auto garbage = transact(kStudio, 1, readRequest(getVcp(0x10)));
  EXPECT_TRUE(garbage.ok());
  EXPECT_FALSE(validReply(garbage.reply));
  EXPECT_TRUE(readValue(kStudio, 1, 0x10)) << "the fault was for one transaction";
  sim::setMonitorFault(kStudio, MonitorFault::badChecksum, true);
  auto bad = transact(kStudio, 1, readRequest(getVcp(0x10)));
  EXPECT_FALSE(validReply(bad.reply));
  EXPECT_EQ(Bytes(bad.reply.begin(), bad.reply.begin() + 10), hex("6E 88 02 00 10 00 00 64 00 32"));
  sim::setMonitorFault(kStudio, MonitorFault::badChecksum, false);

  // Writes silently ignored.
  sim::setMonitorFault(kStudio, MonitorFault::ignoreWrites, true);
  EXPECT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0x10, 90))).ok());
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 50);
  sim::setMonitorFault(kStudio, MonitorFault::ignoreWrites, false);

  // Slow replies: refused at the system's usual 10 ms, a reply when given time.
  sim::setMonitorFault(kStudio, MonitorFault::slow, true);
  EXPECT_EQ(transact(kStudio, 1, readRequest(getVcp(0x10), 10)).result, IOReturn::notResponding);
  EXPECT_TRUE(validReply(transact(kStudio, 1, readRequest(getVcp(0x10), 100)).reply));
  sim::setMonitorFault(kStudio, MonitorFault::slow, false);

  // Values reverted by the monitor after its delay, back to what it had before.
  sim::setMonitorRevertAfter(kStudio, 2.0);
  transact(kStudio, 1, writeRequest(setVcp(0x10, 80)));
  advance(1.0);
  transact(kStudio, 1, writeRequest(setVcp(0x10, 90)));
  advance(1.5);
  EXPECT_EQ(readValue(kStudio, 1, 0x10), std::make_pair(90, 100));
  advance(0.5);
  EXPECT_EQ(readValue(kStudio, 1, 0x10), std::make_pair(50, 100));

  // Vanishing mid-session: two more transactions, then nothing answers, EDID included.
  sim::vanishMonitor(kStudio, 2);
  EXPECT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0x10, 60))).ok());
  EXPECT_TRUE(readValue(kStudio, 1, 0x10));
  EXPECT_EQ(transact(kStudio, 1, writeRequest(setVcp(0x10, 61))).result, IOReturn::notResponding);
  EXPECT_EQ(transact(kStudio, 1, edidRequest(0, 128)).result, IOReturn::notResponding);
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 60);
}

TEST_F(DdcMonitorBus, AMachineDescriptionCanMakeAMonitorVanishAfterSomeTransactions) {
  auto m = machineFromFile("ddc_machine.json");
  (*m.displays[1].ddc)["faults"]["vanishAfter"] = 2;
  boot(m);
  EXPECT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0x10, 60))).ok());
  EXPECT_TRUE(readValue(kStudio, 1, 0x10));
  EXPECT_EQ(transact(kStudio, 1, writeRequest(setVcp(0x10, 61))).result, IOReturn::notResponding);
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 60);

  (*m.displays[1].ddc)["faults"]["vanishAfter"] = -1;
  const auto refused = sim::bootMachine(m);
  EXPECT_FALSE(refused);
  const auto error = orvane_test::reasonOf(refused);
  EXPECT_NE(error.find("displays[1].ddc.faults.vanishAfter: expected an integer from 0"), std::string::npos) << error;
}

TEST_F(DdcMonitorBus, EdidReadsAtAnOffsetAndWhole) {
  const auto& edid = sim::bootedMachine().displays[1].edid;
  ASSERT_EQ(edid.size(), 256u);
  auto whole = transact(kStudio, 1, edidRequest(0, 256));
  EXPECT_TRUE(whole.ok());
  EXPECT_EQ(whole.reply, edid);
  auto second = transact(kStudio, 1, edidRequest(128, 128));
  EXPECT_EQ(second.reply, Bytes(edid.begin() + 128, edid.end()));
  auto middle = transact(kStudio, 1, edidRequest(8, 4));
  EXPECT_EQ(middle.reply, Bytes(edid.begin() + 8, edid.begin() + 12));

  // A display without DDC/CI still serves its EDID; the built-in panel has none on a bus.
  EXPECT_EQ(transact(kTV, 0, edidRequest(0, 128)).reply, sim::bootedMachine().displays[3].edid);
  EXPECT_EQ(transact(kTV, 0, readRequest(getVcp(0x10))).result, IOReturn::notResponding);
  EXPECT_EQ(transact(kBuiltIn, 0, edidRequest(0, 128)).result, IOReturn::notResponding);
}

TEST_F(DdcMonitorBus, OnlyItsBusAndAddressAnswer) {
  EXPECT_EQ(transact(kStudio, 0, writeRequest(setVcp(0x10, 1))).result, IOReturn::notResponding);
  EXPECT_EQ(transact(kStudio, 1, writeRequest(setVcp(0x10, 1), 0x16E)).result, IOReturn::notResponding);
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 50);
  // A reply type the interface does not offer is refused by the request.
  EXPECT_EQ(transact(kStudio, 1, readRequest(getVcp(0x10), 10, kI2CCombinedTransactionType)).result,
            IOReturn::unsupported);
}

TEST_F(DdcMonitorBus, OneMacReachesItsConverterAtTheAliasAddress) {
  auto m = machineFromFile("ddc_machine.json");
  m.model = "Macmini8,1";
  boot(m);  // the 24-inch monitor sits on IGPU@2/AppleIntelFramebuffer@2
  EXPECT_EQ(transact(kDesk, 0, writeRequest(setVcp(0x10, 20))).result, IOReturn::notResponding);
  EXPECT_TRUE(transact(kDesk, 0, writeRequest(setVcp(0x10, 21), 0x16E)).ok());
  EXPECT_EQ(sim::monitorValue(kDesk, 0x10), 21);
  auto read = transact(kDesk, 0, readRequest(getVcp(0x10), 10, kI2CDDCciReplyTransactionType, 0x16E));
  EXPECT_TRUE(validReply(read.reply));
  EXPECT_EQ(read.reply[9], 21);
  // Any other framebuffer of that Mac keeps the standard address.
  EXPECT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0x10, 22))).ok());
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 22);
}

TEST_F(DdcMonitorBus, TraceRecordsTimeQueueBusAndBytes) {
  sim::clearI2CTrace();
  advance(1.5);
  const double start = secondsSinceReferenceDate();
  makeSerialQueue("Global DDC queue").sync([&] { transact(kStudio, 0, writeRequest(setVcp(0x10, 33))); });
  transact(kStudio, 1, readRequest(getVcp(0x10)));
  auto trace = sim::i2cTrace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].queue, "Global DDC queue");
  EXPECT_DOUBLE_EQ(trace[0].time, start);
  EXPECT_EQ(trace[0].bus, 0u);
  EXPECT_EQ(trace[0].requestResult, IOReturn::notResponding);
  EXPECT_EQ(trace[1].queue, "com.apple.main-thread");
  EXPECT_EQ(trace[1].sent, hex("51 82 01 10 AC"));
  EXPECT_EQ(trace[1].received, hex("6E 88 02 00 10 00 00 64 00 32 F2"));
  EXPECT_EQ(trace[1].replyAddress, 0x6Fu);
  EXPECT_NE(sim::describeTraceEntry(trace[1]).find("read 0x6E 51 82 01 10 AC -> 6E 88 02 00 10 00 00 64 00 32 F2"),
            std::string::npos)
      << sim::describeTraceEntry(trace[1]);
}

}  // namespace
