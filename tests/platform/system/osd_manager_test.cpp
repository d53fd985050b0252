/*
 * Checks that the shared on-screen display manager records each image it shows, with its arguments
 * and the virtual time. It also checks that the shared manager is null once the simulated display
 * service is made unavailable.
 */
#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/system/osd_manager.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, OSDShowsAreRecordedWhileTheManagerExists) {
  advance(2.5);
  ASSERT_NE(OSDManager::shared(), nullptr);
  // This call passes chiclet counts, so its record has a level of 32 filled out of 64.
  OSDManager::shared()->showImage(OSDImageNumber::brightness, 2, 500, 1000, 32, 64, false);
  // Without chiclet counts, the record has no level.
  OSDManager::shared()->showImage(OSDImageNumber::volume, 3, 500, 1000);
  sim::setOSDAvailable(false);
  EXPECT_EQ(OSDManager::shared(), nullptr);

  auto shows = sim::osdShows();
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0].image, OSDImageNumber::brightness);
  EXPECT_TRUE(shows[0].withLevel);
  EXPECT_EQ(shows[1].image, OSDImageNumber::volume);
  EXPECT_FALSE(shows[1].withLevel);
  EXPECT_EQ(shows[0].displayID, 2u);
  EXPECT_EQ(shows[0].priority, 500);
  EXPECT_EQ(shows[0].msecUntilFade, 1000);
  EXPECT_EQ(shows[0].filledChiclets, 32);
  EXPECT_EQ(shows[0].totalChiclets, 64);
  // The time is the virtual epoch plus the 2.5 seconds advanced at the start.
  EXPECT_DOUBLE_EQ(shows[0].time, sim::kVirtualEpoch + 2.5);
}

}  // namespace
