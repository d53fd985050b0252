/*
 * Runs an UpdaterController with a delegate that picks channels from a default. It checks that a
 * check fails before the updater starts, and that the simulated record sees the channels as they
 * stand when each check is made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/defaults/user_defaults.h"
#include "platform/sim/services.h"
#include "platform/system/updater.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

class BetaDelegate : public UpdaterDelegate {
 public:
  // The delegate reads isBetaChannel at each call, so the set follows the setting at check time,
  // not at construction.
  std::set<std::string> allowedChannels() const override {
    return UserDefaults::standard().boolForKey("isBetaChannel") ? std::set<std::string>{"beta"}
                                                                 : std::set<std::string>{};
  }
};

TEST_F(SystemServices, UpdaterAsksItsDelegateForChannelsAtEachCheck) {
  UpdaterController updater(false, std::make_shared<BetaDelegate>());
  EXPECT_FALSE(updater.checkForUpdates());  // not started yet
  UpdaterController::setAutomaticallyChecksForUpdates(true);
  EXPECT_TRUE(UserDefaults::standard().boolForKey(kUpdaterAutomaticChecksKey));
  updater.startUpdater();
  // The setting changes after the updater starts, so "beta" in the record shows that the delegate
  // is asked at the check.
  UserDefaults::standard().set("isBetaChannel", true);
  EXPECT_TRUE(updater.checkForUpdates());

  auto r = sim::updaterRecord();
  EXPECT_EQ(r.controllersCreated, 1);
  EXPECT_TRUE(r.started);
  // The record holds one background check and one user check.
  EXPECT_EQ(r.backgroundChecks, 1);
  EXPECT_EQ(r.userChecks, 1);
  EXPECT_EQ(r.channelsAtLastCheck, std::vector<std::string>{"beta"});
}

}  // namespace
