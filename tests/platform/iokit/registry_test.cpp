// The I/O registry: matching, properties, the display-info dictionary, object
// references, the private display-number call, hot plug and failing calls.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/graphics/displays.h"
#include "platform/graphics/virtual_display.h"
#include "platform/iokit/service_for_display.h"
#include "platform/machine/facility_boot.h"
#include "platform/sim/graphics.h"
#include "platform/sim/system.h"
#include "support/hardware_fixture.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace platform;
using namespace orvane_test;

namespace {

class Registry : public RegistryMachine {
 protected:
  // Every service a matching call finds, each released again.
  std::vector<std::string> matchingNames(const ServiceMatching& m) {
    std::vector<std::string> names;
    IOIterator it = kIONullObject;
    EXPECT_EQ(ioServiceGetMatchingServices(m, it), IOReturn::success);
    while (IOObject s = ioIteratorNext(it)) {
      names.push_back(ioObjectClassName(s));
      ioObjectRelease(s);
    }
    ioObjectRelease(it);
    return names;
  }
};

TEST_F(Registry, FramebuffersMatchInOrderWithTheirDisplaysInfo) {
  IOIterator it = kIONullObject;
  ASSERT_EQ(ioServiceGetMatchingServices(serviceMatching("IOFramebuffer"), it), IOReturn::success);
  std::vector<std::int64_t> vendors;
  std::optional<Dictionary> studio;
  while (IOService fb = ioIteratorNext(it)) {
    auto info = ioDisplayCreateInfoDictionary(fb, kDisplayOnlyPreferredName);
    ASSERT_TRUE(info.has_value());
    vendors.push_back(info->at("DisplayVendorID").numberAsInteger().value_or(0));
    if (fb == framebuffer(kStudio)) studio = info;
    ioObjectRelease(fb);
  }
  ioObjectRelease(it);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);
  // Every display of the machine but none for AirPlay, in the description's order.
  EXPECT_EQ(vendors, (std::vector<std::int64_t>{0x610, 0x3E42, 0x3E42, 0x2D4C, 0x36B4, 0x3333}));

  ASSERT_TRUE(studio.has_value());
  EXPECT_EQ(studio->at("DisplayProductID").numberAsInteger(), 0xA0C1);
  EXPECT_EQ(studio->at("DisplaySerialNumber").numberAsInteger(), 0x30303031);
  EXPECT_EQ(studio->at("DisplayProductName"), Value(Dictionary{{"en_US", Value("Orbis Studio 27")}}));
  EXPECT_EQ(*studio->at("IODisplayEDIDOriginal").asData(), sim::bootedMachine().displays[1].edid);
  EXPECT_EQ(*studio->at("IODisplayLocation").asString(),
            "IOService:/AppleACPIPlatformExpert/PCI0@0/IGPU@2/AppleIntelFramebuffer@1/display0/AppleDisplay-3e42-a0c1");
  EXPECT_EQ(studio->at("IODisplayIsHDMISink").numberAsInteger(), 0);

  // Without the option every language is there; the television is an HDMI sink; no serial, no key.
  auto all = ioDisplayCreateInfoDictionary(framebuffer(kStudio), 0);
  EXPECT_EQ(all->at("DisplayProductName").asDictionary()->size(), 2u);
  auto tv = ioDisplayCreateInfoDictionary(framebuffer(kTV), kDisplayOnlyPreferredName);
  EXPECT_EQ(tv->at("IODisplayIsHDMISink").numberAsInteger(), 1);
  EXPECT_EQ(tv->count("DisplaySerialNumber"), 0u);
}

