// Connecting a dummy: the other displays put back where they were with their
// modes (the first time and after a flip), the new display right of them, the
// connect cycle, temporary disconnection, failures, and the pass that follows.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/graphics.h"
#include "virtual/dummy_services.h"
#include "virtual_fixture.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::Dummy;
using orvane::PrefKey;

// laptop_and_monitor.json: panel 1 at (0, 0, 1512, 982) in mode 12, monitor 2
// at (1512, -200, 2560, 1440) in mode 23.
class Connection : public VirtualTest {
 protected:
  void SetUp() override {
    VirtualTest::SetUp();
    bootMachineFile("laptop_and_monitor.json");
    launchApp(2.0);
    dummy = addedDummy(orvane::addDummy(16, 9, 2, 42, Dummy::InitialConnection::disconnected, std::nullopt));
    markLog();
  }
  static std::vector<std::string> transactionsSince(std::size_t from) {
    std::vector<std::string> out;
    auto log = platform::sim::transactionLog();
    for (std::size_t i = from; i < log.size(); ++i) out.push_back(platform::sim::describeTransaction(log[i]));
    return out;
  }
  static std::size_t transactionCount() { return platform::sim::transactionLog().size(); }
  // The three transactions of a restore that places the new display at (4073, 0).
  static std::vector<std::string> restore(platform::DisplayID newDisplay) {
    return {"origin 2 (1512, -200); origin 1 (0, 0); origin " + std::to_string(newDisplay) +
                " (4073, 0); complete permanently",
            "mode 2 #23; complete permanently", "mode 1 #12; complete permanently"};
  }
  platform::DisplayID displayID() const { return dummy->virtualDisplay ? dummy->virtualDisplay->displayID() : 0; }

  std::shared_ptr<Dummy> dummy;
};

TEST_F(Connection, TheFirstConnectionPutsTheOthersBackAndTheNewDisplayRightOfThem) {
  const auto before = transactionCount();
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  const auto id = displayID();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(transactionsSince(before), restore(id));
  // Asked for one point right of the monitor, it is put against it by the window server.
  EXPECT_EQ(systemDisplay(id).bounds.origin.x, 4072);
  EXPECT_EQ(systemDisplay(id).bounds.origin.y, 0);
  EXPECT_EQ(stored(PrefKey::isConnected, 42), platform::Value(true));
  EXPECT_EQ(stored(PrefKey::wasEverConnected, 42), platform::Value(true));
  EXPECT_EQ(stored(PrefKey::wasLastConnectAspectFlipped, 42), platform::Value(false));
  const auto uuid = systemVirtualDisplay(id)->uuid;
  ASSERT_TRUE(uuid);
  EXPECT_EQ(stored(PrefKey::virtualDisplayUUID, 42), platform::Value(*uuid));
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "Connecting dummy Dummy 16:9 ",
                          "Creating virtual display: Dummy 16:9 ",
                          "Creating display, preparing modes ",
                          "Preparing settings for display ",
                          "Settings are successfully applied. Dummy Display ID is " + std::to_string(id) + " ",
                          "Dummy is connected for the first time, restoring previous display coordinates. ",
                          "Also restoring previous display resolutions. ",
                          "Connected with display ID " + std::to_string(id) + " and UUID " + *uuid + " ",
                          "Virtual display successfully connected ",
                      }));
}

