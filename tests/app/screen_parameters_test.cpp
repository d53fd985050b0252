// Screen-parameter notifications on the virtual clock: the rate limit, the one
// deferred re-run, the EDR comparison; and the accessibility zoom rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/screen_parameters.h"
#include "support/app_fixture.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/notification_names.h"
#include "platform/core/notifications.h"
#include "platform/sim/graphics.h"
#include "platform/sim/system.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

constexpr std::uint32_t kWide = 2;  // three_displays.json: an external monitor with HDR

class ScreenParameters : public orvane_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("three_displays.json");
    launchApp();
  }
  void notify(const void* sender = platform::applicationObject()) {
    platform::NotificationCenter::defaultCenter().post(platform::kScreenParametersChangedNotification, sender);
  }
  std::shared_ptr<Display> wide() { return orvane_test::knownDisplay(kWide); }
  std::size_t requests() const {
    auto l = logged();
    return static_cast<std::size_t>(std::count_if(l.begin(), l.end(), [](const std::string& line) {
      return line.rfind("Configure request received, proceeding with token ", 0) == 0;
    }));
  }
  std::size_t changes() const {
    auto l = logged();
    return static_cast<std::size_t>(
        std::count(l.begin(), l.end(), "Display reference or potential EDR configuration changed "));
  }
};

TEST_F(ScreenParameters, ABurstIsEvaluatedAtOnceAndOnceMoreAfterTheWindow) {
  // The first notification after launch waits for the re-run.
  notify();
  advance(1.0);
  markLog();

  ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 1.0, 2.0, 1.5));  // its own notification arrives at t
  advance(0);
  EXPECT_EQ(changes(), 1u) << "evaluated at t";
  EXPECT_FLOAT_EQ(wide()->configuredReferenceEDR, 1.5f);
  EXPECT_FLOAT_EQ(wide()->configuredPotentialEDR, 2.0f);

  advance(0.1);
  ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 1.0, 3.0, 1.5));  // t + 0.1: schedules the re-run
  advance(0);
  advance(0.1);
  notify();  // t + 0.2: nothing more
  advance(0.299);
  EXPECT_EQ(changes(), 1u);
  EXPECT_FLOAT_EQ(wide()->configuredPotentialEDR, 2.0f);
  advance(0.001);  // t + 0.5
  EXPECT_EQ(changes(), 2u);
  EXPECT_FLOAT_EQ(wide()->configuredPotentialEDR, 3.0f);
  advance(5);
  EXPECT_EQ(changes(), 2u);
  EXPECT_EQ(requests(), 2u) << "one reconfiguration request per changed evaluation";
}

// The window ends the whole interval after an evaluation: a notification just
// inside it waits for the re-run, which comes the re-run delay later to the
// tick; one at its end or after it is evaluated at once.
TEST_F(ScreenParameters, TheWindowEndsExactlyOneIntervalAfterAnEvaluation) {
  notify();
  advance(1.0);
  constexpr double kTick = 1e-4;
  struct Case {
    const char* name;
    double after;
    bool atOnce;
  };
  const Case cases[] = {
      {"just inside the window", kScreenParametersMinimumInterval - kTick, false},
      {"at its end", kScreenParametersMinimumInterval, true},
      {"just after it", kScreenParametersMinimumInterval + kTick, true},
  };
  double potential = 2.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    advance(1.0);
    markLog();
    ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 1.0, potential += 1, 1.5));  // evaluated at t
    advance(0);
    ASSERT_EQ(changes(), 1u);
    advance(c.after);
    ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 1.0, potential += 1, 1.5));
    advance(0);
    if (!c.atOnce) {
      EXPECT_EQ(changes(), 1u) << "not at once";
      advance(kScreenParametersRerunDelay - kTick);
      EXPECT_EQ(changes(), 1u) << "not before the re-run";
      advance(kTick);
    }
    EXPECT_EQ(changes(), 2u);
    EXPECT_FLOAT_EQ(wide()->configuredPotentialEDR, static_cast<float>(potential));
  }
}

TEST_F(ScreenParameters, ValuesBelowOneCountAsOneAndOldSystemsCompareWithOne) {
  notify();
  advance(1.0);
  markLog();
  ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 0.5, 0.5, 0.5));
  advance(1.0);
  EXPECT_EQ(changes(), 0u);
  EXPECT_EQ(requests(), 0u);

  // Another sender's notification is not AppKit's.
  ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 1.0, 4.0, 4.0));
  advance(1.0);
  EXPECT_EQ(changes(), 1u);
  markLog();
  static const char stranger = 0;
  ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 1.0, 1.0, 1.0));
  notify(&stranger);
  // The change above posts its own notification; only that one counts.
  advance(1.0);
  EXPECT_EQ(changes(), 1u);
}

TEST_F(ScreenParameters, OnMacOSBefore10_15_4OnlyOneCounts) {
  resetScreenParameterGlobals();
  sim::setOperatingSystemVersion(10, 15, 3);
  ASSERT_TRUE(sim::setExtendedDynamicRange(kWide, 1.0, 4.0, 4.0));
  advance(1.0);
  markLog();
  notify();
  advance(1.0);
  EXPECT_EQ(changes(), 0u);
  EXPECT_FLOAT_EQ(wide()->configuredPotentialEDR, 1.0f);
}

TEST_F(ScreenParameters, ZoomRectangle) {
  globalDisplayBounds = platform::makeRect(0, 0, 1920, 1080);
  struct Case {
    std::optional<platform::ZoomParameters> zoom;
    platform::Rect expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {platform::ZoomParameters{{960, 540}, 2.0, true}, platform::makeRect(480, 270, 960, 540)},
      {platform::ZoomParameters{{960, 540}, 1.0, false}, platform::makeRect(0, 0, 1920, 1080)},
      {std::nullopt, platform::makeRect(0, 0, 1920, 1080)},  // the zoom cannot be read
      {platform::ZoomParameters{{960, 540}, 0.0, true}, platform::makeRect(0, 0, 1920, 1080)},
      {platform::ZoomParameters{{960, 540}, -2.0, true}, platform::makeRect(0, 0, 1920, 1080)},
      {platform::ZoomParameters{{960, 540}, nan, true}, platform::makeRect(0, 0, 1920, 1080)},
  };
  for (const auto& c : cases) {
    sim::setZoom(c.zoom);
    const auto r = accessibilityZoomRect();
    EXPECT_EQ(r, c.expected) << (c.zoom ? c.zoom->factor : -1);
  }
}

}  // namespace
