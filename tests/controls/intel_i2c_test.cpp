// The I2C transport against the simulated monitors: the exact bytes, addresses,
// delays and reply handling on the bus, the walk over a framebuffer's buses,
// EDID reads, service discovery, and every registry reference given back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "controls/intel_i2c.h"
#include "platform/core/clock.h"
#include "support/hardware_fixture.h"
#include "support/lookups.h"
#include "support/results.h"

using namespace orvane_test;
using orvane::IntelI2C;
using platform::IOReturn;
namespace sim = platform::sim;

namespace {

// Seconds per millisecond: platform::secondsSinceReferenceDate and the trace times are in seconds,
// so expected delays are written as a count times kMs.
constexpr double kMs = 0.001;

class IntelI2CTest : public RegistryMachine {
 protected:
  // Each test starts from an empty bus trace, and markLog makes logged() return only the lines
  // written after this point.
  void SetUp() override {
    RegistryMachine::SetUp();
    sim::clearI2CTrace();
    markLog();
  }
  // Only `references` registry references are still held (those a record
  // keeps), nothing was released twice and no bus connection is left open.
  void expectHeld(std::size_t references) {
    EXPECT_EQ(sim::registryHeldReferences(), references) << ::testing::PrintToString(sim::registryHeldObjects());
    EXPECT_EQ(sim::registryOverReleases(), 0u);
    EXPECT_EQ(sim::openI2CConnections(), 0u);
    EXPECT_EQ(sim::i2cBadCloses(), 0u);
  }
  void expectHeldNothing() { expectHeld(0); }
  // The framebuffer ID as text, as the transport writes it into its log lines.
  static std::string fb(std::uint32_t displayID) { return std::to_string(framebuffer(displayID)); }
};

TEST_F(IntelI2CTest, WriteSendsEveryCycleAfterItsDelays) {
  const double start = platform::secondsSinceReferenceDate();
  // Both delays are added before each cycle, so with 5000 and 10000 µs every cycle costs 15 ms:
  // the first goes out at 15 ms and the second at 30 ms.
  EXPECT_TRUE(IntelI2C::writeVCP(framebuffer(kDesk), 0x10, 300, 5000, 10000, 2, false));
  auto trace = sim::i2cTraceOf(kDesk);
  ASSERT_EQ(trace.size(), 2u) << "the second cycle goes out although the first succeeded";
  for (std::size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].sent, hex("51 84 03 10 01 2C 85"));
    EXPECT_EQ(trace[i].sendAddress, 0x6Eu);
    EXPECT_EQ(trace[i].sendTransactionType, platform::kI2CSimpleTransactionType);
    EXPECT_EQ(trace[i].replyTransactionType, platform::kI2CNoTransactionType);
    EXPECT_TRUE(trace[i].received.empty());
    // Write delay, then send delay, before each cycle.
    EXPECT_NEAR(trace[i].time - start, 15 * kMs * (i + 1), 1e-6);
  }
  // The 300 written is above the 100 the desk monitor reports as its maximum (see the read test),
  // and the simulated monitor stores 100.
  EXPECT_EQ(sim::monitorValue(kDesk, 0x10), 100) << "the monitor keeps the value within its range";
  expectHeldNothing();

  // A write nobody answers reports failure after all its cycles.
  EXPECT_FALSE(IntelI2C::writeVCP(framebuffer(kDead), 0x10, 1, 0, 0, 3, false));
  EXPECT_EQ(sim::i2cTraceOf(kDead).size(), 3u);
  expectHeldNothing();
}

