// Screensaver dimming, the backlight refresh and the lift after wake, on the
// virtual clock.
#include <gtest/gtest.h>

#include "controls/combined.h"
#include "controls/controls_fixture.h"
#include "controls/ddc.h"
#include "controls/screensaver_dimming.h"
#include "platform/sim/monitor.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

// Fixture for the screensaver tests: the base set-up runs, then launch(); dimTo switches
// screensaver dimming on for a display and stores the level it dims to.
class ScreensaverTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    launch();
  }
  void dimTo(std::uint32_t id, float level) {
    setDisplayPref(id, PrefKey::isDimBrightnessOnScreenSaver, platform::Value(true));
    setDisplayPref(id, PrefKey::dimBrightnessOnScreenSaverTo, platform::Value(level));
  }
  // This dereferences without a check, so it is only used for displays whose colour controller
  // holds a software brightness.
  float software(std::uint32_t id) { return *color(id)->floatValue(Control::softwareBrightness); }
};

TEST_F(ScreensaverTest, DisplaysDimToTheirLevelWithTheMainDisplaysFloorAndComeBack) {
  // The panel (main) and the plain monitor are dimmed in software only.
  setDisplayPref(kPanel, PrefKey::disableHardwareBrightness, platform::Value(true));
  setDisplayPref(kPlain, PrefKey::disableDDC, platform::Value(true));
  for (auto id : {kPanel, kPlain}) display(id)->setupControllers();
  // With hardware brightness disabled, the panel's brightness goes through the software control,
  // so software() can read it.
  ASSERT_EQ(display(kPanel)->brightnessController().first, Control::softwareBrightness);
  auto studio = required(combinedController(*display(kStudio)), "combined controller of display 2", {});
  // The studio display starts at 0.05, below the 0.1 target, to show that dimming never raises a
  // display.
  studio->setValue(Control::combinedBrightness, ControlInput(0.05f), Controller::Transition::instant);
  for (auto id : {kPanel, kPlain, kStudio}) dimTo(id, 0.1f);

  dimForScreensaver();
  advance(2.0);
  // The main panel stops at 0.3 instead of 0.1, because of the main display's floor; the secondary
  // plain display reaches the full 0.1.
  EXPECT_FLOAT_EQ(software(kPanel), 0.3f);
  EXPECT_FLOAT_EQ(software(kPlain), 0.1f);
  EXPECT_NEAR(tablesPeak(tables(kPlain)), 0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(*studio->floatValue(Control::combinedBrightness), 0.05f) << "already below: untouched";
  // An untouched display stores no restore value, so there is nothing to give back after the
  // screensaver.
  EXPECT_FALSE(display(kStudio)->restoreState.dimBrightnessOnScreensaverRestoreValue);

  // Not while a reconfiguration is pending: the pass gives it back at its end.
  app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  refreshBacklightState();
  advance(0.5);
  // Half a second later the panel is still dimmed, because the restore waits for the pending pass.
  EXPECT_FLOAT_EQ(software(kPanel), 0.3f);
  advance(3.0);
  EXPECT_FLOAT_EQ(software(kPanel), 1.0f);
  EXPECT_FLOAT_EQ(software(kPlain), 1.0f);
  // Once the brightness is given back the restore value is cleared, so a later refresh cannot
  // restore it twice.
  EXPECT_FALSE(display(kPanel)->restoreState.dimBrightnessOnScreensaverRestoreValue);
  EXPECT_FLOAT_EQ(*studio->floatValue(Control::combinedBrightness), 0.05f);

  // After wake nearly black brightness is lifted to 0.15; 0.15 itself is left.
  color(kPlain)->setValue(Control::softwareBrightness, ControlInput(0.05f), Controller::Transition::instant);
  color(kPanel)->setValue(Control::softwareBrightness, ControlInput(0.15f), Controller::Transition::instant);
  raiseDimmedBrightnessAfterWake();
  EXPECT_FLOAT_EQ(software(kPlain), 0.15f);
  EXPECT_FLOAT_EQ(software(kPanel), 0.15f);
  // The studio display, still at its own 0.05, is lifted through its combined control in the same
  // way.
  EXPECT_FLOAT_EQ(*studio->floatValue(Control::combinedBrightness), 0.15f);
}

TEST_F(ScreensaverTest, WithNoStoredLevelADisplayDimsToHalf) {
  // The panel (main) and the plain monitor in software only, as above.
  setDisplayPref(kPanel, PrefKey::disableHardwareBrightness, platform::Value(true));
  setDisplayPref(kPlain, PrefKey::disableDDC, platform::Value(true));
  for (auto id : {kPanel, kPlain}) display(id)->setupControllers();
  struct Case {
    const char* what;
    std::uint32_t id;
    std::optional<float> storedLevel;
    float before, dimmed;
  };
  // Without a stored level the target is 0.5: the main panel lands at 0.5 because it is above the
  // 0.3 floor, a display already at 0.4 keeps 0.4, and a stored 0.2 is used as given.
  const Case cases[] = {
      {"secondary, nothing stored", kPlain, std::nullopt, 1.0f, 0.5f},
      {"main, nothing stored: above the main display's floor", kPanel, std::nullopt, 1.0f, 0.5f},
      {"secondary, nothing stored, already lower", kPlain, std::nullopt, 0.4f, 0.4f},
      {"secondary, a stored level", kPlain, 0.2f, 1.0f, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setDisplayPref(c.id, PrefKey::isDimBrightnessOnScreenSaver, platform::Value(true));
    if (c.storedLevel)
      setDisplayPref(c.id, PrefKey::dimBrightnessOnScreenSaverTo, platform::Value(*c.storedLevel));
    else
      prefs().remove(display(c.id)->prefsKey(PrefKey::dimBrightnessOnScreenSaverTo));
    color(c.id)->setValue(Control::softwareBrightness, ControlInput(c.before), Controller::Transition::instant);
    dimForScreensaver();
    advance(2.0);
    EXPECT_FLOAT_EQ(software(c.id), c.dimmed);
    EXPECT_NEAR(tablesPeak(tables(c.id)), c.dimmed, 1e-5f);
    refreshBacklightState();
    advance(3.0);
    EXPECT_FLOAT_EQ(software(c.id), c.before) << "given back after the screensaver";
    // Switching dimming off again means the next case on the same display starts from a clean
    // state.
    setDisplayPref(c.id, PrefKey::isDimBrightnessOnScreenSaver, platform::Value(false));
  }
}

TEST_F(ScreensaverTest, TheNativeBrightnessOfTheMainDisplayIsFlooredAt0Point1) {
  setDisplayPref(kPanel, PrefKey::disableCombinedBrightness, platform::Value(true));
  display(kPanel)->setupControllers();
  // With combined brightness disabled, the panel's brightness goes through its native hardware
  // control, not the colour tables.
  ASSERT_EQ(display(kPanel)->brightnessController().first, Control::hardwareBrightness);
  dimTo(kPanel, 0.0f);
  dimForScreensaver();
  advance(2.0);
  // The target of 0.0 is raised to 0.1 on the main display's native brightness, and the 0.5 held
  // before dimming is kept as the restore value.
  EXPECT_NEAR(systemDisplay(kPanel).brightness, 0.1, 1e-6);
  EXPECT_FLOAT_EQ(*display(kPanel)->restoreState.dimBrightnessOnScreensaverRestoreValue, 0.5f);
}

// Fixture that boots the default machine description and launches the app with a 3.0 start-up,
// instead of using the controls fixture.
class ScreensaverBacklightTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp(3.0);
  }
  void TearDown() override {
    // The app is released before the base tear-down runs.
    app.reset();
    AppTest::TearDown();
  }
};

