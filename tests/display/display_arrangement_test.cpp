// Arrangement operations on a Mac with a 2560x1440 main monitor and two
// identical monitors, twinA below and left of it (touching its corner) and
// twinB below twinA: each step of a scenario asserts every configuration
// transaction the window server recorded since the step before (its changes
// and the permanent option), so a stray or missing transaction shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/app_fixture.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/sim/graphics.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;
using Kind = sim::ConfigurationChange::Kind;

namespace {

constexpr std::uint32_t kMain = 1, kTwinA = 2, kTwinB = 3;

class Arrangement : public orvane_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("arrangement.json");
    launchApp();
    takeTransactions();  // the launch's own
    markLog();
  }
  // The transactions that ended since the previous call, as the console prints them.
  std::vector<std::string> takeTransactions() {
    std::vector<std::string> out;
    for (const auto& t : sim::transactionLog())
      if (t.id > taken_) {
        out.push_back(sim::describeTransaction(t));
        taken_ = t.id;
      }
    return out;
  }
  // Moves a display without the app (the person in the system's settings).
  void place(std::uint32_t display, std::int32_t x, std::int32_t y) {
    platform::ConfigurationRef c;
    platform::beginConfiguration(c);
    platform::configureDisplayOrigin(c, display, x, y);
    platform::completeConfiguration(c, platform::ConfigureOption::forSession);
  }
  std::size_t logCount(const std::string& line) const {
    auto l = logged();
    return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
  }

 private:
  std::uint64_t taken_ = 0;
};

using Lines = std::vector<std::string>;

