// Plugging spares in, unplugging, a display changing its ID, a monitor asleep:
// the window server's state and the callbacks that announce each.
#include <gtest/gtest.h>

#include "platform/graphics/display_configuration.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/native_brightness.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/results.h"

using namespace platform;
namespace F = ReconfigurationFlag;

namespace {

// The default machine: built-in 1, monitors 2 and 3, television 4; spares
// "norvik27b" (5, the twin of 2) and "appledisplay" (6).
class GraphicsHotPlug : public orvane_test::FreshMachine {
 protected:
  // Boots the default machine before any callback is registered, so the start-up announcements
  // never reach changes_ and each test starts with an empty record.
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    // Records every announcement whose flag word is not exactly beginConfiguration; a word that
    // combines that flag with other bits is still recorded.
    registerReconfigurationCallback([this](DisplayID d, std::uint32_t f) {
      if (f != F::beginConfiguration) changes_.emplace_back(d, f);
    });
  }
  static bool listed(DisplayID id) {
    // Asks for at most 32 online displays, which is enough for the four built-in ones and the two
    // spares.
    auto l = onlineDisplayList(32).displays;
    return std::find(l.begin(), l.end(), id) != l.end();
  }
  std::vector<std::pair<DisplayID, std::uint32_t>> changes_;
};

TEST_F(GraphicsHotPlug, ASparePlugsInBesideTheDesktopAndIsAnnounced) {
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
  EXPECT_TRUE(listed(5));
  // The identical twin reports the same identity numbers as the first monitor.
  EXPECT_EQ(displayVendorNumber(5), displayVendorNumber(2));
  EXPECT_EQ(displayModelNumber(5), displayModelNumber(2));
  EXPECT_EQ(displaySerialNumber(5), displaySerialNumber(2));
  // Vendor, model and serial all match, so the UUID is the only thing that tells the twins apart.
  EXPECT_NE(displayUUID(5), displayUUID(2));
  // The spare's bounds overlap none of the four others, so it was placed beside the desktop and
  // not over part of it.
  for (DisplayID other : {1u, 2u, 3u, 4u}) EXPECT_EQ(rectIntersection(displayBounds(5), displayBounds(other)), Rect{});
  // Announcements are queued rather than called during the plug, so nothing arrives until
  // advance(0) runs the pending work.
  EXPECT_TRUE(changes_.empty());
  advance(0);
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].first, 5u);
  EXPECT_TRUE(changes_[0].second & F::added);

  // Plugging the same spare a second time fails, and so does a name the machine description lacks.
  EXPECT_FALSE(sim::plugDisplay("norvik27b"));  // already attached
  EXPECT_FALSE(sim::plugDisplay("nothing"));
}

TEST_F(GraphicsHotPlug, UnplugTheMainDisplayAndAnotherTakesTheOrigin) {
  // Puts a brightness observer on display 1 before it is removed, so the unplug below must succeed
  // while that registration still exists.
  ASSERT_TRUE(registerForBrightnessChangeNotifications(1, 1, [](auto, auto) {}) == GraphicsStatus::success);
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(1)));
  EXPECT_FALSE(listed(1));
  EXPECT_FALSE(displayIsOnline(1));
  const DisplayID main = mainDisplayID();
  // Once display 1 is gone, another display becomes main, and the desktop shifts so that it sits
  // at (0, 0).
  EXPECT_NE(main, 1u);
  EXPECT_EQ(displayBounds(main).origin, (Point{0, 0}));
  // The arrangement keeps its shape: the 27-inch monitor stays right of the 24-inch one.
  EXPECT_EQ(displayBounds(2).minX() - displayBounds(3).minX(), 1536 + 1920);
  EXPECT_EQ(screens().front().frame.origin, (Point{0, 0}));
  advance(0);
  // The other displays get announcements of their own, so this only checks that one entry is
  // exactly removed | desktopShapeChanged for display 1.
  EXPECT_NE(std::find(changes_.begin(), changes_.end(), std::pair<DisplayID, std::uint32_t>{1, F::removed | F::desktopShapeChanged}),
            changes_.end());
  const auto again = sim::unplugDisplay(1);
  EXPECT_FALSE(again);
  EXPECT_EQ(orvane_test::reasonOf(again), "no display with the ID 1 is attached");
}

TEST_F(GraphicsHotPlug, ADisplayComesBackUnderAnotherID) {
  const Rect before = displayBounds(3);
  ASSERT_TRUE(orvane_test::succeeded(sim::changeDisplayID(3, 33)));
  EXPECT_FALSE(listed(3));
  EXPECT_TRUE(listed(33));
  EXPECT_EQ(displayBounds(33), before);
  EXPECT_EQ(displaySerialNumber(33), 10597059u);
  advance(0);
  // Exact equality: only two announcements, the new ID added first, then the old ID removed, and
  // both carry desktopShapeChanged.
  EXPECT_EQ(changes_, (std::vector<std::pair<DisplayID, std::uint32_t>>{{33, F::added | F::desktopShapeChanged},
                                                                        {3, F::removed | F::desktopShapeChanged}}));
  // 2 already belongs to a display, and 3 no longer exists after the change, so both calls fail.
  EXPECT_FALSE(sim::changeDisplayID(33, 2));  // taken
  EXPECT_FALSE(sim::changeDisplayID(3, 34));  // gone
}

TEST_F(GraphicsHotPlug, AMonitorAsleepIsOnlineButNotActive) {
  ASSERT_TRUE(orvane_test::succeeded(sim::setDisplayAsleep(2, true)));
  EXPECT_TRUE(displayIsAsleep(2));
  EXPECT_TRUE(displayIsOnline(2));
  // Sleep keeps a display online but not active, and activeDisplayList leaves it out.
  EXPECT_FALSE(displayIsActive(2));
  auto active = activeDisplayList(32).displays;
  EXPECT_EQ(std::find(active.begin(), active.end(), 2u), active.end());
  ASSERT_TRUE(orvane_test::succeeded(sim::setDisplayAsleep(2, false)));
  EXPECT_TRUE(displayIsActive(2));
  advance(0);
  // Going to sleep is announced as disabled and waking as enabled, in that order and with nothing
  // else.
  EXPECT_EQ(changes_, (std::vector<std::pair<DisplayID, std::uint32_t>>{{2, F::disabled}, {2, F::enabled}}));
}

}  // namespace
