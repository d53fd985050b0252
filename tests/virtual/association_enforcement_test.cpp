// The association rules in the reconfiguration pass, on a laptop with two
// monitors of 1920 by 1080 points: a dummy follows its associated display's
// orientation (a square display counts as landscape), is connected while an
// associated display is present, is mirrored and streamed onto it, and the
// passes come to rest.
#include <gtest/gtest.h>

#include "dummy_action_fixture.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/machine.h"
#include "platform/core/notification_names.h"
#include "platform/sim/services.h"
#include "support/lookups.h"
#include "support/results.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

constexpr platform::DisplayID kMonitor = 2;
constexpr platform::DisplayID kSecond = 3;
// A display the app has never seen, whose prefsId sorts before the monitors'.
const std::string kAbsentPrefsId = "@1:Quillet.Display:00000000-0000-0000-0000-000000000001-";

class AssociationRules : public DummyActionTest {
 protected:
  std::string machineFile() const override { return "associations.json"; }

  static void associate(orvane::Dummy& dummy, platform::DisplayID id) {
    dummy.associateDisplay(*knownDisplay(id));
  }
  static void set(orvane::Dummy& dummy, PrefKey key, bool on = true) {
    orvane::prefs().set(dummy.prefsKey(key), on);
  }
  // Lets the passes the last change brought run.
  void settle() { advance(8.0); }
  static std::size_t transactionCount() { return platform::sim::transactionLog().size(); }
  static std::optional<platform::DisplayID> mirrorOf(platform::DisplayID id) {
    return systemDisplay(id).mirrorOf;
  }
  static void unplug(platform::DisplayID id) {
    ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(id)));
  }
  static void plugAgain(platform::DisplayID id) {
    for (const auto& display : platform::sim::bootedMachine().displays)
      if (display.displayID == id) {
        ASSERT_TRUE(orvane_test::succeeded(platform::sim::plugDisplayAgain(display)));
      }
  }
  // The passes have come to rest: ten more seconds bring no configuration and no pass.
  void expectAtRest(const char* after) {
    const std::size_t transactions = transactionCount();
    markLog();
    advance(10.0);
    EXPECT_EQ(transactionCount(), transactions) << after;
    EXPECT_FALSE(loggedContains("Request for configure with token")) << after;
  }
};

// Orientation: the flag follows the monitor's points; a square dummy never turns.
TEST_F(AssociationRules, ADisconnectedDummyTakesTheOrientationOfItsDisplayAsAFlagOnly) {
  struct Case {
    std::int64_t width, height;
    std::uint32_t rotation;
    bool storedBefore, flipped;
  };
  for (const Case& c : {Case{16, 9, 90, false, true}, Case{20, 20, 90, false, false}, Case{16, 9, 0, true, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + ":" + std::to_string(c.height) + " at " + std::to_string(c.rotation));
    ASSERT_EQ(platform::setDisplayRotation(kMonitor, c.rotation), platform::GraphicsStatus::success);
    settle();
    auto dummy = addDisconnected(c.width, c.height, 100 + static_cast<std::uint32_t>(c.width));
    associate(*dummy, kMonitor);
    set(*dummy, PrefKey::isFollowAssociatedOrientation);
    set(*dummy, PrefKey::isDisableEnforceAssociatedConnect);
    set(*dummy, PrefKey::isAspectFlipped, c.storedBefore);
    forcedPass();
    EXPECT_EQ(dummy->prefsBool(PrefKey::isAspectFlipped), c.flipped);
    EXPECT_TRUE(loggedContains("Following portrait/landscape mode for dummy " + dummy->name() +
                               " to associated display 2"));
    EXPECT_EQ(liveVirtualDisplays(), 0) << "the flag waits for the next connection";
    orvane::discardDummy(dummy->tagNumber);
  }
}

// Portrait means fewer points across than down: a square display is not
// portrait, a display one point narrower than square is.
TEST_F(AssociationRules, ASquareDisplayIsNotPortrait) {
  struct Case {
    std::uint32_t mode, width;
    bool flipped;
  };
  for (const Case& c : {Case{2, 1080, false}, Case{3, 1079, true}, Case{4, 1081, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " by 1080");
    platform::ConfigurationRef config{};
    ASSERT_EQ(platform::beginConfiguration(config), platform::GraphicsStatus::success);
    ASSERT_EQ(platform::configureDisplayMode(config, kMonitor, c.mode), platform::GraphicsStatus::success);
    ASSERT_EQ(platform::completeConfiguration(config, platform::ConfigureOption::permanently),
              platform::GraphicsStatus::success);
    settle();
    ASSERT_EQ(knownDisplay(kMonitor)->currentMode.width, c.width);
    ASSERT_EQ(knownDisplay(kMonitor)->currentMode.height, 1080u);
    auto dummy = addDisconnected(16, 9, 110 + c.mode);
    associate(*dummy, kMonitor);
    set(*dummy, PrefKey::isFollowAssociatedOrientation);
    set(*dummy, PrefKey::isDisableEnforceAssociatedConnect);
    set(*dummy, PrefKey::isAspectFlipped, !c.flipped);
    forcedPass();
    EXPECT_EQ(dummy->prefsBool(PrefKey::isAspectFlipped), c.flipped);
    orvane::discardDummy(dummy->tagNumber);
  }
}

TEST_F(AssociationRules, AConnectedDummyWhoseOrientationChangesIsReconnectedOnceInPortrait) {
  auto dummy = addConnected(16, 9, 7);
  associate(*dummy, kMonitor);
  set(*dummy, PrefKey::isFollowAssociatedOrientation);
  settle();
  const platform::DisplayID before = displayOf(*dummy);
  ASSERT_NE(before, 0u);
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isAspectFlipped));

  markLog();
  ASSERT_EQ(platform::setDisplayRotation(kMonitor, 90), platform::GraphicsStatus::success);
  settle();
  EXPECT_TRUE(dummy->prefsBool(PrefKey::isAspectFlipped));
  const auto record = systemVirtualDisplay(displayOf(*dummy));
  ASSERT_TRUE(record);
  EXPECT_LT(record->currentWidth, record->currentHeight) << "made again in portrait";
  EXPECT_EQ(liveVirtualDisplays(), 1);
  std::size_t reconnects = 0;
  for (const auto& line : logged()) reconnects += line.find("also needs connect/disconnect to apply aspect flip") != std::string::npos;
  EXPECT_EQ(reconnects, 1u);
}

