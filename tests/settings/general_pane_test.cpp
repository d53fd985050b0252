// The General pane: the privacy section and the pane's height, crash
// reporting, launch at login as the system has it, and the update rows.
#include <gtest/gtest.h>

#include "platform/sim/services.h"
#include "settings_fixture.h"

namespace orvane_test {
namespace {

using namespace orvane;

// Fixture for the General pane tests: each test starts with the app launched and the settings
// window opened, and pane() and height() read that pane's views.
class GeneralPane : public SettingsTest {
 protected:
  // The base setup runs first, then the app is launched, then the settings button is pressed, so
  // every test finds the General pane already built.
  void SetUp() override {
    SettingsTest::SetUp();
    launch();
    pressSettingsButton();
  }
  GeneralViewController& pane() { return *generalPane(); }
  // Reads the frame's height, as laid out, not the value of any constraint.
  double height(const std::shared_ptr<platform::View>& view) { return view->frame().size.height; }
};

TEST_F(GeneralPane, ThePrivacyDisclosureSetsThePaneHeightAndShowsTheCrashRow) {
  EXPECT_EQ(linesWith(dump(pane()), "Disable crash reporting").size(), 0u);
  // Collapsed, the pane is 258 points high; opening the privacy section raises it to 388, so the
  // section adds 130 points.
  EXPECT_EQ(pane().heightConstraint.constant(), 258);

  ASSERT_TRUE(click(pane(), "Show additional privacy settings"));
  EXPECT_TRUE(stored(PrefKey::showAdditionalPrivacySettings));
  EXPECT_EQ(pane().heightConstraint.constant(), 388);
  // The scroller and the view it scrolls take the same 388 points as the height constraint.
  EXPECT_EQ(height(pane().scrollerView), 388);
  EXPECT_EQ(height(pane().scrolledView), 388);
  // The window takes the pane's new height under its title bar and toolbar.
  EXPECT_EQ(settingsWindowController()->window()->contentRect().size.height,
            388 + platform::SettingsWindowController::kToolbarItemsHeight);
  const auto lines = dump(pane());
  EXPECT_EQ(linesWith(lines, "row 9 \"Privacy:\" | checkbox \"Disable crash reporting\" off id=disableCrashLogs "
                             "action=disableCrashLogs:").size(),
            1u);
  // The section's box stands behind its disclosure row, its row, help and closing rows.
  EXPECT_EQ(linesWith(lines, "box rows 8-11 ").size(), 1u) << testing::PrintToString(lines);

  // The same disclosure is clicked again, this time found by its identifier rather than its title,
  // and it closes the section.
  ASSERT_TRUE(click(pane(), "showAdditionalPrivacySettings"));
  EXPECT_FALSE(stored(PrefKey::showAdditionalPrivacySettings));
  EXPECT_EQ(pane().heightConstraint.constant(), 258);
  EXPECT_EQ(height(pane().scrollerView), 258);
  EXPECT_EQ(linesWith(dump(pane()), "Disable crash reporting").size(), 0u);
  EXPECT_EQ(linesWith(dump(pane()), "box rows").size(), 0u);
}

TEST_F(GeneralPane, DisablingCrashReportingStopsTheClientAndEnablingStartsItAtOnce) {
  ASSERT_TRUE(platform::isCrashReporterRunning());
  ASSERT_TRUE(click(pane(), "Show additional privacy settings"));
  ASSERT_TRUE(click(pane(), "Disable crash reporting"));
  EXPECT_TRUE(stored(PrefKey::disableCrashLogs));
  EXPECT_FALSE(platform::isCrashReporterRunning());
  EXPECT_EQ(control(pane(), "disableCrashLogs")->state, platform::ControlState::on);

  ASSERT_TRUE(click(pane(), "Disable crash reporting"));
  EXPECT_FALSE(stored(PrefKey::disableCrashLogs));
  EXPECT_TRUE(platform::isCrashReporterRunning());
  auto calls = platform::sim::crashReporterCalls();
  // The record holds the first start plus the stop and the restart from the two clicks, so at
  // least three calls; the last two are checked.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_FALSE(calls[calls.size() - 2].start);
  EXPECT_TRUE(calls.back().start && calls.back().accepted);
}

TEST_F(GeneralPane, LaunchAtLoginShowsWhatTheSystemReportsAtTheNextRebuild) {
  auto checkbox = [&] { return control(pane(), "Automatically launch on login")->state == platform::ControlState::on; };
  EXPECT_FALSE(checkbox());
  // macOS 13 and later: the app's login item service.
  platform::sim::setLoginItemStatus(platform::LoginItemStatus::enabled);
  // The system's status changed but the checkbox still shows the old state, because the pane reads
  // it only when it is rebuilt.
  EXPECT_FALSE(checkbox());
  refreshSettingsPanes();
  EXPECT_TRUE(checkbox());
  ASSERT_TRUE(click(pane(), "Automatically launch on login"));
  // Clicking the checked box unregisters the login item, and the checkbox follows at once.
  EXPECT_EQ(platform::mainAppLoginItemStatus(), platform::LoginItemStatus::notRegistered);
  EXPECT_FALSE(checkbox());

  // Before macOS 13: the legacy helper in the user's login jobs.
  platform::sim::setOperatingSystemVersion(12, 0, 0);
  // With the version below 13, the pane reads the user's login jobs instead, and a job labelled
  // with the helper counts as enabled.
  platform::sim::setLoginJobs(platform::Array{platform::Value(
      platform::Dictionary{{"Label", platform::Value(std::string("app.orvane.OrvaneHelper"))},
                           {"OnDemand", platform::Value(true)}})});
  refreshSettingsPanes();
  EXPECT_TRUE(checkbox());
}

TEST_F(GeneralPane, TheUpdateRowsFlipTheirSettingsAndCheckNowWhateverAutomaticChecksAre) {
  ASSERT_TRUE(click(pane(), "Automatically check for updates"));
  EXPECT_FALSE(platform::UpdaterController::automaticallyChecksForUpdates());
  ASSERT_TRUE(click(pane(), "Receive beta updates"));
  EXPECT_TRUE(stored(PrefKey::isBetaChannel));
  // The count is taken first, so the assertion below looks for exactly one more user check.
  const int checks = platform::sim::updaterRecord().userChecks;
  // Automatic checks were turned off above, yet checking now still runs, and it uses the beta
  // channel set a moment earlier.
  ASSERT_TRUE(click(pane(), "Check for Updates Now"));
  EXPECT_EQ(platform::sim::updaterRecord().userChecks, checks + 1);
  EXPECT_EQ(platform::sim::updaterRecord().channelsAtLastCheck, std::vector<std::string>{"beta"});
}

}  // namespace
}  // namespace orvane_test