TEST_F(Registry, DisplayConnectionsInterfacesAndParents) {
  // The display connections carry the same dictionary (the name lookup walks them).
  IOService connect = ioServiceGetMatchingService(serviceMatching("IODisplayConnect"));
  ASSERT_NE(connect, kIONullObject);
  EXPECT_EQ(ioDisplayCreateInfoDictionary(connect, kDisplayOnlyPreferredName)->at("DisplayProductName"),
            Value(Dictionary{{"en_US", Value("Color LCD")}}));
  IOObject parent = kIONullObject;
  ASSERT_EQ(ioRegistryEntryGetParent(connect, parent), IOReturn::success);
  EXPECT_TRUE(ioObjectConformsTo(parent, "IOFramebuffer"));
  EXPECT_EQ(parent, framebuffer(kBuiltIn));
  ioObjectRelease(parent);
  ioObjectRelease(connect);
  // Nothing but framebuffers and displays has an info dictionary.
  IOService interface = ioServiceGetMatchingService(serviceNameMatching("IOFramebufferI2CInterface"));
  EXPECT_FALSE(ioDisplayCreateInfoDictionary(interface, 0).has_value());
  EXPECT_EQ(ioRegistryEntryProperty(interface, "IOI2CTransactionTypes"), Value(6));
  ioObjectRelease(interface);

  // One interface per bus: the 27-inch monitor has two.
  auto names = matchingNames(serviceNameMatching("IOFramebufferI2CInterface"));
  EXPECT_EQ(names.size(), 7u);
  std::uint32_t count = 0;
  EXPECT_EQ(ioFramebufferGetI2CInterfaceCount(framebuffer(kStudio), count), IOReturn::success);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ioFramebufferGetI2CInterfaceCount(connect, count), IOReturn::badArgument);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);
}

TEST_F(Registry, ReferencesThatAreKeptOrReleasedTwiceAreCaught) {
  IOIterator it = kIONullObject;
  ioServiceGetMatchingServices(serviceMatching("IOFramebuffer"), it);
  IOService first = ioIteratorNext(it);
  IOService second = ioIteratorNext(it);
  ioObjectRelease(it);
  ioObjectRelease(first);
  // The second service was never released: the simulation says which.
  EXPECT_EQ(sim::registryHeldReferences(), 1u);
  ASSERT_EQ(sim::registryHeldObjects().size(), 1u);
  EXPECT_NE(sim::registryHeldObjects()[0].find("AppleIntelFramebuffer@1: 1 reference"), std::string::npos)
      << sim::registryHeldObjects()[0];
  ioObjectRelease(second);
  EXPECT_EQ(sim::registryOverReleases(), 0u);

  // A second release of either kind of object is caught, not absorbed.
  EXPECT_EQ(ioObjectRelease(first), IOReturn::badArgument);
  EXPECT_EQ(ioObjectRelease(it), IOReturn::badArgument);
  EXPECT_EQ(sim::registryOverReleases(), 2u);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);

  // Connections: closing twice is caught too.
  IOService interface = kIONullObject;
  ioFramebufferCopyI2CInterfaceForBus(framebuffer(kStudio), 1, interface);
  I2CConnection c = 0;
  ASSERT_EQ(ioI2CInterfaceOpen(interface, 0, c), IOReturn::success);
  EXPECT_EQ(sim::openI2CConnections(), 1u);
  EXPECT_EQ(ioI2CInterfaceClose(c, 0), IOReturn::success);
  EXPECT_EQ(ioI2CInterfaceClose(c, 0), IOReturn::notOpen);
  EXPECT_EQ(sim::i2cBadCloses(), 1u);
  ioObjectRelease(interface);
  EXPECT_EQ(sim::openI2CConnections(), 0u);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);

  // A fresh machine forgets it all.
  startMachine();
  EXPECT_EQ(sim::registryOverReleases(), 0u);
}

TEST_F(Registry, ServiceForDisplayNumberAnswersOnlyWhereSwitchedOn) {
  IOService desk = serviceForDisplayNumber(kDesk);
  EXPECT_EQ(desk, framebuffer(kDesk));
  EXPECT_EQ(sim::registryHeldReferences(), 1u) << "the answer carries a reference for the caller";
  ioObjectRelease(desk);
  EXPECT_EQ(serviceForDisplayNumber(kStudio), kIONullObject);
  sim::setServiceForDisplayNumber(kStudio, true);
  IOService studio = serviceForDisplayNumber(kStudio);
  EXPECT_EQ(studio, framebuffer(kStudio));
  ioObjectRelease(studio);
  sim::setServiceForDisplayNumber(kDesk, false);
  EXPECT_EQ(serviceForDisplayNumber(kDesk), kIONullObject);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);
}

