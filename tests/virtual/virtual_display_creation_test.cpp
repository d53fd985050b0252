// The window server's virtual display of a dummy: the ladder of sizes, the
// identity given to the system, the single mode of the sleep display, and the
// failures, as the window server records them.
#include <gtest/gtest.h>

#include "platform/core/dispatch.h"
#include "platform/sim/graphics.h"
#include "virtual/dummy_services.h"
#include "virtual_fixture.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::HiDPI;
using orvane::Portrait;
using orvane::PrefKey;
using orvane::SingleMode;
using Size = std::pair<std::uint32_t, std::uint32_t>;
using Mode = platform::VirtualDisplayMode;

// Reduces a mode to its size so the tests can compare sizes without its refresh rate.
Size sizeOf(const Mode& mode) { return {mode.width, mode.height}; }

class Creation : public VirtualTest {
 protected:
  void SetUp() override {
    VirtualTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
  // The tests share one name, "Dummy Test", serial 42 and a single 60 Hz rate, so only the aspect,
  // step, portrait and HiDPI vary.
  static std::shared_ptr<platform::VirtualDisplay> ladder(std::int64_t w, std::int64_t h, std::int64_t step,
                                                          Portrait portrait = Portrait::no, HiDPI hiDPI = HiDPI::yes) {
    return orvane::createVirtualDisplay(w, h, step, SingleMode::no, portrait, "Dummy Test", 42, hiDPI, {60.0});
  }
};

// Sizes run in multiples of the aspect by the step. For 16:9 step 2, multiples run from 1280 / 16
// = 80 to 8192 / 16 = 512: (512 - 80) / 2 + 1 = 217 modes. Below 720p, they start at 40: 237. With
// 16K they end at 1024: 473. 16:10 gives 72 to 512: 221. 256:135 gives 6 to 32: 14. 1920:1080 step
// 1 gives 1 to 4.
TEST_F(Creation, TheLadderOfSizesFollowsTheAspectTheStepAndTheTwoSizeSettings) {
  struct Case {
    std::string label;
    std::int64_t w, h, step;
    Portrait portrait;
    std::optional<PrefKey> setting;
    std::size_t modes;
    Size first, last;
    std::uint32_t productID;
  };
  // The two size settings leave the product ID as it is, since 3848 is 0x0F08. Portrait swaps its
  // two bytes.
  const Case cases[] = {
      {"16:9 step 2", 16, 9, 2, Portrait::no, {}, 217, {1280, 720}, {8192, 4608}, 0x0F08},
      {"16:9 portrait", 16, 9, 2, Portrait::yes, {}, 217, {720, 1280}, {4608, 8192}, 0x080F},
      {"16:9 below 720p", 16, 9, 2, Portrait::no, PrefKey::enableLessThan720p, 237, {640, 360}, {8192, 4608}, 3848},
      {"16:9 up to 16K", 16, 9, 2, Portrait::no, PrefKey::enable16K, 473, {1280, 720}, {16384, 9216}, 3848},
      {"16:10 step 2", 16, 10, 2, Portrait::no, {}, 221, {1152, 720}, {8192, 5120}, 0x0F09},
      {"256:135 step 2", 256, 135, 2, Portrait::no, {}, 14, {1536, 810}, {8192, 4320}, 0xFF86},
      {"1920:1080 step 1", 1920, 1080, 1, Portrait::no, {}, 4, {1920, 1080}, {7680, 4320}, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Both settings are stored on each pass, so a setting from an earlier case cannot leak into
    // the next.
    storeApp(PrefKey::enableLessThan720p, c.setting == PrefKey::enableLessThan720p);
    storeApp(PrefKey::enable16K, c.setting == PrefKey::enable16K);
    auto display = ladder(c.w, c.h, c.step, c.portrait);
    ASSERT_TRUE(display);
    auto record = systemVirtualDisplay(display->displayID());
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->online);
    ASSERT_EQ(record->modes.size(), c.modes);
    EXPECT_EQ(sizeOf(record->modes.front()), c.first);
    EXPECT_EQ(sizeOf(record->modes.back()), c.last);
    // The largest pixel size the display reports is its last mode.
    EXPECT_EQ(Size(record->maxPixelsWide, record->maxPixelsHigh), c.last);
    EXPECT_EQ(record->productID, c.productID);
    EXPECT_EQ(record->vendorID, 0xF0F0u);
    EXPECT_EQ(record->serial, 42u);
    EXPECT_EQ(record->name, "Dummy Test");
    EXPECT_TRUE(record->hiDPI);
  }
}

// Two rates double the 217 sizes to 434, each size listed once per rate in the given order. A
// 24-inch (609.6 mm) diagonal at 16:9 gives 609.6 * 16 / sqrt(337) = 531.31 mm by 298.86 mm.
TEST_F(Creation, ModesComeBySizeThenRateWithTheSizeOfATwentyFourInchDiagonal) {
  auto display = orvane::createVirtualDisplay(16, 9, 2, SingleMode::no, Portrait::no, "Dummy 16:9", 7, HiDPI::no,
                                              {60.0, 50.0});
  ASSERT_TRUE(display);
  auto record = systemVirtualDisplay(display->displayID());
  ASSERT_TRUE(record);
  ASSERT_EQ(record->modes.size(), 434u);
  EXPECT_EQ(std::vector<Mode>(record->modes.begin(), record->modes.begin() + 4),
            (std::vector<Mode>{{1280, 720, 60.0}, {1280, 720, 50.0}, {1312, 738, 60.0}, {1312, 738, 50.0}}));
  EXPECT_FALSE(record->hiDPI);
  EXPECT_NEAR(record->sizeInMillimeters.width, 531.31, 0.005);
  EXPECT_NEAR(record->sizeInMillimeters.height, 298.86, 0.005);
}

TEST_F(Creation, EachStepIsLoggedAndTheDisplayIDEndsTheLog) {
  markLog();
  auto display = ladder(16, 9, 2);
  ASSERT_TRUE(display);
  // Each log line ends with a space, and the display ID appears only in the last one.
  EXPECT_EQ(logged(), (std::vector<std::string>{"Creating virtual display: Dummy Test ",
                                                "Creating display, preparing modes ", "Preparing settings for display ",
                                                "Settings are successfully applied. Dummy Display ID is " +
                                                    std::to_string(display->displayID()) + " "}));
}

// A single mode is exactly the given width and height at 60 Hz. The window server also reports it
// as the display's current state.
TEST_F(Creation, ASingleModeIsTheAspectItselfAt60HzWhateverTheSizeSettingsSay) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "both settings on" : "both settings off");
    storeApp(PrefKey::enableLessThan720p, on);
    storeApp(PrefKey::enable16K, on);
    auto display = orvane::createVirtualDisplay(1920, 1080, 1, SingleMode::yes, Portrait::no, "Dummy Temp", 0,
                                                HiDPI::yes, {60.0});
    ASSERT_TRUE(display);
    auto record = systemVirtualDisplay(display->displayID());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->modes, (std::vector<Mode>{{1920, 1080, 60.0}}));
    EXPECT_EQ(Size(record->maxPixelsWide, record->maxPixelsHigh), Size(1920, 1080));
    auto state = platform::sim::displayState(display->displayID());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->refreshRate, 60.0);
    EXPECT_EQ(state->width, 1920);
  }
}

