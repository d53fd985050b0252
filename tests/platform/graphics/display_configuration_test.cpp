// Configuration transactions: applied at once, announced later, refused as the
// real calls refuse them, and logged.
#include <gtest/gtest.h>

#include "platform/core/notifications.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_modes.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/results.h"

using namespace platform;
namespace F = ReconfigurationFlag;

namespace {

// These IDs refer to the displays in three_displays.json. From the bounds asserted below, the
// panel is 1440 by 900 at the origin, the wide display is 1920 by 1080 at x 1440, and the square
// one is 1280 by 1024 at x 3360.
constexpr DisplayID kPanel = 1, kWide = 2, kSquare = 3;

// Records one reconfiguration callback call. The defaulted == lets whole vectors of calls be
// compared and single calls be searched with std::find.
struct Call {
  DisplayID display;
  std::uint32_t flags;
  bool operator==(const Call&) const = default;
};

class GraphicsConfiguration : public orvane_test::FreshMachine {
 protected:
  // The callback appends every (display, flags) pair to calls_, and the observer counts
  // screen-parameter notifications. The tests show that neither fires until the main queue runs
  // through advance(0).
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("three_displays.json");
    token_ = registerReconfigurationCallback([this](DisplayID d, std::uint32_t f) { calls_.push_back({d, f}); });
    NotificationCenter::defaultCenter().addObserver(kScreenParametersChangedNotification,
                                                    [this](const Notification&) { ++screenNotifications_; });
  }
  // Uses EXPECT_EQ because ASSERT cannot be used in a function that returns a value; a failed
  // begin is reported, but the handle is still returned.
  ConfigurationRef begin() {
    ConfigurationRef c;
    EXPECT_EQ(beginConfiguration(c), GraphicsStatus::success);
    return c;
  }
  std::vector<Call> calls_;
  int screenNotifications_ = 0;
  // Kept so a test can remove the callback and check that a second removal is refused.
  ReconfigurationCallbackToken token_ = 0;
};

TEST_F(GraphicsConfiguration, ACompletedTransactionIsVisibleAtOnceAndAnnouncedWhenTheMainQueueRuns) {
  auto c = begin();
  // The mode number passed here differs from the index read back later: mode 2 reports as index 1.
  ASSERT_EQ(configureDisplayMode(c, kWide, 2), GraphicsStatus::success);  // 2560 x 1440 HiDPI
  ASSERT_EQ(configureDisplayOrigin(c, kSquare, -1280, 0), GraphicsStatus::success);
  // Nothing changes before completion.
  EXPECT_EQ(displayBounds(kSquare).origin, (Point{3360, 0}));
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);

  // Every query reads the new state before anything else runs.
  EXPECT_EQ(displayBounds(kWide), makeRect(1440, 0, 2560, 1440));
  // The new origin puts the square display to the left of the panel, so its x becomes negative.
  EXPECT_EQ(displayBounds(kSquare), makeRect(-1280, 0, 1280, 1024));
  std::int32_t index = -1;
  ASSERT_EQ(currentDisplayModeIndex(kWide, index), GraphicsStatus::success);
  EXPECT_EQ(index, 1);
  bool sawWide = false;
  for (auto& s : screens())
    if (s.displayID == kWide) {
      sawWide = true;
      // Screen frames measure y upward from the bottom of the main display. With the main panel
      // 900 high, a 1440-high screen whose top is at 0 gets y = 900 - 1440 = -540.
      EXPECT_EQ(s.frame, makeRect(1440, 900 - 1440, 2560, 1440));
      EXPECT_EQ(s.backingScaleFactor, 2.0);
    }
  EXPECT_TRUE(sawWide);
  // State has already changed, but no callback or notification has been delivered yet.
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(screenNotifications_, 0);

  // advance(0) drains the main queue without moving the clock.
  advance(0);
  // Each configured display first gets beginConfiguration, in the order it was configured. Then
  // each gets one call carrying its change flags, and both of those include desktopShapeChanged.
  const std::vector<Call> expected = {{kWide, F::beginConfiguration},
                                      {kSquare, F::beginConfiguration},
                                      {kWide, F::setMode | F::desktopShapeChanged},
                                      {kSquare, F::moved | F::desktopShapeChanged}};
  EXPECT_EQ(calls_, expected);
  // The whole transaction produces a single screen-parameters notification, not one per display.
  EXPECT_EQ(screenNotifications_, 1);

  auto log = sim::transactionLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].outcome, sim::TransactionRecord::Outcome::completed);
  // The log lists the steps in order with their display IDs and arguments, then the completion
  // option.
  EXPECT_EQ(sim::describeTransaction(log[0]), "mode 2 #2; origin 3 (-1280, 0); complete permanently");
}