TEST_F(IntelI2CTest, ReadRequestsWithTheReplyFieldsAndDelays) {
  const double start = platform::secondsSinceReferenceDate();
  auto reading = IntelI2C::readVCP(framebuffer(kDesk), platform::kI2CDDCciReplyTransactionType, 0x10, 3, 40000, 5000,
                                   10000, false);
  ASSERT_TRUE(reading);
  // The reading pairs the current value with the maximum.
  EXPECT_EQ(*reading, (IntelI2C::VCPReading{50, 100}));
  auto trace = sim::i2cTraceOf(kDesk);
  ASSERT_EQ(trace.size(), 1u);
  const auto& t = trace[0];
  EXPECT_EQ(t.sent, hex("51 82 01 10 AC"));
  EXPECT_EQ(t.sendAddress, 0x6Eu);
  EXPECT_EQ(t.replyTransactionType, platform::kI2CDDCciReplyTransactionType);
  EXPECT_EQ(t.replyAddress, 0x6Fu);
  EXPECT_EQ(t.replySubAddress, 0x51u);
  // The 40000 µs minimum reply delay is carried in the request as 40, in milliseconds.
  EXPECT_EQ(t.minReplyDelay, 40u);
  EXPECT_EQ(t.received.size(), 11u);
  // Write delay, send delay, and the send delay once more inside the send.
  EXPECT_NEAR(t.time - start, 20 * kMs, 1e-6);
  // The simulated reply comes exactly when the request's minimum reply delay has passed.
  EXPECT_NEAR(t.replyTime - t.time, 40 * kMs, 1e-6);
  // A read that succeeds on its first try logs no try count.
  EXPECT_FALSE(loggedContains("took"));
  expectHeldNothing();
}

TEST_F(IntelI2CTest, BadRepliesCostATryAndUnsupportedCodesEndTheRead) {
  // A bad checksum, then a good reply: the second try reads and says so.
  sim::setMonitorFault(kDesk, sim::MonitorFault::badChecksum, true, 1);
  auto reading = IntelI2C::readVCP(framebuffer(kDesk), 2, 0x12, 4, 10000, 0, 0, false);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->current, 75);
  EXPECT_EQ(sim::i2cTraceOf(kDesk).size(), 2u);
  EXPECT_TRUE(loggedInOrder({"Checksum of reply does not match. Expected ", "Response was: 6E 88 02 00 12 00 00 64 00 4B "}));
  // The control code is logged in decimal: 0x12 is 18.
  EXPECT_TRUE(loggedContains("Reading 18 took 2 tries "));

  // Garbage every time: every try is spent and nothing is read.
  sim::clearI2CTrace();
  sim::setMonitorFault(kDesk, sim::MonitorFault::garbage, true);
  // Three tries allowed means three requests on the bus, and the read returns nothing.
  EXPECT_FALSE(IntelI2C::readVCP(framebuffer(kDesk), 2, 0x12, 3, 10000, 0, 0, false));
  EXPECT_EQ(sim::i2cTraceOf(kDesk).size(), 3u);
  sim::setMonitorFault(kDesk, sim::MonitorFault::garbage, false);

  // "Not supported" ends the read after one request, however many tries are allowed.
  sim::clearI2CTrace();
  markLog();
  sim::setMonitorUnsupported(kDesk, 0x10, true);
  // Five tries are allowed, yet the trace holds a single request; 0x10 is logged as 16.
  EXPECT_FALSE(IntelI2C::readVCP(framebuffer(kDesk), 2, 0x10, 5, 10000, 0, 0, false));
  EXPECT_EQ(sim::i2cTraceOf(kDesk).size(), 1u);
  EXPECT_EQ(logged(), std::vector<std::string>{"Reading 16 is not supported "});
  expectHeldNothing();
}

TEST_F(IntelI2CTest, ReadTakesOnlyTheLowBytesOfMaximumAndValue) {
  auto m = machineFromFile("ddc_machine.json");
  // Entry 2 is the desk monitor, as the EDID test also reads it; a maximum of 500 does not fit in
  // one byte.
  m.displays[2].ddc->at("vcp")["0x10"] = {{"current", 50}, {"max", 500}};
  boot(m);
  auto reading = IntelI2C::readVCP(framebuffer(kDesk), 2, 0x10, 1, 10000, 0, 0, false);
  ASSERT_TRUE(reading);
  EXPECT_EQ(*reading, (IntelI2C::VCPReading{50, 244}));  // 500 = 0x01F4
}