TEST_F(Arrangement, MoveDisplayPlacesBesideTheReference) {
  // Side codes: 1 below, 2 above, 3 left, 4 right. Alignment codes: 1 bottom
  // edges, 2 top edges, 3 left edges, 4 right edges, 5 and 6 entirely above,
  // 7 and 8 entirely below, 9 centred; anything else leaves that coordinate 0.
  // A place that touches twinA (-2560, 1438, 2560x1440: put at the main
  // display's corner, it slides two points up to share an edge) sends it 20000 points
  // further in the side's direction, in the same transaction.
  struct Case {
    int side, alignment;
    std::int32_t x, y;
    std::string cleared;  // twinA's change, when the new place touches it
  };
  // twinB shows 1920x1080; the main display is (0, 0, 2560, 1440).
  const Case cases[] = {
      {1, 3, 0, 1441, "origin 2 (-2560, 21438); "},
      {1, 4, 640, 1441, ""},
      {1, 9, 320, 1441, ""},
      {1, 1, 0, 1441, "origin 2 (-2560, 21438); "},
      {2, 3, 0, -1080, ""},
      {2, 4, 640, -1080, ""},
      {2, 9, 320, -1080, ""},
      {3, 1, -1920, 360, "origin 2 (-22560, 1438); "},
      {3, 2, -1920, 0, ""},
      {3, 5, -1920, -1080, ""},
      {3, 7, -1920, 1441, "origin 2 (-22560, 1438); "},
      {3, 9, -1920, 180, ""},
      {3, 3, -1920, 0, ""},
      {4, 1, 2561, 360, ""},
      {4, 2, 2561, 0, ""},
      {4, 6, 2561, -1080, ""},
      {4, 8, 2561, 1441, ""},
      {4, 9, 2561, 180, ""},
      {4, 4, 2561, 0, ""},
      {0, 9, 0, 0, ""},
  };
  // Every case starts from the twins placed as the loop puts them back.
  place(kTwinA, -2560, 1440);
  place(kTwinB, -1920, 2880);
  takeTransactions();
  for (const auto& c : cases) {
    SCOPED_TRACE("side " + std::to_string(c.side) + " alignment " + std::to_string(c.alignment));
    markLog();
    moveDisplay(kTwinB, kMain, placementDirection(c.side), placementDirection(c.alignment));
    EXPECT_EQ(takeTransactions(), Lines{c.cleared + "origin 3 (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                                        "); complete permanently"});
    EXPECT_EQ(logCount("Obstruction detected with the new display location, clearing space. "),
              c.cleared.empty() ? 0u : 1u);
    // Both twins back where they were.
    place(kTwinA, -2560, 1440);
    place(kTwinB, -1920, 2880);
    takeTransactions();
  }
}

TEST_F(Arrangement, MoveDisplayClearsADisplayTouchingTheNewPlace) {
  place(kTwinA, 2560, 1080);  // its top edge touches the bottom edge of the new place
  EXPECT_EQ(takeTransactions(), Lines{"origin 2 (2560, 1080); complete for session"});
  moveDisplay(kTwinB, kMain, Direction::right, Direction::top);
  EXPECT_EQ(takeTransactions(), Lines{"origin 2 (22560, 1080); origin 3 (2561, 0); complete permanently"});
  EXPECT_EQ(logCount("Obstruction detected with the new display location, clearing space. "), 1u);

  place(kTwinA, 2240, 1440);  // its left edge touches the right edge of a place below the main display
  EXPECT_EQ(takeTransactions(), Lines{"origin 2 (2240, 1440); complete for session"});
  moveDisplay(kTwinB, kMain, Direction::bottom, Direction::center);
  EXPECT_EQ(takeTransactions(), Lines{"origin 2 (2240, 21440); origin 3 (320, 1441); complete permanently"});
  EXPECT_EQ(logCount("Obstruction detected with the new display location, clearing space. "), 2u);
}

TEST_F(Arrangement, SetMainDisplayMovesEveryOriginByTheChosenDisplays) {
  setMainDisplay(kTwinA);
  EXPECT_EQ(takeTransactions(),
            Lines{"origin 1 (2560, -1440); origin 2 (0, 0); origin 3 (640, 1440); complete permanently"});
  EXPECT_TRUE(platform::displayIsMain(kTwinA));

  setMainDisplay(kTwinA);  // already main: every origin stays
  EXPECT_EQ(takeTransactions(),
            Lines{"origin 2 (0, 0); origin 1 (2560, -1438); origin 3 (640, 1440); complete permanently"});
}

TEST_F(Arrangement, SwapMainDisplayOriginOnlyFromTheMainDisplay) {
  EXPECT_FALSE(swapMainDisplayOrigin(kTwinA, kMain));
  EXPECT_EQ(takeTransactions(), Lines{});

  EXPECT_TRUE(swapMainDisplayOrigin(kMain, kTwinA));
  EXPECT_EQ(takeTransactions(), Lines{"origin 1 (-2560, 1440); origin 2 (0, 0); complete permanently"});
  EXPECT_TRUE(platform::displayIsMain(kTwinA));
}

TEST_F(Arrangement, ConfigureMirrorSetsUpOrClearsMirroring) {
  configureMirror(kMain, kMain);
  EXPECT_EQ(logged(), std::vector<std::string>{"Mirror is already set up. "});
  EXPECT_EQ(takeTransactions(), Lines{});

  configureMirror(kMain, kTwinA);
  EXPECT_EQ(takeTransactions(), Lines{"mirror 2 of 1; complete permanently"});
  EXPECT_EQ(platform::displayMirrorsDisplay(kTwinA), kMain);
  EXPECT_EQ(logCount("Configured mirror, primary Display is 1 "), 1u);

  markLog();
  configureMirror(kMain, kTwinA);  // twinA shows the main display already
  EXPECT_EQ(logged(), std::vector<std::string>{"Mirror is already set up. "});
  EXPECT_EQ(takeTransactions(), Lines{});

  markLog();
  configureMirror(kMain, 0);
  EXPECT_EQ(takeTransactions(), Lines{"mirror 1 of 0; complete permanently"});
  EXPECT_TRUE(logged().empty());
  EXPECT_EQ(platform::displayMirrorsDisplay(kTwinA), platform::kNoDisplay);
}

TEST_F(Arrangement, SwapIdenticalDisplaysExchangesModesAndOriginsInOneTransaction) {
  const auto groups = identicalDisplayGroups();
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[0][0]->identifier, kTwinA);
  EXPECT_EQ(groups[0][1]->identifier, kTwinB);

  swapIdenticalDisplays(groups[0]);
  // Mode numbers are the list positions plus one: 1 is 2560x1440, 2 is 1920x1080.
  EXPECT_EQ(takeTransactions(),
            Lines{"mode 3 #1; mode 2 #2; origin 2 (-1920, 2880); origin 3 (-2560, 1440); complete permanently"});
  EXPECT_EQ(orvane_test::systemDisplay(kTwinA).width, 1920);
  EXPECT_EQ(orvane_test::systemDisplay(kTwinB).width, 2560);

  swapIdenticalDisplays({groups[0][0]});  // not a pair: nothing
  EXPECT_EQ(takeTransactions(), Lines{});
}

TEST_F(Arrangement, SwapIdenticalDisplaysTurnsEachToTheOthersRotation) {
  ASSERT_EQ(platform::setDisplayRotation(kTwinB, 90), platform::GraphicsStatus::success);
  advance(1.0);  // the pass that follows reads twinB's turned modes
  const auto groups = identicalDisplayGroups();
  ASSERT_EQ(groups.size(), 1u);
  swapIdenticalDisplays(groups[0]);
  EXPECT_EQ(orvane_test::systemDisplay(kTwinA).rotation, 90);
  EXPECT_EQ(orvane_test::systemDisplay(kTwinB).rotation, 0);
  EXPECT_EQ(orvane_test::systemDisplay(kTwinA).width, 1920);
  EXPECT_EQ(orvane_test::systemDisplay(kTwinB).width, 2560);
}

}  // namespace
