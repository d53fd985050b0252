/*
 * Checks that an animation group applies its changes immediately but runs its completion only when
 * the virtual clock has advanced by the group's duration. The test then reads the group's start
 * and completion times back from the simulator.
 */
#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/animation_context.h"
#include "views_fixture.h"

using namespace platform;
using orvane_test::Views;

namespace {

TEST_F(Views, AnimationGroupsApplyAtOnceAndCompleteOnTheVirtualClock) {
  auto view = std::make_shared<View>();
  bool done = false;
  const double start = secondsSinceReferenceDate();
  AnimationContext::runAnimationGroup(
      [&](AnimationContext& context) {
        context.duration = 0.5;
        view->setAlphaValue(0);
      },
      [&] { done = true; });
  EXPECT_EQ(view->alphaValue(), 0.0);
  advance(0.49);
  EXPECT_FALSE(done);
  // The extra hundredth brings the clock to exactly 0.5 after the start, so the completion runs
  // now and not a moment before.
  advance(0.01);
  EXPECT_TRUE(done);
  auto groups = sim::animationGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_DOUBLE_EQ(groups[0].completionTime - groups[0].startTime, 0.5);
  EXPECT_NEAR(groups[0].startTime, start, 1e-9);
  EXPECT_TRUE(groups[0].completed);
}

}  // namespace