TEST_F(IntelI2CTest, TheConverterPortOfOneMacUsesTheAliasAddress) {
  auto m = machineFromFile("ddc_machine.json");
  m.model = "Macmini8,1";  // the desk monitor sits on IGPU@2/AppleIntelFramebuffer@2
  boot(m);
  auto desk = IntelI2C::intelService(kDesk);
  ASSERT_TRUE(desk);
  EXPECT_TRUE(desk->isDP2HDMIMCDP);
  // The last argument selects the alias address for both the write and the read below.
  EXPECT_TRUE(IntelI2C::writeVCP(desk->service, 0x10, 300, 0, 0, 1, desk->isDP2HDMIMCDP));
  auto reading = IntelI2C::readVCP(desk->service, desk->replyTransactionType, 0x10, 1, 10000, 0, 0, true);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->current, 100);
  auto trace = sim::i2cTraceOf(kDesk);
  ASSERT_EQ(trace.size(), 2u);
  // Only the send address changes to the alias; the reply address stays 0x6F, as on the standard
  // port.
  EXPECT_EQ(trace[0].sendAddress, 0x16Eu);
  EXPECT_EQ(trace[0].sent, hex("51 84 03 10 01 2C 85"));
  EXPECT_EQ(trace[1].sendAddress, 0x16Eu);
  EXPECT_EQ(trace[1].sent, hex("51 82 01 10 AC"));
  EXPECT_EQ(trace[1].replyAddress, 0x6Fu);

  // The same framebuffer on another model, and another framebuffer on this one, are standard.
  EXPECT_FALSE(IntelI2C::isDP2HDMIMCDP(framebuffer(kStudio)));
  m.model = "Macmini8,2";
  boot(m);
  EXPECT_FALSE(IntelI2C::isDP2HDMIMCDP(framebuffer(kDesk)));
}

// Each way a bus can fail, on bus 0 of a three-bus framebuffer whose monitor sits on bus 1.
TEST_F(IntelI2CTest, TheBusWalkPassesFailingBusesAndStopsAtTheFirstSuccess) {
  auto m = machineFromFile("ddc_machine.json");
  // Entry 1 is the studio monitor; with three buses the walk has a bus left after the one that
  // answers.
  m.displays[1].ddc->at("busCount") = 3;
  struct Case {
    const char* name;
    sim::I2CBusFaults faults;
    std::string logLine;  // what the walk says about bus 0
    std::size_t bus0Requests;
  };
  const std::string id = "for framebuffer with ID ";
  // bus0Requests counts what reaches the trace from bus 0: a copy or open failure ends before any
  // request exists, while an unanswered or failed send is still recorded.
  const std::vector<Case> cases = {
      {"nothing answers", {}, "Request to interface 0 " + id + "%s did not return success ", 1},
      {"copy fails", {.copyFails = true}, "Failed to get interface 0 " + id + "%s ", 0},
      {"open fails", {.openFails = true}, "Failed to connect to interface 0 " + id + "%s ", 0},
      {"send fails", {.sendFails = true}, "Failed to send request to interface 0 " + id + "%s ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebooting per case clears the previous case's bus faults and monitor value.
    boot(m);
    sim::clearI2CTrace();
    markLog();
    sim::setI2CBusFaults(kStudio, 0, c.faults);
    EXPECT_TRUE(IntelI2C::writeVCP(framebuffer(kStudio), 0x10, 42, 0, 0, 1, false));
    auto trace = sim::i2cTraceOf(kStudio);
    // One bus-0 entry at most, then the successful write on bus 1.
    ASSERT_EQ(trace.size(), c.bus0Requests + 1);
    EXPECT_EQ(trace.back().bus, 1u) << "bus 2 is never tried";
    EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 42);
    std::string line = c.logLine;
    // The expected line is completed with the real framebuffer ID.
    line.replace(line.find("%s"), 2, fb(kStudio));
    EXPECT_EQ(logged(), std::vector<std::string>{line});
    expectHeldNothing();
  }

  // No bus count at all: nothing is sent.
  sim::clearI2CTrace();
  markLog();
  sim::setI2CInterfaceCountFails(kStudio, true);
  platform::I2CRequest request;
  // An empty request suffices: the failing interface count stops send before any bus is opened.
  EXPECT_FALSE(IntelI2C::send(framebuffer(kStudio), request));
  EXPECT_TRUE(sim::i2cTraceOf(kStudio).empty());
  EXPECT_EQ(logged(), std::vector<std::string>{"Failed to get interface count for framebuffer with ID " + fb(kStudio) + " "});
  expectHeldNothing();
}