TEST_F(Registry, PlatformExpertModelAndLid) {
  IOObject expert = ioRegistryEntryFromPath("IOService:/");
  ASSERT_TRUE(ioObjectConformsTo(expert, "IOPlatformExpertDevice"));
  EXPECT_EQ(ioRegistryEntryProperty(expert, "model"), Value(Data{'M', 'a', 'c', 'B', 'o', 'o', 'k', 'P', 'r', 'o',
                                                                 '1', '6', ',', '1', 0}));
  sim::setMachineModel(std::nullopt);
  EXPECT_FALSE(ioRegistryEntryProperty(expert, "model").has_value());
  ioObjectRelease(expert);

  IOObject root = ioRegistryEntryFromPath("IOPower:/IOPowerConnection/IOPMrootDomain");
  EXPECT_EQ(ioRegistryEntryProperty(root, "AppleClamshellState"), Value(true));
  sim::setClamshellState(false);
  EXPECT_EQ(ioRegistryEntryProperty(root, "AppleClamshellState"), Value(false));
  ioObjectRelease(root);

  // A machine without a built-in panel has no lid.
  auto desktop = machineFromFile("ddc_machine.json");
  desktop.displays.erase(desktop.displays.begin());
  boot(desktop);
  root = ioRegistryEntryFromPath("IOPower:/IOPowerConnection/IOPMrootDomain");
  EXPECT_FALSE(ioRegistryEntryProperty(root, "AppleClamshellState").has_value());
  ioObjectRelease(root);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);
}

TEST_F(Registry, HotPlugAddsAndTerminatesServices) {
  ASSERT_TRUE(orvane_test::succeeded(sim::plugRegistry(sim::bootedMachine().spares[0])));
  EXPECT_FALSE(sim::plugRegistry(sim::bootedMachine().spares[0])) << "the same display twice";
  // The twin has its own framebuffer (told apart by its unit in the location) and its own monitor.
  auto twin = ioDisplayCreateInfoDictionary(framebuffer(kStudioTwin), kDisplayOnlyPreferredName);
  EXPECT_NE(twin->at("IODisplayLocation").asString()->find("AppleIntelFramebuffer@6/"), std::string::npos);
  transact(kStudioTwin, 1, writeRequest(setVcp(0x10, 11)));
  EXPECT_EQ(sim::monitorValue(kStudioTwin, 0x10), 11);
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 50);

  // A service held across an unplug stays valid as a handle, but is gone for every call.
  EXPECT_EQ(ioObjectRetain(framebuffer(kStudio)), IOReturn::badArgument) << "no reference is held on it yet";
  IOService held = serviceForDisplayNumber(kDesk);
  sim::unplugRegistry(kDesk);
  std::uint32_t count = 0;
  EXPECT_EQ(ioFramebufferGetI2CInterfaceCount(held, count), IOReturn::noDevice);
  EXPECT_FALSE(ioDisplayCreateInfoDictionary(held, 0).has_value());
  EXPECT_FALSE(sim::registryServicesOf(kDesk).has_value());
  EXPECT_EQ(matchingNames(serviceMatching("IOFramebuffer")).size(), 6u);
  EXPECT_EQ(ioObjectRelease(held), IOReturn::success);

  // The window server renumbers a display: its services and monitor follow.
  sim::registryDisplayIDChanged(kStudio, 42);
  EXPECT_FALSE(sim::hasMonitor(kStudio));
  EXPECT_EQ(sim::monitorValue(42, 0x10), 50);
  EXPECT_EQ(transact(42, 1, writeRequest(setVcp(0x10, 12))).result, IOReturn::success);
  EXPECT_EQ(orvane_test::lastRecorded(sim::i2cTrace(), "the I2C trace").displayID, 42u);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);
}