// Connection: unplugging the only associated display disconnects the dummy,
// plugging it back connects it; with auto-connect disabled nothing happens.
TEST_F(AssociationRules, TheDummyIsConnectedWhileItsAssociatedDisplayIsPresent) {
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "auto-connect disabled" : "auto-connect on");
    auto dummy = addConnected(16, 9, disabled ? 21 : 20);
    associate(*dummy, kSecond);
    set(*dummy, PrefKey::isDisableEnforceAssociatedConnect, disabled);
    settle();

    markLog();
    unplug(kSecond);
    settle();
    EXPECT_EQ(dummy->prefsBool(PrefKey::isConnected), disabled);
    EXPECT_EQ(liveVirtualDisplays(), disabled ? 1 : 0);
    EXPECT_EQ(loggedContains("Disconnecting associated dummy " + dummy->name() + " for lack of associated displays"),
              !disabled);

    plugAgain(kSecond);
    settle();
    EXPECT_TRUE(dummy->prefsBool(PrefKey::isConnected));
    EXPECT_EQ(liveVirtualDisplays(), 1);
    EXPECT_EQ(loggedContains("Connecting associated dummy " + dummy->name() + " because of a connected associated display"),
              !disabled);
    orvane::discardDummy(dummy->tagNumber);
    settle();
  }
}

// A display the app took out of service stays in the list, offline: it holds no dummy.
TEST_F(AssociationRules, ADisplayTheAppDisconnectedDoesNotCount) {
  auto dummy = addConnected(16, 9, 22);
  associate(*dummy, kSecond);
  settle();
  answer(0);
  send("connectDisconnectDisplay:", knownDisplay(kSecond)->tagNumber);
  settle();
  ASSERT_FALSE(knownDisplay(kSecond)->isOnline);
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(liveVirtualDisplays(), 0);
}