TEST_F(IntelI2CTest, EdidReadsTheBaseBlockAndItsExtensions) {
  const auto& studioEdid = sim::bootedMachine().displays[1].edid;  // byte 126 announces one extension
  const auto& deskEdid = sim::bootedMachine().displays[2].edid;    // no extension
  ASSERT_EQ(studioEdid.size(), 256u);

  // A length of 0 with extensions asked for reads the base block and every extension the base
  // block announces, here 256 bytes in all.
  EXPECT_EQ(IntelI2C::readEDID(framebuffer(kStudio), 0, true), studioEdid);
  EXPECT_TRUE(loggedContains("Succeeded reading EDID data with extensions via I2C "));
  auto trace = sim::i2cTraceOf(kStudio);
  ASSERT_EQ(trace.size(), 4u);  // bus 0 (nothing there), then bus 1, for each block
  EXPECT_EQ(trace[1].sendAddress, 0xA0u);
  // Each block read sends its starting offset: 0x00 for the base block, 0x80 (128) for the
  // extension, matching the 128 bytes received per block.
  EXPECT_EQ(trace[1].sent, hex("00"));
  // As with 0x6E/0x6F, the reply address is the send address plus one.
  EXPECT_EQ(trace[1].replyAddress, 0xA1u);
  EXPECT_EQ(trace[1].received.size(), 128u);
  EXPECT_EQ(trace[3].sent, hex("80"));
  EXPECT_EQ(trace[3].received.size(), 128u);

  markLog();
  EXPECT_EQ(IntelI2C::readEDID(framebuffer(kDesk), 0, true), deskEdid);
  EXPECT_EQ(logged(), std::vector<std::string>{"Succeeded reading EDID data "});
  // A nonzero length without extensions returns just that many leading bytes.
  EXPECT_EQ(IntelI2C::readEDID(framebuffer(kDesk), 16, false), Bytes(deskEdid.begin(), deskEdid.begin() + 16));

  // The base block read fails; the extension read fails after a good base block.
  markLog();
  EXPECT_FALSE(IntelI2C::readEDID(framebuffer(kDead), 0, true));
  EXPECT_TRUE(loggedContains("Failed reading EDID for display via I2C "));
  EXPECT_FALSE(IntelI2C::readEDID(framebuffer(kDesk), 0, false)) << "no byte asked for, none read";
  // The monitor vanishes after its base block, so the base block reads and the extension read then
  // fails.
  sim::vanishMonitor(kStudio, 1);
  EXPECT_FALSE(IntelI2C::readEDID(framebuffer(kStudio), 0, true));
  EXPECT_TRUE(loggedContains("Failed reading EDID extensions for display via I2C "));
  expectHeldNothing();
}

TEST_F(IntelI2CTest, RegistryEdidComesFromTheInfoDictionary) {
  EXPECT_EQ(IntelI2C::registryEDID(framebuffer(kStudio)), sim::bootedMachine().displays[1].edid);
  // The mute monitor has no EDID stored in the registry, so nothing is returned and the lookup
  // logs why.
  EXPECT_FALSE(IntelI2C::registryEDID(framebuffer(kMute)));
  EXPECT_TRUE(loggedContains("No EDID found by getting IODisplayEDIDOriginal "));
  // A bus interface has no info dictionary.
  markLog();
  // Passing a bus interface instead of a framebuffer fails the same way and logs the same single
  // line.
  EXPECT_FALSE(IntelI2C::registryEDID(registryServices(kStudio).i2cInterfaces[0]));
  EXPECT_EQ(logged(), std::vector<std::string>{"No EDID found by getting IODisplayEDIDOriginal "});
  expectHeldNothing();
}