// A display that left takes its services with it once nobody holds them: a
// reference or an open connection keeps each one valid (as gone for every
// call) until its holder lets go, and nothing of it is left after.
TEST_F(Registry, AnUnpluggedDisplaysServicesGoOnceNobodyHoldsThem) {
  auto objects = [this] {
    std::size_t n = 0;
    for (const char* name : {"IOFramebuffer", "IODisplayConnect", "IODisplay", "IOFramebufferI2CInterface"})
      n += matchingNames(name == std::string("IOFramebufferI2CInterface") ? serviceNameMatching(name)
                                                                          : serviceMatching(name))
               .size();
    return n;
  };
  const std::size_t attached = objects();
  const auto desk = *sim::registryServicesOf(kDesk);
  const auto studio = *sim::registryServicesOf(kStudio);

  // Held: the display's framebuffer by a reference, a bus of the 27" monitor by an open connection.
  IOService held = serviceForDisplayNumber(kDesk);
  IOService interface = kIONullObject;
  ASSERT_EQ(ioFramebufferCopyI2CInterfaceForBus(studio.framebuffer, 1, interface), IOReturn::success);
  I2CConnection connection = 0;
  ASSERT_EQ(ioI2CInterfaceOpen(interface, 0, connection), IOReturn::success);
  ASSERT_EQ(ioObjectRelease(interface), IOReturn::success);
  const std::string studioName = ioObjectClassName(studio.framebuffer);
  sim::unplugRegistry(kDesk);
  sim::unplugRegistry(kStudio);
  EXPECT_EQ(objects(), attached - 4 - 5) << "each display's framebuffer, connection, display and buses";
  EXPECT_EQ(ioObjectClassName(held), "AppleIntelFramebuffer") << "still a valid object while held";
  EXPECT_EQ(ioObjectClassName(desk.display), "AppleDisplay") << "so are the other services of its display";
  I2CRequest request = writeRequest(setVcp(0x10, 9));
  EXPECT_EQ(ioI2CSendRequest(connection, 0, request), IOReturn::noDevice);

  EXPECT_EQ(ioObjectRelease(held), IOReturn::success);
  EXPECT_EQ(ioObjectClassName(held), "") << "gone with its last holder";
  EXPECT_EQ(ioObjectClassName(desk.display), "");
  EXPECT_EQ(ioObjectClassName(studio.framebuffer), studioName) << "a bus still open holds its display's services";
  EXPECT_EQ(ioI2CInterfaceClose(connection, 0), IOReturn::success);
  EXPECT_EQ(ioObjectClassName(studio.framebuffer), "");
  EXPECT_EQ(ioObjectRetain(interface), IOReturn::badArgument);
  EXPECT_EQ(sim::registryHeldObjects(), std::vector<std::string>{});
  EXPECT_EQ(sim::registryOverReleases(), 0u);

  // Plugged in again, each display has services of its own, found as before.
  for (std::uint32_t id : {kDesk, kStudio})
    ASSERT_TRUE(orvane_test::succeeded(sim::plugRegistry(sim::bootedMachine().displays[id - 1])));
  EXPECT_EQ(objects(), attached);
  EXPECT_TRUE(transact(kStudio, 1, writeRequest(setVcp(0x10, 12))).ok());
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 12);
}

// The single lookup by name or class answers the first service still
// attached, as the iterators do: a display unplugged leaves it at once,
// even while a caller holds one of its services, and with every display
// that has a bus gone, it answers none.
TEST_F(Registry, ASingleLookupAnswersNoServiceOfADisplayThatLeft) {
  const auto interfaceByName = serviceNameMatching("IOFramebufferI2CInterface");
  const auto interfaceByClass = serviceMatching("IOI2CInterface");
  auto firstInterface = [](const ServiceMatching& m) {
    IOService s = ioServiceGetMatchingService(m);
    if (s != kIONullObject) ioObjectRelease(s);
    return s;
  };
  std::vector<std::pair<std::uint32_t, IOService>> withBus;  // each display with a bus, and its first bus
  for (std::uint32_t id : sim::graphicsDisplayIDs())
    if (auto services = sim::registryServicesOf(id); services && !services->i2cInterfaces.empty())
      withBus.emplace_back(id, services->i2cInterfaces.front());
  ASSERT_EQ(withBus.size(), 6u) << "each display of the machine has a bus";

  // The first bus, held across the unplugs as a caller that forgot it would.
  IOService held = ioServiceGetMatchingService(interfaceByName);
  ASSERT_EQ(held, withBus.front().second);
  for (std::size_t i = 0; i < withBus.size(); ++i) {
    SCOPED_TRACE("display " + std::to_string(withBus[i].first) + " unplugged");
    ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(withBus[i].first)));
    const IOService next = i + 1 < withBus.size() ? withBus[i + 1].second : kIONullObject;
    EXPECT_EQ(firstInterface(interfaceByName), next);
    EXPECT_EQ(firstInterface(interfaceByClass), next);
  }
  EXPECT_EQ(ioServiceGetMatchingService(serviceMatching("IOFramebuffer")), kIONullObject);
  EXPECT_EQ(ioServiceGetMatchingService(serviceMatching("IODisplayConnect")), kIONullObject);
  EXPECT_EQ(ioObjectClassName(held), "IOFramebufferI2CInterface") << "still a valid object while held";
  EXPECT_EQ(ioObjectRelease(held), IOReturn::success);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);
}

