// Ambient-light compensation around the app's brightness changes, the
// display's brightness controller and whether its tables may be used, on the
// controls fixture Mac.
#include <gtest/gtest.h>

#include "controls/controls_fixture.h"
#include "support/recorded.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

// Fixture for one launched app: SetUp fixes `panel` and the time mark that calls() filters on, so
// each test sees only the ambient-light calls it caused itself.
class AutoBrightnessTest : public ControlsTest {
 protected:
  // The base SetUp must run before launch(), and `since` is taken last so the calls made while
  // launching fall before the mark and are left out.
  void SetUp() override {
    ControlsTest::SetUp();
    launch();
    panel = display(kPanel);
    since = now();
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    // A call stamped exactly at `since` still counts; each kept call is turned into its text form,
    // such as "query 1 on", in recorded order.
    for (auto& call : sim::ambientLightCalls())
      if (call.time >= since) out.push_back(sim::describeAmbientLightCall(call));
    return out;
  }
  // Reads the system's state of the panel rather than the app's, so the assertions see what the
  // suspensions really did.
  bool compensating() const { return systemDisplay(kPanel).ambientLightCompensationEnabled; }

  std::shared_ptr<Display> panel;
  double since = 0;
};

// A query (nullopt) that honours a suspension reports compensation as on while that suspension
// holds; one that ignores it reports the system's real state.
TEST_F(AutoBrightnessTest, AQueryCountsASuspensionAsOnOnlyWhenHonoured) {
  using Seek = Display::SeekSuspension;
  using Up = Display::UpscalingSuspension;
  using Read = Display::ReadBack;
  // The system state goes off here, which the ASSERT on the next line confirms before the queries
  // run.
  panel->suspendAutoBrightnessForControllerSeek();
  ASSERT_FALSE(compensating());
  EXPECT_TRUE(panel->setAutoBrightness(std::nullopt, Seek::honour, Up::honour, Read::read));
  EXPECT_FALSE(panel->setAutoBrightness(std::nullopt, Seek::ignore, Up::honour, Read::read)) << "the real state";
  EXPECT_FALSE(panel->setAutoBrightness(std::nullopt, Seek::ignore, Up::honour, Read::skip));
  // Asking for true with both suspensions ignored switches compensation on in the system, not just
  // in the answer.
  EXPECT_TRUE(panel->setAutoBrightness(true, Seek::ignore, Up::ignore, Read::read));
  EXPECT_TRUE(compensating());
  // A display without compensation answers false and is left alone.
  const auto before = sim::ambientLightCalls().size();
  // kStudio's call returns false and adds nothing to the recorded ambient-light calls, as the size
  // comparison with `before` shows.
  EXPECT_FALSE(display(kStudio)->setAutoBrightness(true, Seek::honour, Up::honour, Read::read));
  EXPECT_EQ(sim::ambientLightCalls().size(), before);
}

TEST_F(AutoBrightnessTest, OverlappingSuspensionsSwitchBackOnlyWhenBothEnded) {
  auto a = apple(kPanel);
  auto c = color(kPanel);
  panel->suspendAutoBrightnessForUpscaling();
  panel->suspendAutoBrightnessForControllerSeek();
  // Two suspensions give only one query and one switch-off: the second suspension adds no call.
  EXPECT_EQ(calls(), (std::vector<std::string>{"query 1 on", "enable 1 off"}));
  // Ending the seek clears only its own flag; compensation comes back only with the upscaling
  // restore below.
  panel->restoreAutoBrightnessAfterSeek(a, Control::hardwareBrightness);
  EXPECT_FALSE(panel->restoreState.autoBrightnessDisabledForControllerSeek);
  EXPECT_FALSE(compensating()) << "upscaling still keeps it off";
  panel->restoreAutoBrightnessAfterUpscaling(c);
  EXPECT_TRUE(compensating());
  // The one restore queries, switches on and then resets all displays once.
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"query 1 on", "enable 1 off", "query 1 off", "enable 1 on", "resetAll"}));

  // Compensation already off: nothing to suspend.
  ASSERT_FALSE(panel->setAutoBrightness(false, Display::SeekSuspension::ignore, Display::UpscalingSuspension::ignore,
                                       Display::ReadBack::skip));
  // With compensation already off, the suspension leaves the seek flag unset, so no later restore
  // switches it on.
  panel->suspendAutoBrightnessForControllerSeek();
  EXPECT_FALSE(panel->restoreState.autoBrightnessDisabledForControllerSeek);
}