TEST_F(IntelI2CTest, DiscoveryMatchesTheFramebufferOfEachExternalDisplay) {
  auto studio = IntelI2C::intelService(kStudio);
  ASSERT_TRUE(studio);
  // The studio monitor's display ID is 2, as the log below also shows.
  EXPECT_EQ(studio->displayID, static_cast<std::uint32_t>(kStudio));
  EXPECT_EQ(studio->service, framebuffer(kStudio));
  EXPECT_EQ(studio->replyTransactionType, platform::kI2CDDCciReplyTransactionType);
  EXPECT_FALSE(studio->isDP2HDMIMCDP);
  EXPECT_FALSE(studio->isHDMISink);
  EXPECT_TRUE(loggedContains("Vendor ID:  15938 , Product ID:  41153 , Serial Number:  808464433 "));
  EXPECT_TRUE(loggedContains("Service port " + fb(kStudio) + " found for display with ID 2 "));
  // The returned record holds one registry reference to its framebuffer; releasing it next brings
  // the count back to zero for the later checks.
  expectHeld(1);  // the one the record keeps
  platform::ioObjectRelease(studio->service);

  auto tv = IntelI2C::intelService(kTV);
  ASSERT_TRUE(tv);
  // The TV's record is marked as an HDMI sink.
  EXPECT_TRUE(tv->isHDMISink);
  platform::ioObjectRelease(tv->service);

  // The desk monitor's service comes straight from the display number: no
  // matching, and no bus count asked for (a failing count does not matter).
  markLog();
  // Making the interface count fail proves the desk path never asks for it.
  sim::setI2CInterfaceCountFails(kDesk, true);
  auto desk = IntelI2C::intelService(kDesk);
  ASSERT_TRUE(desk);
  EXPECT_EQ(desk->service, framebuffer(kDesk));
  EXPECT_TRUE(loggedContains("Using CGSServiceForDisplayNumber to acquire service port for 3 "));
  EXPECT_FALSE(loggedContains("Vendor ID: "));
  platform::ioObjectRelease(desk->service);

  markLog();
  EXPECT_FALSE(IntelI2C::intelService(kBuiltIn));
  // The built-in display has no service, and the log shows its ID, 1, after two spaces.
  EXPECT_EQ(logged(), std::vector<std::string>{"Could not get service port for  1 "});
  expectHeldNothing();
}

TEST_F(IntelI2CTest, DiscoveryMatchesSerialNumbersAsRaw32BitValues) {
  auto m = machineFromFile("ddc_machine.json");
  // Stored as signed 32 bits, 3000000000 becomes 3000000000 − 4294967296 = −1294967296.
  m.displays[1].serial = 3000000000u;  // 2^31 or more: negative when read as signed
  boot(m);
  auto services = sim::registryServicesOf(kStudio);
  ASSERT_TRUE(services);
  struct Case {
    const char* name;
    platform::Value stored;
    bool matches;
  };
  const Case cases[] = {
      {"stored unsigned", platform::Value(std::int64_t{3000000000}), true},
      {"stored signed", platform::Value(std::int64_t{3000000000} - (std::int64_t{1} << 32)), true},
      {"another serial", platform::Value(std::int64_t{2999999999}), false},
      {"wider than 32 bits", platform::Value(std::int64_t{3000000000} + (std::int64_t{1} << 32)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sim::setRegistryProperty(services->display, "DisplaySerialNumber", c.stored));
    auto found = IntelI2C::matchServicePort(kStudio);
    EXPECT_EQ(found.has_value(), c.matches);
    if (found) {
      EXPECT_EQ(*found, framebuffer(kStudio));
      platform::ioObjectRelease(*found);
    }
  }
  expectHeldNothing();
}

TEST_F(IntelI2CTest, DiscoveryUsesTheLocationToTellIdenticalMonitorsApart) {
  // Plugging a second monitor with the same vendor, product and serial numbers leaves only the
  // location to tell the two apart.
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("studio27b")));
  auto twin = IntelI2C::intelService(kStudioTwin);
  ASSERT_TRUE(twin);
  EXPECT_EQ(twin->service, framebuffer(kStudioTwin));
  platform::ioObjectRelease(twin->service);

  // Without a location the first framebuffer with the same numbers is taken.
  auto display = registryServices(kStudioTwin).display;
  // Only the first studio monitor loses its location, and its framebuffer comes first in the walk.
  ASSERT_TRUE(sim::setRegistryProperty(registryServices(kStudio).display, "IODisplayLocation", std::nullopt));
  auto first = IntelI2C::matchServicePort(kStudioTwin);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, framebuffer(kStudio));
  platform::ioObjectRelease(*first);

  // A location whose unit cannot be read as a number passes the service over.
  ASSERT_TRUE(sim::setRegistryProperty(registryServices(kStudio).display, "IODisplayLocation",
                                       platform::Value("IOService:/x@99999999999/display0")));
  ASSERT_TRUE(sim::setRegistryProperty(display, "IODisplayLocation", platform::Value("IOService:/y@6/display0")));
  auto second = IntelI2C::matchServicePort(kStudioTwin);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, framebuffer(kStudioTwin));
  platform::ioObjectRelease(*second);
  expectHeldNothing();
}