TEST_F(GraphicsConfiguration, MovingTheOriginToAnotherDisplayMakesItMain) {
  // Every display moves by the chosen display's origin, as a "make main" does.
  auto c = begin();
  // Shifting every display left by 1440 puts the wide display at 0,0, and the display at the
  // origin becomes main.
  for (DisplayID id : {kPanel, kWide, kSquare}) {
    const Rect b = displayBounds(id);
    ASSERT_EQ(configureDisplayOrigin(c, id, static_cast<int>(b.minX()) - 1440, static_cast<int>(b.minY())),
              GraphicsStatus::success);
  }
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  EXPECT_EQ(mainDisplayID(), kWide);
  EXPECT_TRUE(displayIsMain(kWide));
  // The main display is listed first among the online displays.
  EXPECT_EQ(onlineDisplayList(32).displays.front(), kWide);
  advance(0);
  // Only the new main display's call carries setMain, so the test searches for that call instead
  // of comparing the whole list.
  EXPECT_NE(std::find(calls_.begin(), calls_.end(), Call{kWide, F::moved | F::setMain | F::desktopShapeChanged}),
            calls_.end());
}

TEST_F(GraphicsConfiguration, RefusedChangesReportTheirStatusAndChangeNothing) {
  auto c = begin();
  // Display 99 does not exist, mode 77 is not one of the wide display's modes, and a display
  // cannot mirror itself.
  EXPECT_EQ(configureDisplayOrigin(c, 99, 0, 0), GraphicsStatus::illegalArgument);
  EXPECT_EQ(configureDisplayMode(c, kWide, 77), GraphicsStatus::illegalArgument);
  EXPECT_EQ(configureDisplayMirrorOfDisplay(c, kWide, kWide), GraphicsStatus::illegalArgument);
  EXPECT_EQ(configureDisplayMirrorOfDisplay(c, kWide, 99), GraphicsStatus::illegalArgument);
  EXPECT_EQ(cancelConfiguration(c), GraphicsStatus::success);
  // A spent handle is refused.
  EXPECT_EQ(configureDisplayOrigin(c, kWide, 0, 0), GraphicsStatus::illegalArgument);
  EXPECT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::illegalArgument);
  // A handle that beginConfiguration never issued is refused the same way.
  EXPECT_EQ(completeConfiguration(ConfigurationRef{12345}, ConfigureOption::forSession), GraphicsStatus::illegalArgument);

  // The failure switch makes one completion fail; nothing of it is applied.
  sim::failNextConfiguration();
  c = begin();
  ASSERT_EQ(configureDisplayOrigin(c, kSquare, 0, 900), GraphicsStatus::success);
  EXPECT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::failure);
  EXPECT_EQ(displayBounds(kSquare).origin, (Point{3360, 0}));

  // A display unplugged between configuring and completing: nothing is applied.
  c = begin();
  ASSERT_EQ(configureDisplayOrigin(c, kWide, 0, 900), GraphicsStatus::success);
  ASSERT_EQ(configureDisplayOrigin(c, kSquare, 0, 1980), GraphicsStatus::success);
  // Draining the queue and clearing calls_ drops the unplug's own callbacks, so any later call
  // would have to come from the completion.
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kSquare)));
  advance(0);
  calls_.clear();
  // The valid change to the wide display is dropped too: the transaction applies all of its
  // changes or none.
  EXPECT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::cannotComplete);
  EXPECT_EQ(displayBounds(kWide).origin, (Point{1440, 0}));

  advance(0);
  EXPECT_TRUE(calls_.empty());
  auto log = sim::transactionLog();
  // Three records are expected: the refused steps plus the cancel, the injected failure, and the
  // cannotComplete. Refused steps are kept in the first record.
  ASSERT_EQ(log.size(), 3u);
  // Every change stays in the record with the window server's answer.
  EXPECT_EQ(sim::describeTransaction(log[0]),
            "origin 99 (0, 0) refused (illegalArgument); mode 2 #77 refused (illegalArgument); "
            "mirror 2 of 2 refused (illegalArgument); mirror 2 of 99 refused (illegalArgument); cancel");
  EXPECT_EQ(sim::describeTransaction(log[1]), "origin 3 (0, 900); complete permanently (failure)");
  EXPECT_EQ(log[2].status, GraphicsStatus::cannotComplete);

  // The switch cleared itself: the next transaction goes through.
  c = begin();
  ASSERT_EQ(configureDisplayOrigin(c, kWide, 0, 900), GraphicsStatus::success);
  // A forSession completion also takes effect immediately.
  EXPECT_EQ(completeConfiguration(c, ConfigureOption::forSession), GraphicsStatus::success);
  EXPECT_EQ(displayBounds(kWide).origin, (Point{0, 900}));
}