TEST_F(AutoBrightnessTest, ASeekSuspendsCompensationAndANewSeekBeforeTheRestoreCancelsIt) {
  auto a = apple(kPanel);
  // Runs the clock in small steps until the native-brightness seek has ended; the time it ended.
  auto seekEnd = [&] {
    for (int i = 0; i < 500 && a->seekerToken->value; ++i) advance(0.01);
    EXPECT_FALSE(a->seekerToken->value);
    return now();
  };
  // Setting the hardware brightness through apple(kPanel) starts a native-brightness seek, and one
  // 0.01 s step later the suspension is in place.
  a->setValue(Control::hardwareBrightness, ControlInput(0.9f));
  advance(0.01);
  EXPECT_TRUE(panel->restoreState.autoBrightnessDisabledForControllerSeek);
  EXPECT_FALSE(compensating()) << "off while the app moves the brightness";
  const double firstEnd = seekEnd();
  // A new seek before the restore is due: the restore finds it running and does nothing.
  advance(firstEnd + 1.9 - now());
  // This second seek starts 1.9 s after the first one ended, just before the 2.0 s restore is due.
  a->setValue(Control::hardwareBrightness, ControlInput(0.1f));
  // At 2.05 s after the first end the restore has come and gone without switching compensation on,
  // because the second seek still runs.
  advance(firstEnd + 2.05 - now());
  ASSERT_TRUE(a->seekerToken->value) << "the second seek still runs";
  EXPECT_FALSE(compensating());
  EXPECT_TRUE(panel->restoreState.autoBrightnessDisabledForControllerSeek);
  const double secondEnd = seekEnd();
  // 1.95 s after the second end compensation is still off; the 0.1 s step below crosses the 2.0 s
  // mark.
  advance(secondEnd + 1.95 - now());
  EXPECT_FALSE(compensating());
  advance(0.1);
  EXPECT_TRUE(compensating());
  EXPECT_FALSE(panel->restoreState.autoBrightnessDisabledForControllerSeek);
  // One suspension, one restore with one reset of all displays, 2.0 s after the last seek ended.
  EXPECT_EQ(calls(), (std::vector<std::string>{"query 1 on", "enable 1 off", "query 1 off", "enable 1 on", "resetAll"}));
  // The tolerance of 0.011 covers seekEnd's 0.01 s steps: secondEnd can be up to one step late, so
  // the measured gap lies between 1.99 and 2.0 s.
  EXPECT_NEAR(lastRecorded(sim::ambientLightCalls(), "the ambient-light calls").time - secondEnd, 2.0, 0.011);
}

TEST_F(AutoBrightnessTest, UpscalingSuspendsCompensationUntilTwoSecondsAfterItEnds) {
  auto c = color(kPanel);
  // With a peak override and the upscale flag set before refresh(), a software brightness of 1.3
  // counts as upscaling.
  setDisplayPref(kPanel, PrefKey::upscalePeakOverride, platform::Value(1.6f));
  c->isHDRUpscale = true;
  c->refresh();
  c->setValue(Control::softwareBrightness, ControlInput(1.3f), Controller::Transition::instant);
  EXPECT_TRUE(panel->restoreState.autoBrightnessDisabledForUpscaling);
  EXPECT_FALSE(compensating());
  // Going back to 1.0 ends the upscaling; `ended` marks the moment the 2.0 s delay is measured
  // from.
  c->setValue(Control::softwareBrightness, ControlInput(1.0f), Controller::Transition::instant);
  const double ended = now();
  advance(1.99);
  EXPECT_FALSE(compensating());
  advance(0.02);
  EXPECT_TRUE(compensating());
  // The tolerance of 1e-6 shows the restore runs exactly 2.0 s after the end, not at the next 0.01
  // s step.
  EXPECT_NEAR(lastRecorded(sim::ambientLightCalls(), "the ambient-light calls").time - ended, 2.0, 1e-6);

  // The per-display setting leaves compensation on during upscaling.
  setDisplayPref(kPanel, PrefKey::allowAppleAutoBrightnessDuringXDRUpscale, platform::Value(true));
  // The same 1.3 that suspended compensation above now leaves it on.
  c->setValue(Control::softwareBrightness, ControlInput(1.3f), Controller::Transition::instant);
  EXPECT_TRUE(compensating());
}