TEST_F(Connection, TheSameOrientationAgainChangesNoPlaceAndAFlipRestoresAgain) {
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  advance(2.0);  // the pass lists the new display
  const auto first = displayID();
  ASSERT_TRUE(orvane::displayWithID(first));
  orvane::prefs().remove(orvane::dummyPrefsKey(PrefKey::virtualDisplayUUID, 42));

  auto before = transactionCount();
  markLog();
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  EXPECT_EQ(transactionsSince(before), std::vector<std::string>{});
  EXPECT_NE(displayID(), first) << "a connect cycle makes the display again";
  EXPECT_TRUE(loggedInOrder({"Connecting dummy Dummy 16:9 ",
                             "Attempted to connect the already connected display Dummy 16:9. Interpreting as connect "
                             "cycle ",
                             "Disconnected virtual display: Dummy 16:9 ", "Virtual display successfully connected "}));
  EXPECT_TRUE(stored(PrefKey::virtualDisplayUUID, 42)) << "written again";
  advance(2.0);

  // Portrait: the previous display (listed by the pass, now gone) takes no
  // part; the others are put back as the first time.
  store(PrefKey::isAspectFlipped, 42, true);
  before = transactionCount();
  markLog();
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  EXPECT_EQ(transactionsSince(before), restore(displayID()));
  EXPECT_TRUE(loggedContains("Dummy is connected for the first time, restoring previous display coordinates."));
  EXPECT_EQ(stored(PrefKey::wasLastConnectAspectFlipped, 42), platform::Value(true));
  auto record = systemVirtualDisplay(displayID());
  ASSERT_TRUE(record);
  EXPECT_EQ(firstRecorded(record->modes, "the virtual display's modes"), (platform::VirtualDisplayMode{720, 1280, 60.0}));
}

TEST_F(Connection, WithAutoConfigurationOffNothingIsPutBackButTheConnectionIsRemembered) {
  storeApp(PrefKey::disableAutoConfig, true);
  const auto before = transactionCount();
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  EXPECT_EQ(transactionsSince(before), std::vector<std::string>{});
  EXPECT_EQ(stored(PrefKey::wasEverConnected, 42), platform::Value(true));
  EXPECT_FALSE(loggedContains("restoring previous display coordinates"));
}

TEST_F(Connection, OnlyATemporarilyDisconnectedDummyReconnectsWhenThatIsAsked) {
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  const auto id = displayID();
  markLog();
  EXPECT_FALSE(dummy->connect(Dummy::ConnectIf::temporarilyDisconnected));
  EXPECT_TRUE(logged().empty());
  EXPECT_EQ(displayID(), id);

  // As the lock handler leaves it: no display, still meant to be connected.
  dummy->virtualDisplay.reset();
  dummy->isTemporarilyDisconnected = true;
  const auto before = transactionCount();
  markLog();
  EXPECT_TRUE(dummy->connect(Dummy::ConnectIf::temporarilyDisconnected));
  EXPECT_TRUE(dummy->virtualDisplay);
  EXPECT_FALSE(dummy->isTemporarilyDisconnected);
  EXPECT_TRUE(loggedContains("Was temporarily disconnected"));
  EXPECT_FALSE(loggedContains("Interpreting as connect cycle"));
  EXPECT_EQ(transactionsSince(before), std::vector<std::string>{});
}

TEST_F(Connection, AFailedCreationLeavesTheDummyDisconnectedOrStillMeantToBeConnected) {
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  platform::sim::setVirtualDisplayFaults({.refuseCreate = true});
  markLog();
  EXPECT_FALSE(dummy->connect(Dummy::ConnectIf::always));
  EXPECT_FALSE(dummy->virtualDisplay);
  EXPECT_EQ(stored(PrefKey::isConnected, 42), platform::Value(false)) << "the connect cycle disconnected it";
  EXPECT_TRUE(loggedInOrder({"Disconnected virtual display: Dummy 16:9 ", "Failed to connect virtual display "}));
  EXPECT_EQ(platform::sim::liveVirtualDisplayCount(), 0);

  // Temporarily disconnected: the flag goes, "isConnected" stays true.
  store(PrefKey::isConnected, 42, true);
  dummy->isTemporarilyDisconnected = true;
  EXPECT_FALSE(dummy->connect(Dummy::ConnectIf::temporarilyDisconnected));
  EXPECT_FALSE(dummy->isTemporarilyDisconnected);
  EXPECT_EQ(stored(PrefKey::isConnected, 42), platform::Value(true));
}