// On the default machine, which names no unit numbers: each display has its
// own, in its framebuffer's location, so the spare twin of the 27" monitor is
// reached on its own bus; a virtual display gets one no described display has.
TEST_F(Registry, EachAttachedDisplayHasItsOwnUnitNumberInItsFramebuffersLocation) {
  std::string error;
  auto machine = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  ASSERT_TRUE(orvane_test::succeeded(machine));
  boot(*machine);
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
  VirtualDisplayDescriptor descriptor;
  descriptor.name = "Virtual";
  descriptor.maxPixelsWide = 1920;
  descriptor.maxPixelsHigh = 1080;
  VirtualDisplaySettings settings;
  settings.modes.push_back({1920, 1080, 60.0});
  auto virtualDisplay = VirtualDisplay::create(descriptor);
  ASSERT_TRUE(virtualDisplay && virtualDisplay->applySettings(settings));

  std::map<std::uint32_t, std::uint32_t> units;  // display -> unit
  for (std::uint32_t id : {1u, 2u, 3u, 4u, 5u}) {
    units[id] = displayUnitNumber(id);
    const auto info = ioDisplayCreateInfoDictionary(framebuffer(id), 0);
    std::smatch digits;
    const std::string location = *info->at("IODisplayLocation").asString();
    ASSERT_TRUE(std::regex_search(location, digits, std::regex("@([0-9]+)[^@]+$"))) << location;
    EXPECT_EQ(digits[1].str(), std::to_string(units[id])) << location;
  }
  EXPECT_EQ(units, (std::map<std::uint32_t, std::uint32_t>{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}}));
  EXPECT_EQ(displayUnitNumber(virtualDisplay->displayID()), 6u) << "above the spares' 4 and 5";
  EXPECT_TRUE(transact(5, 0, writeRequest(setVcp(0x12, 30))).ok());
  EXPECT_EQ(sim::monitorValue(5, 0x12), 30);
  EXPECT_EQ(sim::monitorValue(2, 0x12), 50);

  // A display plugged in under a unit number in use is refused, and so is one
  // the window server cannot show; neither leaves services behind.
  machine::DisplayDescription stranger = machine->displays[2];
  stranger.name = "stranger";
  stranger.displayID = 9;
  stranger.unit = 1;
  const auto unitInUse = sim::plugDisplayAgain(stranger);
  EXPECT_FALSE(unitInUse);
  EXPECT_EQ(orvane_test::reasonOf(unitInUse), "spare stranger: unit number 1 is already used by display 2");
  stranger.unit.reset();
  const auto modes = std::exchange(stranger.modes, {});
  const auto noModes = sim::plugDisplayAgain(stranger);
  EXPECT_FALSE(noModes);
  EXPECT_FALSE(sim::registryServicesOf(9).has_value()) << orvane_test::reasonOf(noModes);
  stranger.modes = modes;
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(stranger)));
  EXPECT_EQ(displayUnitNumber(9), 7u);
}