// The unit a location names: the digits right after its last "@", leaving at
// least one character for the rest of the location.
TEST(ServicePortSearchLocation, TheUnitIsTheNumberAfterTheLastAt) {
  using Unit = orvane::ServicePortSearch::LocationUnit;
  struct Case {
    const char* location;
    Unit expected;
    std::uint32_t unit;
  };
  const std::vector<Case> cases = {
      {"IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI/IGPU@2/AppleIntelFramebuffer@1/display0", Unit::number, 1},
      {"IOService:/y@6/display0", Unit::number, 6},
      {"a@12x", Unit::number, 12},
      {"a@12", Unit::number, 1},  // the last digit is the rest
      {"a@4294967295/d", Unit::number, 4294967295u},
      {"IOService:/x@99999999999/display0", Unit::unreadable, 0},
      {"a@4294967296/d", Unit::unreadable, 0},
      {"IOService:/display0", Unit::none, 0},
      {"a@7", Unit::none, 0},
      {"a@", Unit::none, 0},
      {"a@/b", Unit::none, 0},
      {"a@x1/b", Unit::none, 0},
      {"a@1/b@c", Unit::none, 0},
      {"", Unit::none, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t unit = 0;
    EXPECT_EQ(orvane::ServicePortSearch::locationUnit(c.location, unit), c.expected) << c.location;
    if (c.expected == Unit::number) {
      EXPECT_EQ(unit, c.unit) << c.location;
    }
  }
}

TEST_F(IntelI2CTest, ASharedSearchFindsWhatFreshWalksFind) {
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("studio27b")));
  const std::vector<std::uint32_t> ids = {kBuiltIn, kStudio, kDesk, kTV, kMute, kDead, kStudioTwin};
  // With a null search each lookup walks the registry afresh; otherwise all lookups share one
  // search.
  auto discover = [&](orvane::ServicePortSearch* search) {
    std::vector<std::optional<orvane::IntelService>> records;
    for (auto id : ids) records.push_back(search ? IntelI2C::intelService(id, *search) : IntelI2C::intelService(id));
    return records;
  };
  auto release = [](const std::vector<std::optional<orvane::IntelService>>& records) {
    for (const auto& r : records)
      if (r) platform::ioObjectRelease(r->service);
  };
  markLog();
  const auto fresh = discover(nullptr);
  const auto freshLines = logged();
  markLog();
  std::vector<std::optional<orvane::IntelService>> shared;
  {
    // The search is scoped so that whatever it holds is given back when the block ends, before the
    // counts are checked.
    orvane::ServicePortSearch search;
    shared = discover(&search);
  }
  // Sharing the search changes neither the log lines nor, below, the records.
  EXPECT_EQ(logged(), freshLines);
  ASSERT_EQ(shared.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    ASSERT_EQ(shared[i].has_value(), fresh[i].has_value());
    if (!fresh[i]) continue;
    EXPECT_EQ(shared[i]->service, fresh[i]->service);
    EXPECT_EQ(shared[i]->replyTransactionType, fresh[i]->replyTransactionType);
    EXPECT_EQ(shared[i]->isHDMISink, fresh[i]->isHDMISink);
    EXPECT_EQ(shared[i]->isDP2HDMIMCDP, fresh[i]->isDP2HDMIMCDP);
  }
  release(fresh);
  release(shared);
  expectHeldNothing();

  // A framebuffer that goes while the search is kept is passed over, as a
  // fresh walk would not list it: without locations the twin's own is found.
  for (auto id : {kStudio, kStudioTwin})
    ASSERT_TRUE(sim::setRegistryProperty(registryServices(id).display, "IODisplayLocation", std::nullopt));
  const auto twin = framebuffer(kStudioTwin);
  {
    orvane::ServicePortSearch search;
    ASSERT_TRUE(search.begin());
    // Walking every framebuffer fills the search's list before the unplug, so the unplugged
    // framebuffer is still listed when matching runs.
    for (std::size_t i = 0; search.framebuffer(i); ++i) {
    }
    ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kStudio)));
    // With both locations gone, the match would take the first studio framebuffer if it were still
    // used; the twin's own framebuffer being found shows the gone one is passed over.
    auto found = IntelI2C::matchServicePort(kStudioTwin, search);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, twin);
    platform::ioObjectRelease(*found);
  }
  expectHeldNothing();
}