TEST_F(ScreensaverBacklightTest, ASecondaryBacklightIsSwitchedOffAndOnAgain) {
  auto helmar = knownDisplay(3);
  prefs().set(helmar->prefsKey(PrefKey::ddcBacklightOffWhenScreenSaverNonMain), true);
  dimForScreensaver();
  // The off flag is set at once, while the monitor is only written after the clock advances.
  EXPECT_TRUE(helmar->restoreState.backlightScreenSaverOff);
  advance(3.0);
  // The monitor's register 0xD6 reads 4 after the switch-off and 1 after it is switched back on.
  EXPECT_EQ(sim::monitorValue(3, 0xD6), 4);
  refreshBacklightState();
  EXPECT_FALSE(helmar->restoreState.backlightScreenSaverOff);
  advance(1.0);
  EXPECT_EQ(sim::monitorValue(3, 0xD6), 1) << "on at once";
  // The repeat 2.0 s later asks for the same value, which the DDC write path
  // does not send twice: the monitor stays on and nothing else reaches it.
  const auto traffic = sim::i2cTraceOf(3).size();
  advance(2.5);
  EXPECT_EQ(sim::monitorValue(3, 0xD6), 1);
  EXPECT_EQ(sim::i2cTraceOf(3).size(), traffic);
  EXPECT_TRUE(helmar->backlightState);
  // The main display's backlight is never switched off.
  EXPECT_TRUE(knownDisplay(1)->backlightState);
}

}  // namespace
}  // namespace orvane_test
