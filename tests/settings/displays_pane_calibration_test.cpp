// The upscale peak calibration of the Displays pane, worked through its rows
// on the Norvik 27Q (an automatic peak of 4.0): what the end stores, the
// neutral environment it sets up and restores (colours, Night Shift, True
// Tone), the window brought to the display, and the ends that come from
// elsewhere (another device selected, a second start).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "controls/color.h"
#include "displays_fixture.h"
#include "platform/graphics/color_space.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "platform/widgets/slider.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::Control;
using orvane::PrefKey;

class DisplaysCalibration : public DisplaysPaneTest {
 protected:
  // The Norvik 27Q with a headroom whose automatic peak is 4.0.
  void openNorvik(const std::string& fixture = "status_menu.json") {
    open(fixture);
    norvik = displayNamed("Norvik 27Q");
    ASSERT_TRUE(platform::sim::setExtendedDynamicRange(norvik->identifier, platform::decodeTransfer(4.0),
                                                       platform::decodeTransfer(4.0), 1.0));
    advance(1.0);
    color = orvane::colorController(*norvik);
    ASSERT_TRUE(color);
    ASSERT_NEAR(color->upscalePeak(true), 4.0f, 1e-4f);
    clickEntry("Norvik 27Q");
    ASSERT_TRUE(clickIn("Show upscale peak calibration"));
  }
  ::testing::AssertionResult start() { return clickIn("Start Calibration"); }
  bool slideTo(double value) {
    auto slider = control<platform::Slider>(pane(), "upscalePeakOverride");
    return slider && platform::sim::slide(*slider, value);
  }
  std::optional<platform::Value> override() const {
    return orvane::prefs().object(norvik->prefsKey(PrefKey::upscalePeakOverride));
  }
  std::optional<double> storedColor(Control control) const {
    auto value = orvane::prefs().object(color->prefsKey(control));
    return value ? value->numberAsDouble() : std::nullopt;
  }
  static bool trueToneOn() { return platform::sim::nightShiftState().trueToneEnabled; }
  static bool nightShiftOn() { return platform::sim::nightShiftState().enabled; }

  std::shared_ptr<orvane::Display> norvik;
  std::shared_ptr<orvane::Color> color;
};

TEST_F(DisplaysCalibration, TheEndStoresTheChosenPeakOnlyWhenItDiffersFromTheAutomaticOne) {
  openNorvik();
  orvane::prefs().set(norvik->prefsKey(PrefKey::upscalePeakOverride), 1.6);

  // Done without moving the slider: the override stays.
  ASSERT_TRUE(start());
  EXPECT_EQ(linesWith(rows(), "\"Upscale peak:\" | slider").size(), 1u);
  ASSERT_TRUE(clickIn("Done"));
  EXPECT_EQ(override(), platform::Value(1.6));
  EXPECT_FALSE(pane().calibratingDisplayId);

  // Automatic, then Done: the override goes.
  ASSERT_TRUE(start());
  ASSERT_TRUE(clickIn("Automatic"));
  ASSERT_TRUE(clickIn("Done"));
  EXPECT_FALSE(override());

  // 2.5 against the automatic 4.0 is kept, and is the peak from then on; a cancel changes nothing.
  ASSERT_TRUE(start());
  const auto slider = control<platform::Slider>(pane(), "upscalePeakOverride");
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->minValue(), 1.0);
  EXPECT_EQ(slider->maxValue(), 8.0);  // twice the automatic peak
  ASSERT_TRUE(slideTo(2.5));
  EXPECT_FLOAT_EQ(color->floatValue(Control::softwareBrightness).value_or(0), 2.5f);  // shown at once
  ASSERT_TRUE(clickIn("Done"));
  EXPECT_EQ(override(), platform::Value(2.5));
  EXPECT_FLOAT_EQ(color->upscalePeak(false), 2.5f);
  ASSERT_TRUE(start());
  ASSERT_TRUE(slideTo(3.0));
  ASSERT_TRUE(clickIn("Cancel"));
  EXPECT_EQ(override(), platform::Value(2.5));
  EXPECT_EQ(linesWith(rows(), "\"Upscale peak:\" | text \"2.50 (calibrated)\"").size(), 1u);
}

TEST_F(DisplaysCalibration, ANeutralEnvironmentIsSetUpAndRestoredAndTheWindowComesToTheDisplay) {
  openNorvik();
  platform::sim::setNightShiftFromOutside(true);
  ASSERT_TRUE(trueToneOn());
  color->setValue(Control::temperature, orvane::ControlInput(0.3f));
  color->setValue(Control::softwareBrightness, orvane::ControlInput(0.6f));
  ASSERT_TRUE(start());
  EXPECT_EQ(storedColor(Control::temperature), 0.0);
  EXPECT_EQ(storedColor(Control::softwareBrightness), 1.0);
  EXPECT_FALSE(nightShiftOn());
  EXPECT_FALSE(trueToneOn());
  // The window's centre is the centre of the display's visible frame.
  const auto screen = platform::screenForDisplay(norvik->identifier);
  ASSERT_TRUE(screen);
  const auto frame = required(pane().view()->window(), "window of the pane")->frame();
  EXPECT_DOUBLE_EQ(frame.minX() + frame.size.width / 2, screen->visibleFrame.minX() + screen->visibleFrame.size.width / 2);
  EXPECT_DOUBLE_EQ(frame.minY() + frame.size.height / 2, screen->visibleFrame.minY() + screen->visibleFrame.size.height / 2);

  // The gamma, at its neutral value at the start, is changed meanwhile: the end does not put it back.
  color->setValue(Control::gamma, orvane::ControlInput(0.2f));
  ASSERT_TRUE(clickIn("Done"));
  EXPECT_NEAR(*required(storedColor(Control::temperature), "stored temperature", {}), 0.3, 1e-6);
  EXPECT_NEAR(*required(storedColor(Control::gamma), "stored gamma", {}), 0.2, 1e-6);
  EXPECT_EQ(storedColor(Control::softwareBrightness), 1.0);
  EXPECT_TRUE(nightShiftOn());
  EXPECT_TRUE(trueToneOn());
}