TEST_F(IntelI2CTest, DiscoveryGivesBackEveryReferenceWhenItFails) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> expectedLines;
  };
  // Sets the supported transaction-type mask on every bus interface of the six booted displays; a
  // mask of 0 leaves no supported reply type.
  auto setAllTypes = [](std::int64_t mask) {
    for (std::uint32_t id : {kBuiltIn, kStudio, kDesk, kTV, kMute, kDead}) {
      const auto services = sim::registryServicesOf(id).value();
      for (auto i : services.i2cInterfaces)
        sim::setRegistryProperty(i, "IOI2CTransactionTypes", platform::Value(static_cast<long long>(mask)));
    }
  };
  const std::vector<Case> cases = {
      {"matching fails",
       [] { sim::setRegistryMatchingFails(true); },
       {"No matching services found for display with ID 2 ", "Could not get service port for  2 "}},
      {"no bus on the matched framebuffer",
       [] { sim::setI2CInterfaceCountFails(kStudio, true); },
       {"No service port found for display with ID 2 ", "Could not get service port for  2 "}},
      {"no reply transaction type",
       [&] { setAllTypes(0); },
       {"Could not get service port, no supported reply transaction type found for display with ID 2 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh boot per case undoes the previous case's fault or property change.
    boot(machineFromFile("ddc_machine.json"));
    c.arrange();
    markLog();
    EXPECT_FALSE(IntelI2C::intelService(kStudio));
    auto lines = logged();
    std::vector<std::string> tail;
    // Lines that depend on how far matching got (differences, vendor numbers, ports found) are
    // dropped, so only the failure lines are compared.
    for (const auto& l : lines)
      if (l.find("differs from") == std::string::npos && l.rfind("Vendor ID:", 0) != 0 &&
          l.rfind("Service port ", 0) != 0)
        tail.push_back(l);
    EXPECT_EQ(tail, c.expectedLines);
    expectHeldNothing();
  }

  // Interfaces that offer only simple transactions give simple replies.
  boot(machineFromFile("ddc_machine.json"));
  // With only the simple-transaction bit set, discovery still succeeds and picks the simple type
  // for replies.
  setAllTypes(1 << platform::kI2CSimpleTransactionType);
  auto simple = IntelI2C::intelService(kStudio);
  ASSERT_TRUE(simple);
  EXPECT_EQ(simple->replyTransactionType, platform::kI2CSimpleTransactionType);
  platform::ioObjectRelease(simple->service);
  expectHeldNothing();
}

}  // namespace
