// Rotation, HDR and underscan.
#include <gtest/gtest.h>

#include "platform/core/notifications.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/lookups.h"
#include "three_displays_fixture.h"

using namespace platform;
using orvane_test::GraphicsSettings;

namespace {

// Rotation changes the bounds at once, but the callbacks run only when advance(0) drains the
// queue. Turned, the wide display is 1080 wide and its right edge is at 1440 + 1080 = 2520, where
// the square display now starts.
TEST_F(GraphicsSettings, RotationTurnsTheBoundsAtOnceAndIsAnnounced) {
  std::vector<std::pair<DisplayID, std::uint32_t>> calls;
  registerReconfigurationCallback([&](DisplayID d, std::uint32_t f) { calls.emplace_back(d, f); });
  ASSERT_EQ(setDisplayRotation(kWide, 90), GraphicsStatus::success);
  EXPECT_EQ(displayRotation(kWide), 90.0);
  EXPECT_EQ(displayBounds(kWide), makeRect(1440, 0, 1080, 1920));
  // The square display, left apart by the narrower turned one, moves up to it.
  EXPECT_EQ(displayBounds(kSquare), makeRect(2520, 0, 1280, 1024));
  EXPECT_TRUE(calls.empty());
  advance(0);
  namespace F = ReconfigurationFlag;
  // The beginConfiguration notices are dropped so that only the per-display change flags are
  // compared.
  std::erase_if(calls, [](auto& c) { return c.second == F::beginConfiguration; });
  EXPECT_EQ(calls, (std::vector<std::pair<DisplayID, std::uint32_t>>{{kWide, F::setMode | F::desktopShapeChanged},
                                                                     {kSquare, F::moved | F::desktopShapeChanged}}));
}

// Each case must fail with its own status. The checks at the end show that neither argument
// refusals nor injected faults changed the stored rotation, HDR state, underscan or bounds.
TEST_F(GraphicsSettings, RefusalsLeaveTheDisplayAsItWas) {
  struct Case {
    const char* name;
    std::function<GraphicsStatus()> call;
    GraphicsStatus expected;
  };
  float fraction = 0;
  const std::vector<Case> cases = {
      {"rotate a display that cannot", [] { return setDisplayRotation(kPanel, 90); }, GraphicsStatus::failure},
      {"rotate by 45 degrees", [] { return setDisplayRotation(kWide, 45); }, GraphicsStatus::illegalArgument},
      {"HDR without support", [] { return setDisplayHDREnabled(kSquare, true); }, GraphicsStatus::failure},
      {"HDR of an unknown display", [] { return setDisplayHDREnabled(99, true); }, GraphicsStatus::illegalArgument},
      {"underscan without support", [&] { return displayUnderscan(kWide, fraction); }, GraphicsStatus::failure},
      {"underscan of zero", [] { return setDisplayUnderscan(kSquare, 0.0f); }, GraphicsStatus::illegalArgument},
      {"underscan above one", [] { return setDisplayUnderscan(kSquare, 1.2f); }, GraphicsStatus::illegalArgument},
  };
  // The case name is streamed into the failure message, since the loop has no SCOPED_TRACE.
  for (auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

  sim::DisplayFaults faults;
  // The faults make requests fail even when they are otherwise valid, such as the 90-degree
  // rotation that succeeds in the rotation test.
  faults.refuseRotation = faults.refuseHDR = faults.refuseUnderscan = true;
  ASSERT_TRUE(sim::setDisplayFaults(kWide, faults));
  ASSERT_TRUE(sim::setDisplayFaults(kSquare, faults));
  EXPECT_EQ(setDisplayRotation(kWide, 90), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayHDREnabled(kWide, true), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayUnderscan(kSquare, 0.95f), GraphicsStatus::failure);
  EXPECT_EQ(displayUnderscan(kSquare, fraction), GraphicsStatus::failure);

  auto wide = orvane_test::required(sim::displayState(kWide), "wide display state", {}),
       square = orvane_test::required(sim::displayState(kSquare), "square display state", {});
  EXPECT_EQ(wide->rotation, 0);
  EXPECT_FALSE(wide->hdrEnabled);
  // 0.9 is the square display's starting underscan, which HDRAndUnderscanApplyAtOnce also reads
  // before setting it.
  EXPECT_FLOAT_EQ(static_cast<float>(square->underscan), 0.9f);
  // The wide display's bounds are still unturned: 1920 x 1080 at x = 1440.
  EXPECT_EQ(displayBounds(kWide), makeRect(1440, 0, 1920, 1080));
}

// Enabling HDR takes effect at once, but the screen-parameters notification is delivered only when
// advance(0) runs the queue. Exactly one notification follows the single change.
TEST_F(GraphicsSettings, HDRAndUnderscanApplyAtOnce) {
  int notifications = 0;
  NotificationCenter::defaultCenter().addObserver(kScreenParametersChangedNotification,
                                                  [&](const Notification&) { ++notifications; });
  EXPECT_TRUE(displaySupportsHDR(kWide));
  EXPECT_FALSE(displaySupportsHDR(kSquare));
  ASSERT_EQ(setDisplayHDREnabled(kWide, true), GraphicsStatus::success);
  EXPECT_TRUE(displayIsHDREnabled(kWide));
  advance(0);
  EXPECT_EQ(notifications, 1);

  float fraction = 0;
  ASSERT_EQ(displayUnderscan(kSquare, fraction), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(fraction, 0.9f);
  // The new fraction reads back equal within float comparison, so no rounding to preset steps is
  // applied.
  ASSERT_EQ(setDisplayUnderscan(kSquare, 0.9437f), GraphicsStatus::success);
  ASSERT_EQ(displayUnderscan(kSquare, fraction), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(fraction, 0.9437f);
}

}  // namespace