TEST_F(Creation, AnEmptyRangeOrATermThatIsNotPositiveMakesNothing) {
  struct Case {
    std::int64_t w, h, step;
  };
  // Zero or negative terms fail, and so do 1000:1 and 100000:100000, whose terms are positive but
  // whose ranges the test's name calls empty. Each case must log only the invalid-definition line
  // and register no display.
  const Case cases[] = {{1000, 1, 1}, {0, 9, 2}, {16, -9, 2}, {16, 9, 0}, {16, 9, -2}, {100000, 100000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + ":" + std::to_string(c.h) + " step " + std::to_string(c.step));
    markLog();
    EXPECT_FALSE(ladder(c.w, c.h, c.step));
    EXPECT_EQ(logged(), (std::vector<std::string>{"Invalid definition for Dummy Test "}));
    EXPECT_TRUE(platform::sim::virtualDisplays().empty());
  }
}

TEST_F(Creation, ARefusalOfTheSystemGivesNoneWithoutAFurtherLogLine) {
  const std::string creating = "Creating virtual display: Dummy Test ", modes = "Creating display, preparing modes ",
                    settings = "Preparing settings for display ";
  struct Case {
    std::string label;
    platform::sim::VirtualDisplayFaults faults;
    std::vector<std::string> log;
  };
  // Each fault stops creation at one step, and the log must end with the last line reached before
  // it.
  const Case cases[] = {
      {"descriptor refused", {.refuseDescriptor = true}, {creating}},
      {"creation refused", {.refuseCreate = true}, {creating}},
      {"settings object refused", {.refuseSettingsObject = true}, {creating, modes}},
      {"settings refused", {.refuseSettings = true}, {creating, modes, settings}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    platform::sim::setVirtualDisplayFaults(c.faults);
    markLog();
    EXPECT_FALSE(ladder(16, 9, 2));
    EXPECT_EQ(logged(), c.log);
    // A refusal at any step must release whatever was already made on the simulated window server.
    EXPECT_EQ(platform::sim::liveVirtualDisplayCount(), 0) << "nothing is left behind";
  }
}

TEST_F(Creation, TheSystemsEndOfTheDisplayIsOnlyReportedOnTheUserInteractiveQueue) {
  auto display = ladder(16, 9, 2);
  ASSERT_TRUE(display);
  auto record = systemVirtualDisplay(display->displayID());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->queueLabel, platform::globalQueue(platform::QoS::userInteractive).label());
  // The test ends the display from the system's side, as the window server would.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::terminateVirtualDisplay(display->displayID())));
  markLog();
  // The end is reported on the user-interactive queue, which runs only when the clock advances, so
  // the log line appears after this call.
  advance(0.1);
  const auto lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Dummy termination: ")) << lines[0];
  // The report only logs; it does not clear the shared pointer the caller still holds.
  EXPECT_TRUE(display) << "the owner still holds it";
}

}  // namespace
}  // namespace orvane_test