TEST_F(AutoBrightnessTest, TheBrightnessControllerIsCombinedElseHardwareElseSoftwareElseNone) {
  // The combined-brightness controller comes first when the display has one.
  auto [combinedControl, combinedController] = panel->brightnessController();
  EXPECT_EQ(combinedControl, Control::combinedBrightness);
  EXPECT_EQ(combinedController, panel->controller[Control::combinedBrightness]);
  EXPECT_TRUE(combinedController);
  // Without combined brightness the system brightness stands for it.
  setDisplayPref(kPanel, PrefKey::disableCombinedBrightness, platform::Value(true));
  // A changed setting takes effect only once setupControllers() is run again.
  panel->setupControllers();
  auto [panelControl, panelController] = panel->brightnessController();
  EXPECT_EQ(panelControl, Control::hardwareBrightness);
  EXPECT_EQ(panelController, apple(kPanel));
  // The plain monitor without its DDC controller.
  setDisplayPref(kPlain, PrefKey::disableDDC, platform::Value(true));
  display(kPlain)->setupControllers();
  auto [plainControl, plainController] = display(kPlain)->brightnessController();
  EXPECT_EQ(plainControl, Control::softwareBrightness);
  EXPECT_EQ(plainController, color(kPlain));
  setDisplayPref(kPlain, PrefKey::disableSoftwareAdjustments, platform::Value(true));
  display(kPlain)->setupControllers();
  auto [noneControl, noneController] = display(kPlain)->brightnessController();
  // With no controller left the control answered is still combinedBrightness, and only the empty
  // controller shows the absence, so a caller has to test the controller.
  EXPECT_EQ(noneControl, Control::combinedBrightness);
  EXPECT_FALSE(noneController);
}

TEST_F(AutoBrightnessTest, ColourManipulationNeedsTablesAndNoSettingAgainstIt) {
  struct Case {
    const char* name;
    std::optional<PrefKey> displaySetting, appSetting;
    bool allowed;
  };
  const Case cases[] = {
      {"nothing set", std::nullopt, std::nullopt, true},
      {"software adjustments off", PrefKey::disableSoftwareAdjustments, std::nullopt, false},
      {"colour manipulation off", PrefKey::disableColorManipulation, std::nullopt, false},
      {"off for all displays", std::nullopt, PrefKey::disableColorManipulationForAllDisplays, false},
  };
  auto plain = display(kPlain);
  // Each case first removes all three settings, so one case's setting cannot leak into the next.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (PrefKey key : {PrefKey::disableSoftwareAdjustments, PrefKey::disableColorManipulation})
      prefs().remove(plain->prefsKey(key));
    // The app-wide key comes from prefsKey without a display, unlike the per-display keys removed
    // above.
    prefs().remove(prefsKey(PrefKey::disableColorManipulationForAllDisplays));
    if (k.displaySetting) setDisplayPref(kPlain, *k.displaySetting, platform::Value(true));
    if (k.appSetting) setAppPref(*k.appSetting, platform::Value(true));
    // Each of the three settings alone forbids colour manipulation; with none set it is allowed.
    EXPECT_EQ(plain->isColorManipulationAllowed(), k.allowed);
  }
}

}  // namespace
}  // namespace orvane_test