TEST_F(AssociationRules, InSafeModeNoDummyIsConnectedButMirrorAndStreamAreStillEnforced) {
  auto mirrored = addConnected(16, 9, 30);
  associate(*mirrored, kMonitor);
  set(*mirrored, PrefKey::isDisableEnforceAssociatedConnect);
  auto streamed = addConnected(16, 9, 31);
  associate(*streamed, kSecond);
  set(*streamed, PrefKey::isDisableEnforceAssociatedConnect);
  auto waiting = addDisconnected(4, 3, 32);
  settle();  // both connected dummies are listed
  associate(*waiting, kMonitor);
  set(*mirrored, PrefKey::isEnforceAssociatedMirror);
  set(*streamed, PrefKey::isActivateFullScreenStream);
  for (auto& dummy : {mirrored, streamed}) set(*dummy, PrefKey::isDisableEnforceAssociatedConnect, false);

  orvane::app->safeMode = true;
  forcedPass();
  orvane::app->safeMode = false;
  EXPECT_FALSE(waiting->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(liveVirtualDisplays(), 2);
  EXPECT_EQ(mirrorOf(kMonitor), displayOf(*mirrored));
  EXPECT_EQ(platform::sim::runningStreamCount(displayOf(*streamed)), 1);
  EXPECT_EQ(orvane::fullScreenTargetOf(*knownDisplay(displayOf(*streamed))), kSecond);
}

// With two associations of which only the second (in prefsId order) is
// present, orientation, connection and stream take the present one; the
// mirror looks at the first only and does nothing.
TEST_F(AssociationRules, OnlyTheSecondAssociationPresentServesAllButTheMirror) {
  ASSERT_EQ(platform::setDisplayRotation(kMonitor, 90), platform::GraphicsStatus::success);
  settle();
  auto dummy = addDisconnected(16, 9, 40);
  set(*dummy, PrefKey::allowMultipleAssociatedDisplays);
  dummy->associateDisplayById(kAbsentPrefsId, "Gone");
  associate(*dummy, kMonitor);
  for (auto key : {PrefKey::isFollowAssociatedOrientation, PrefKey::isEnforceAssociatedMirror,
                   PrefKey::isActivateFullScreenStream})
    set(*dummy, key);
  markLog();
  forcedPass();
  settle();

  EXPECT_TRUE(dummy->prefsBool(PrefKey::isAspectFlipped));
  EXPECT_TRUE(dummy->prefsBool(PrefKey::isConnected));
  ASSERT_NE(displayOf(*dummy), 0u);
  EXPECT_EQ(platform::sim::runningStreamCount(displayOf(*dummy)), 1);
  EXPECT_EQ(orvane::fullScreenTargetOf(*knownDisplay(displayOf(*dummy))), kMonitor);
  EXPECT_FALSE(mirrorOf(kMonitor));
  EXPECT_FALSE(loggedContains("Auto setting mirror"));
}

// A display that shows the dummy already, and a dummy already streaming onto
// its display, are left alone by the next pass.
TEST_F(AssociationRules, WhatIsInPlaceAlreadyIsLeftAlone) {
  auto mirrored = addConnected(16, 9, 50);
  associate(*mirrored, kMonitor);
  set(*mirrored, PrefKey::isEnforceAssociatedMirror);
  auto streamed = addConnected(16, 9, 51);
  associate(*streamed, kSecond);
  set(*streamed, PrefKey::isActivateFullScreenStream);
  markLog();
  settle();
  ASSERT_EQ(mirrorOf(kMonitor), displayOf(*mirrored));
  EXPECT_TRUE(loggedContains("Auto setting mirror for Dummy 16:9 to associated display 2"));
  const auto window = orvane::fullScreenWindowOf(*knownDisplay(displayOf(*streamed)));
  ASSERT_TRUE(window);
  const std::size_t cursorMoves = platform::sim::cursorMoves().size();

  const std::size_t transactions = transactionCount();
  forcedPass();
  EXPECT_EQ(transactionCount(), transactions);
  EXPECT_FALSE(loggedContains("Auto setting mirror"));
  EXPECT_EQ(orvane::fullScreenWindowOf(*knownDisplay(displayOf(*streamed))), window);
  EXPECT_EQ(platform::sim::cursorMoves().size(), cursorMoves) << "a stream started again puts the cursor on the dummy";
  EXPECT_EQ(platform::sim::runningStreamCount(displayOf(*streamed)), 1);
}

// With every configuration announced, even one that changes nothing, the
// passes a plug, an unplug and a lock bring come to rest.
TEST_F(AssociationRules, WithMirroringEnforcedThePassesComeToRest) {
  platform::sim::announceUnchangedConfigurations(true);
  storeApp(PrefKey::reconnectAfterLock, true);
  auto dummy = addConnected(16, 9, 60);
  associate(*dummy, kMonitor);
  set(*dummy, PrefKey::isEnforceAssociatedMirror);
  settle();
  ASSERT_EQ(mirrorOf(kMonitor), displayOf(*dummy));
  expectAtRest("mirrored");

  unplug(kMonitor);
  settle();
  EXPECT_EQ(liveVirtualDisplays(), 0);
  expectAtRest("after the unplug");

  plugAgain(kMonitor);
  settle();
  EXPECT_EQ(mirrorOf(kMonitor), displayOf(*dummy));
  expectAtRest("after the plug");

  platform::sim::postDistributedAsOtherApplication(platform::kScreenIsLockedNotification);
  settle();
  EXPECT_TRUE(dummy->isTemporarilyDisconnected);
  EXPECT_FALSE(mirrorOf(kMonitor));
  expectAtRest("while locked");
}

}  // namespace
}  // namespace orvane_test