TEST_F(Connection, WhatTheSystemMovesAtPlacementIsPutBackTheFirstTimeOnly) {
  using Change = platform::sim::ConfigurationChange;
  // Placing the new display, the system moves the panel and switches the monitor's mode.
  ASSERT_TRUE(platform::sim::setVirtualDisplayPlacementChanges({
      {.kind = Change::Kind::origin, .display = 1, .x = -1512, .y = 0},
      {.kind = Change::Kind::mode, .display = 2, .modeNumber = 21},
  }));
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  auto state = [](platform::DisplayID id) { return systemDisplay(id); };
  EXPECT_EQ(state(1).bounds, platform::makeRect(0, 0, 1512, 982));
  EXPECT_EQ(state(1).modeNumber, 12u);
  EXPECT_EQ(state(2).bounds, platform::makeRect(1512, -200, 2560, 1440));
  EXPECT_EQ(state(2).modeNumber, 23u);
  // The new display was asked for at (4073, 0) while the monitor still had the
  // system's larger mode, so the window server put it above the monitor; once
  // the monitor's own mode was back, it stayed above it, slid along the
  // monitor's shorter top edge to share as much of it as it shared before.
  EXPECT_EQ(state(displayID()).bounds, platform::makeRect(2793, -920, 1280, 720));

  // Connected once in this orientation: the system's arrangement stays.
  advance(2.0);
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  EXPECT_EQ(state(2).modeNumber, 21u);
}

TEST_F(Connection, WithoutAUUIDFromTheSystemUnknownIsStored) {
  platform::sim::setVirtualDisplayFaults({.noUUID = true});
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  EXPECT_EQ(stored(PrefKey::virtualDisplayUUID, 42), platform::Value("UNKNOWN"));
  EXPECT_TRUE(loggedContains("Connected with display ID " + std::to_string(displayID()) + " and UUID UNKNOWN"));
}

TEST_F(Connection, AFlipNeverSetsTheNewDisplayToTheModeOfTheOneItReplaces) {
  // A square dummy keeps its product number when flipped, so the system gives
  // its new display the ID of the old one.
  platform::sim::reuseVirtualDisplayIDs(true);
  auto square = addedDummy(orvane::addDummy(20, 20, 2, 43, Dummy::InitialConnection::disconnected, std::nullopt));
  ASSERT_TRUE(square->connect(Dummy::ConnectIf::always));
  advance(2.0);  // the pass lists the square's display, in its first mode
  const auto id = square->virtualDisplay->displayID();
  ASSERT_TRUE(orvane::displayWithID(id));
  store(PrefKey::isAspectFlipped, 43, true);
  const auto before = transactionCount();
  ASSERT_TRUE(square->connect(Dummy::ConnectIf::always));
  ASSERT_EQ(square->virtualDisplay->displayID(), id) << "the system reused the ID";
  EXPECT_EQ(transactionsSince(before), restore(id));
}

TEST_F(Connection, ThePassListsTheNewDisplayAndDropsItAfterTheDisconnect) {
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  const auto id = displayID();
  advance(2.0);
  auto display = orvane::displayWithID(id);
  ASSERT_TRUE(display);
  EXPECT_EQ(display->vendorNumber, std::optional<std::uint32_t>(0xF0F0));
  EXPECT_TRUE(display->isDummy);

  dummy->isTemporarilyDisconnected = true;
  dummy->disconnect();
  EXPECT_TRUE(dummy->isTemporarilyDisconnected) << "left for the next connect";
  EXPECT_EQ(stored(PrefKey::isConnected, 42), platform::Value(false));
  advance(2.0);
  EXPECT_FALSE(orvane::displayWithID(id));
  EXPECT_EQ(platform::sim::liveVirtualDisplayCount(), 0);
}

}  // namespace
}  // namespace orvane_test
