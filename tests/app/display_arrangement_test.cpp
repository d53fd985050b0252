// Arrangement operations on a Mac with a 2560x1440 main monitor and two
// identical monitors, twinA below and left of it (touching its corner) and
// twinB below twinA: each test asserts the configuration transaction the
// window server recorded (its changes and the permanent option).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/display_arrangement.h"
#include "display/display.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/sim/graphics.h"
#include "app_fixture.h"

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
    markLog();
  }
  std::size_t transactionCount() const { return sim::transactionLog().size(); }
  // The last transaction as the console prints it.
  std::string last() const {
    auto log = sim::transactionLog();
    return log.empty() ? std::string("none") : sim::describeTransaction(log.back());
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
};

TEST_F(Arrangement, MoveDisplayPlacesBesideTheReference) {
  struct Case {
    Direction side, alignment;
    std::int32_t x, y;
  };
  // twinB shows 1920x1080; the main display is (0, 0, 2560, 1440).
  const Case cases[] = {
      {Direction::right, Direction::top, 2561, 0},
      {Direction::right, Direction::bottom, 2561, 360},
      {Direction::right, placementDirection(7), 2561, 1441},
      {Direction::bottom, Direction::center, 320, 1441},
      {Direction::top, Direction::center, 320, -1080},
      {Direction::left, placementDirection(3), -1920, 0},
      {Direction::unknown, Direction::center, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.side) + "/" + describe(c.alignment));
    moveDisplay(kTwinB, kMain, c.side, c.alignment);
    EXPECT_EQ(last(), "origin 3 (" + std::to_string(c.x) + ", " + std::to_string(c.y) + "); complete permanently");
    EXPECT_EQ(logCount("Obstruction detected with the new display location, clearing space. "), 0u);
    place(kTwinB, -1920, 2880);  // back below twinA
  }
}

TEST_F(Arrangement, MoveDisplayClearsADisplayTouchingTheNewPlace) {
  place(kTwinA, 2560, 1080);  // its top edge touches the bottom edge of the new place
  moveDisplay(kTwinB, kMain, Direction::right, Direction::top);
  EXPECT_EQ(last(), "origin 2 (22560, 1080); origin 3 (2561, 0); complete permanently");
  EXPECT_EQ(logCount("Obstruction detected with the new display location, clearing space. "), 1u);

  place(kTwinA, 2240, 1440);  // its left edge touches the right edge of a place below the main display
  moveDisplay(kTwinB, kMain, Direction::bottom, Direction::center);
  EXPECT_EQ(last(), "origin 2 (2240, 21440); origin 3 (320, 1441); complete permanently");
}

TEST_F(Arrangement, SetMainDisplayMovesEveryOriginByTheChosenDisplays) {
  setMainDisplay(kTwinA);
  EXPECT_EQ(last(), "origin 1 (2560, -1440); origin 2 (0, 0); origin 3 (640, 1440); complete permanently");
  EXPECT_TRUE(platform::displayIsMain(kTwinA));

  setMainDisplay(kTwinA);  // already main: every origin stays
  EXPECT_EQ(last(), "origin 2 (0, 0); origin 1 (2560, -1440); origin 3 (640, 1440); complete permanently");
}

TEST_F(Arrangement, SwapMainDisplayOriginOnlyFromTheMainDisplay) {
  const auto before = transactionCount();
  EXPECT_FALSE(swapMainDisplayOrigin(kTwinA, kMain));
  EXPECT_EQ(transactionCount(), before);

  EXPECT_TRUE(swapMainDisplayOrigin(kMain, kTwinA));
  EXPECT_EQ(last(), "origin 1 (-2560, 1440); origin 2 (0, 0); complete permanently");
  EXPECT_TRUE(platform::displayIsMain(kTwinA));
}

TEST_F(Arrangement, ConfigureMirrorSetsUpOrClearsMirroring) {
  configureMirror(kMain, kMain);
  EXPECT_EQ(logged(), std::vector<std::string>{"Mirror is already set up. "});
  const auto before = transactionCount();

  configureMirror(kMain, kTwinA);
  EXPECT_EQ(last(), "mirror 2 of 1; complete permanently");
  EXPECT_EQ(transactionCount(), before + 1);
  EXPECT_EQ(platform::displayMirrorsDisplay(kTwinA), kMain);
  EXPECT_EQ(logCount("Configured mirror, primary Display is 1 "), 1u);

  markLog();
  configureMirror(kMain, kTwinA);  // twinA shows the main display already
  EXPECT_EQ(logged(), std::vector<std::string>{"Mirror is already set up. "});

  markLog();
  configureMirror(kMain, 0);
  EXPECT_EQ(last(), "mirror 1 of 0; complete permanently");
  EXPECT_TRUE(logged().empty());
  EXPECT_EQ(platform::displayMirrorsDisplay(kTwinA), platform::kNoDisplay);
}

TEST_F(Arrangement, SwapIdenticalDisplaysExchangesModesAndOriginsInOneTransaction) {
  const auto groups = identicalDisplayGroups();
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[0][0]->identifier, kTwinA);
  EXPECT_EQ(groups[0][1]->identifier, kTwinB);
  const auto before = transactionCount();

  swapIdenticalDisplays(groups[0]);
  EXPECT_EQ(transactionCount(), before + 1);
  // Mode numbers are the list positions plus one: 1 is 2560x1440, 2 is 1920x1080.
  EXPECT_EQ(last(), "mode 3 #1; mode 2 #2; origin 2 (-1920, 2880); origin 3 (-2560, 1440); complete permanently");
  EXPECT_EQ(sim::displayState(kTwinA)->width, 1920);
  EXPECT_EQ(sim::displayState(kTwinB)->width, 2560);

  swapIdenticalDisplays({groups[0][0]});  // not a pair: nothing
  EXPECT_EQ(transactionCount(), before + 1);
}

TEST_F(Arrangement, SwapIdenticalDisplaysTurnsEachToTheOthersRotation) {
  ASSERT_EQ(platform::setDisplayRotation(kTwinB, 90), platform::GraphicsStatus::success);
  advance(1.0);  // the pass that follows reads twinB's turned modes
  const auto groups = identicalDisplayGroups();
  ASSERT_EQ(groups.size(), 1u);
  swapIdenticalDisplays(groups[0]);
  EXPECT_EQ(sim::displayState(kTwinA)->rotation, 90);
  EXPECT_EQ(sim::displayState(kTwinB)->rotation, 0);
  EXPECT_EQ(sim::displayState(kTwinA)->width, 1920);
  EXPECT_EQ(sim::displayState(kTwinB)->width, 2560);
}

}  // namespace