TEST_F(Registry, EveryI2CCallCanFail) {
  std::uint32_t count = 0;
  IOService interface = kIONullObject;
  sim::setI2CInterfaceCountFails(kStudio, true);
  EXPECT_EQ(ioFramebufferGetI2CInterfaceCount(framebuffer(kStudio), count), IOReturn::error);
  EXPECT_EQ(ioFramebufferCopyI2CInterfaceForBus(framebuffer(kStudio), 2, interface), IOReturn::badArgument);

  sim::setI2CBusFaults(kStudio, 0, {.copyFails = true});
  sim::setI2CBusFaults(kStudio, 1, {.openFails = true});
  EXPECT_EQ(transact(kStudio, 0, writeRequest(setVcp(0x10, 1))).call, IOReturn::error);
  EXPECT_EQ(transact(kStudio, 1, writeRequest(setVcp(0x10, 1))).call, IOReturn::error);
  sim::setI2CBusFaults(kStudio, 1, {.sendFails = true});
  auto send = transact(kStudio, 1, writeRequest(setVcp(0x10, 1)));
  EXPECT_EQ(send.call, IOReturn::error);
  EXPECT_EQ(sim::monitorValue(kStudio, 0x10), 50);
  EXPECT_EQ(orvane_test::lastRecorded(sim::i2cTrace(), "the I2C trace").callResult, IOReturn::error);

  // A short buffer is refused rather than overrun.
  sim::setI2CBusFaults(kStudio, 1, {});
  I2CRequest shortReply = readRequest(getVcp(0x10));
  shortReply.replyBuffer.resize(4);
  EXPECT_EQ(transact(kStudio, 1, shortReply).call, IOReturn::badArgument);

  sim::setRegistryMatchingFails(true);
  IOIterator it = kIONullObject;
  EXPECT_EQ(ioServiceGetMatchingServices(serviceMatching("IOFramebuffer"), it), IOReturn::error);
  EXPECT_EQ(it, kIONullObject);
  EXPECT_EQ(sim::registryHeldReferences(), 0u);
  EXPECT_EQ(sim::openI2CConnections(), 0u);
}

TEST_F(Registry, MalformedSectionsFailTheBootNamingTheField) {
  const struct {
    const char* ddc;
    const char* registry;
    const char* message;
  } cases[] = {
      {R"({"bus": 0})", nullptr, "machines/ddc_machine.json: displays[1].ddc.vcp: missing"},
      {R"({"vcp": {"0x10": {"current": 120, "max": 100}}})", nullptr, "displays[1].ddc.vcp.0x10.current: is above max"},
      {R"({"vcp": {"16": {}}})", nullptr, "displays[1].ddc.vcp.16: expected a VCP code"},
      {R"({"vcp": {}, "bus": 2, "busCount": 2})", nullptr, "displays[1].ddc.bus: must be below busCount"},
      {R"({"vcp": {}, "faults": {"noAnswer": "yes"}})", nullptr, "displays[1].ddc.faults.noAnswer: expected true or false"},
      {R"({"vcp": {}, "faults": {"unsupported": ["0x1G"]}})", nullptr, "displays[1].ddc.faults.unsupported[0]"},
      {R"({"vcp": {}, "colour": 1})", nullptr, "displays[1].ddc.colour: unknown key"},
      {R"({"vcp": {}, "revertAfterMs": -5})", nullptr, "displays[1].ddc.revertAfterMs"},
      {R"({"vcp": {}, "notReady": "zeros"})", nullptr, "displays[1].ddc.notReady: expected \"nak\" or \"nullMessage\""},
      {nullptr, R"({"location": 7})", "displays[1].registry.location: expected text"},
      {nullptr, R"({"transactionTypes": [1, 99]})", "displays[1].registry.transactionTypes[1]"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto m = machineFromFile("ddc_machine.json");
    m.displays[1].ddc = c.ddc ? std::optional(nlohmann::json::parse(c.ddc)) : std::nullopt;
    m.displays[1].registry = c.registry ? std::optional(nlohmann::json::parse(c.registry)) : std::nullopt;
    const auto refused = sim::bootMachine(m);
    EXPECT_FALSE(refused);
    const auto error = orvane_test::reasonOf(refused);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(matchingNames(serviceMatching("IOFramebuffer")).size(), 0u) << "nothing half-built";
  }
}

}  // namespace