TEST_F(DisplaysCalibration, WithoutTheNeutralEnvironmentOnlyTheBrightnessIsSet) {
  openNorvik();
  platform::sim::setNightShiftFromOutside(true);
  color->setValue(Control::temperature, orvane::ControlInput(0.3f));
  ASSERT_TRUE(clickIn("Calibrate in a neutral environment"));
  EXPECT_FALSE(pane().isCalibrationDefaultEnvironment);
  ASSERT_TRUE(start());
  // While it runs the environment cannot be switched.
  pane().toggleCalibrationDefaultEnvironment(nullptr);
  EXPECT_FALSE(pane().isCalibrationDefaultEnvironment);
  EXPECT_NEAR(*required(storedColor(Control::temperature), "stored temperature", {}), 0.3, 1e-6);
  EXPECT_EQ(storedColor(Control::softwareBrightness), 1.0);
  EXPECT_TRUE(nightShiftOn());
  EXPECT_TRUE(trueToneOn());
  ASSERT_TRUE(clickIn("Done"));
  EXPECT_NEAR(*required(storedColor(Control::temperature), "stored temperature", {}), 0.3, 1e-6);
  EXPECT_TRUE(nightShiftOn());
  EXPECT_TRUE(trueToneOn());
}

TEST_F(DisplaysCalibration, SelectingAnotherDeviceCancelsAndRestoresOnce) {
  openNorvik();
  color->setValue(Control::temperature, orvane::ControlInput(0.3f));
  ASSERT_TRUE(start());
  ASSERT_TRUE(slideTo(2.0));
  clickEntry("Color LCD");
  EXPECT_FALSE(pane().calibratingDisplayId);
  EXPECT_FALSE(override());
  EXPECT_NEAR(*required(storedColor(Control::temperature), "stored temperature", {}), 0.3, 1e-6);
  EXPECT_TRUE(trueToneOn());
  EXPECT_EQ(pane().deviceSelectorScrolledView->subviews().size(), 1u);
  std::size_t grids = 0;
  for (auto& view : pane().scrolledView->subviews()) grids += platform::objectAs<platform::GridView>(view) != nullptr;
  EXPECT_EQ(grids, 1u);
  // Nothing is restored a second time.
  platform::sim::setTrueToneFromOutside(false);
  pane().rebuildPane();
  clickEntry("Norvik 27Q");
  EXPECT_FALSE(trueToneOn());
}

TEST_F(DisplaysCalibration, ASecondStartIsIgnored) {
  openNorvik();
  ASSERT_TRUE(start());
  EXPECT_FALSE(trueToneOn());
  // A start for the built-in display while the Norvik 27Q calibrates.
  auto other = platform::Button::push("Start Calibration", "startCalibrate:");
  other->tag = displayNamed("Color LCD")->tagNumber;
  pane().startCalibrate(other.get());
  EXPECT_EQ(pane().calibratingDisplayId, norvik->identifier);
  ASSERT_TRUE(clickIn("Done"));
  EXPECT_TRUE(trueToneOn());  // what the first start saved
}

TEST_F(DisplaysCalibration, WithoutNightShiftItsRestoreStateIsOff) {
  // status_menu.json's displays on a Mac that offers neither Night Shift nor True Tone.
  std::ifstream in(std::string(ORVANE_TEST_DATA_DIR) + "/machines/status_menu.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(text.find(R"("nightShift": {"supported": true)"), std::string::npos);
  text.replace(text.find(R"("nightShift": {"supported": true)"), 32, R"("nightShift": {"supported": false)");
  text.replace(text.find(R"("trueTone": {"supported": true)"), 30, R"("trueTone": {"supported": false)");
  const auto path = home() / "no_night_shift.json";
  std::ofstream(path) << text;
  openNorvik(path.string());
  ASSERT_TRUE(start());
  EXPECT_EQ(pane().calibrationRestoreNightShiftState, false);
  EXPECT_EQ(pane().calibrationRestoreTrueToneState, false);
  ASSERT_TRUE(clickIn("Done"));
  EXPECT_FALSE(nightShiftOn());
  EXPECT_FALSE(pane().calibrationRestoreNightShiftState);
}

}  // namespace
}  // namespace orvane_test