TEST_F(GraphicsConfiguration, ADisabledDisplayStaysListedButOffline) {
  auto c = begin();
  ASSERT_EQ(configureDisplayEnabled(c, kWide, false), GraphicsStatus::success);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  auto online = onlineDisplayList(32).displays;
  // A disabled display stays in onlineDisplayList, but displayIsOnline and displayIsActive both
  // report false for it.
  EXPECT_NE(std::find(online.begin(), online.end(), kWide), online.end());
  EXPECT_FALSE(displayIsOnline(kWide));
  EXPECT_FALSE(displayIsActive(kWide));
  // A disabled display has empty bounds and no screen.
  EXPECT_EQ(displayBounds(kWide), Rect{});
  for (auto& s : screens()) EXPECT_NE(s.displayID, kWide);
  // The square display beyond it moves up to the panel.
  EXPECT_EQ(displayBounds(kSquare), makeRect(1440, 0, 1280, 1024));
  advance(0);
  // Dropping the beginConfiguration entries leaves only the change calls to compare.
  std::erase_if(calls_, [](const Call& c) { return c.flags == F::beginConfiguration; });
  EXPECT_EQ(calls_, (std::vector<Call>{{kWide, F::disabled | F::desktopShapeChanged},
                                       {kSquare, F::moved | F::desktopShapeChanged}}));

  // Switched on again, it comes back where it was and the square one makes way.
  c = begin();
  ASSERT_EQ(configureDisplayEnabled(c, kWide, true), GraphicsStatus::success);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  EXPECT_TRUE(displayIsOnline(kWide));
  // The wide display returns to its old bounds, and the square display is moved so the two no
  // longer overlap.
  EXPECT_EQ(displayBounds(kWide), makeRect(1440, 0, 1920, 1080));
  EXPECT_FALSE(displayBounds(kSquare).intersects(displayBounds(kWide)));
}

TEST_F(GraphicsConfiguration, ARemovedCallbackHearsNothingMoreEvenIfAlreadyQueued) {
  auto c = begin();
  ASSERT_EQ(configureDisplayOrigin(c, kSquare, 0, 900), GraphicsStatus::success);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  // The callback is removed after completion but before the queue runs, so its already-queued
  // calls are discarded.
  EXPECT_EQ(removeReconfigurationCallback(token_), GraphicsStatus::success);
  EXPECT_EQ(removeReconfigurationCallback(token_), GraphicsStatus::illegalArgument);
  advance(0);
  EXPECT_TRUE(calls_.empty());
  // The notification observer is separate from the callback and still hears the change.
  EXPECT_EQ(screenNotifications_, 1);
}

TEST_F(GraphicsConfiguration, ATransactionThatChangesNothingIsAnnouncedOnlyWhenSwitchedOn) {
  auto c = begin();
  // Both origins equal the current ones, so nothing changes. There are no callbacks and no
  // notification, but the transaction is still logged.
  ASSERT_EQ(configureDisplayOrigin(c, kPanel, 0, 0), GraphicsStatus::success);
  ASSERT_EQ(configureDisplayOrigin(c, kWide, 1440, 0), GraphicsStatus::success);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  advance(0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(screenNotifications_, 0);
  EXPECT_EQ(sim::transactionLog().size(), 1u);

  // With the switch on, the same transaction is announced for each display it
  // configured, without change flags; a refused change names no display.
  sim::announceUnchangedConfigurations(true);
  c = begin();
  ASSERT_EQ(configureDisplayOrigin(c, kWide, 1440, 0), GraphicsStatus::success);
  ASSERT_EQ(configureDisplayMode(c, kPanel, 1), GraphicsStatus::success);
  ASSERT_EQ(configureDisplayOrigin(c, kPanel, 0, 0), GraphicsStatus::success);
  ASSERT_EQ(configureDisplayOrigin(c, 99, 0, 0), GraphicsStatus::illegalArgument);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  advance(0);
  // The panel is configured twice but appears once in each phase, and display order follows first
  // configuration. The panel's mode 1 change and its origin change nothing, so it gets flags 0.
  // The refused display 99 gets no entry.
  EXPECT_EQ(calls_, (std::vector<Call>{{kWide, F::beginConfiguration},
                                       {kPanel, F::beginConfiguration},
                                       {kWide, 0},
                                       {kPanel, 0}}));
  // The unchanged transaction still yields one notification while the switch is on.
  EXPECT_EQ(screenNotifications_, 1);
}

}  // namespace
