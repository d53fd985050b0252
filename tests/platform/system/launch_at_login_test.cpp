/*
 * Drives the main app's login item and a helper's login job through the simulated services.
 * Registration enables the item, a refused unregistration leaves it enabled, and the helper
 * appears in the job list only while it is enabled.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/services.h"
#include "platform/system/launch_at_login.h"
#include "support/results.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, LoginItemRegistersAndReportsRefusals) {
  // Before anything is registered, there is nothing to unregister, so the call fails.
  EXPECT_FALSE(unregisterMainAppLoginItem());
  ASSERT_TRUE(orvane_test::succeeded(registerMainAppLoginItem()));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);
  sim::setLoginItemFailures(false, true);
  const auto refused = unregisterMainAppLoginItem();
  EXPECT_FALSE(refused);
  EXPECT_FALSE(orvane_test::reasonOf(refused).empty());
  // A refused unregistration carries a reason and leaves the item enabled.
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);

  // The legacy helper appears in the job list while enabled.
  const std::string helper = "app.orvane.OrvaneHelper";
  ASSERT_TRUE(setLoginHelperEnabled(helper, true));
  auto jobs = loginJobDictionaries();
  ASSERT_TRUE(jobs && jobs->size() == 1);
  EXPECT_EQ(jobs->at(0), Value(Dictionary{{"Label", helper}, {"OnDemand", true}}));
  ASSERT_TRUE(setLoginHelperEnabled(helper, false));
  EXPECT_TRUE(loginJobDictionaries()->empty());
  // With no job list at all, enabling the helper fails.
  sim::setLoginJobs(std::nullopt);
  EXPECT_FALSE(setLoginHelperEnabled(helper, true));
}

}  // namespace
