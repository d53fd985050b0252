// Combined brightness on the virtual clock: the bands and the split, the wire
// and the tables of a DDC monitor under it, the sync from the hardware, the
// step's on-screen indicator, the headroom rule of XDR displays and the DDC
// backlight rule.
#include <gtest/gtest.h>

#include "controls/combined.h"
#include "controls/controls_fixture.h"
#include "controls/ddc.h"
#include "platform/graphics/screens.h"
#include "platform/sim/monitor.h"
#include "platform/sim/services.h"
#include "platform/system/osd_manager.h"
#include "platform/widgets/image_view.h"
#include "support/recorded.h"
#include "ui/native_osd.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

struct Split {
  float x, software, hardware;
};

void expectSplits(const Combined& combined, std::initializer_list<Split> splits) {
  for (const auto& s : splits) {
    auto [software, hardware] = combined.splitValue(s.x);
    ASSERT_TRUE(software && hardware) << s.x;
    EXPECT_NEAR(*software, s.software, 1e-5f) << "software at " << s.x;
    EXPECT_NEAR(*hardware, s.hardware, 1e-5f) << "hardware at " << s.x;
  }
}

class CombinedTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    launch();
    combined = combinedController(*display(kPanel));
    ASSERT_TRUE(combined);
  }
  std::shared_ptr<Combined> combined;
};

TEST_F(CombinedTest, NativeLayoutSplitsAndTheLastMatchingBandWins) {
  expectSplits(*combined, {{0, 0, 0}, {0.003f, 0, 0}, {0.1f, 0.095f / 0.195f, 0.01f}, {0.2f, 1, 0.01f}, {1, 1, 1}});
  EXPECT_FLOAT_EQ(entryAt(combined->recordOf(Control::combinedBrightness).slider->snapTo, "Min HW", "snap point"), 0.2f);

  // Upscaling (nothing in this build sets it): 1.0 to 1.6 drives the tables above 1.
  auto c = color(kPanel);
  setDisplayPref(kPanel, PrefKey::upscalePeakOverride, platform::Value(1.6f));
  c->isHDRUpscale = true;
  c->refresh();
  combined->refresh();
  EXPECT_FLOAT_EQ(combined->recordOf(Control::combinedBrightness).maxValue.value(), 1.6f);
  EXPECT_FLOAT_EQ(entryAt(combined->recordOf(Control::combinedBrightness).slider->snapTo, "Max HW", "snap point"), 1.0f);
  expectSplits(*combined, {{1.3f, 1.3f, 1}, {1.0f, 1, 1}});

  // Without its hardware half the scale runs over the software alone, to its maximum.
  combined->hardwareSubController.reset();
  combined->refresh();
  EXPECT_FLOAT_EQ(combined->recordOf(Control::combinedBrightness).maxValue.value(), 1.6f);
  EXPECT_NEAR(*combined->splitValue(0.5f).first, 0.8f, 1e-5f);
}

// A drag within an eightieth of the scale of "Min HW" lands on it; one a hair
// further off stays where it was let go.
TEST_F(CombinedTest, ADragSnapsToTheHardwareMarkWithinAnEightiethOfTheScale) {
  auto slider = required(combined->recordOf(Control::combinedBrightness).slider, "the combined slider");
  slider->makeView(false);
  for (auto [to, value] : {std::pair{0.2124f, 0.2f}, {0.1876f, 0.2f}, {0.2126f, 0.2126f}, {0.1874f, 0.1874f}}) {
    SCOPED_TRACE(to);
    ASSERT_TRUE(sim::slide(*slider->keenSlider, to));
    EXPECT_NEAR(*combined->floatValue(Control::combinedBrightness), value, 1e-6f);
  }
}

TEST_F(CombinedTest, AnOutsideHardwareChangeIsMappedBackOntoTheScale) {
  combined->setValue(Control::combinedBrightness, ControlInput(0.1f), Controller::Transition::instant);
  advance(1.0);
  ASSERT_NEAR(*color(kPanel)->floatValue(Control::softwareBrightness), 0.095f / 0.195f, 1e-5f);
  ASSERT_NEAR(systemDisplay(kPanel).brightness, 0.01, 1e-6);
  ASSERT_TRUE(sim::setBrightnessFromOutside(kPanel, 0.5));
  advance(0.1);
  EXPECT_NEAR(*combined->floatValue(Control::combinedBrightness), 0.59596f, 1e-5f);
  EXPECT_NEAR(systemDisplay(kPanel).brightness, 0.5, 1e-6) << "the hardware is not moved";
  advance(1.0);
  EXPECT_FLOAT_EQ(*color(kPanel)->floatValue(Control::softwareBrightness), 1.0f) << "software raised to full";
  EXPECT_NEAR(prefs().floatForKey(combined->prefsKey(Control::combinedBrightness)), 0.59596f, 1e-5f);

  // No sync while the combined value moves.
  combined->setValue(Control::combinedBrightness, ControlInput(0.3f));
  apple(kPanel)->record(Control::hardwareBrightness).value = 0.9f;
  combined->syncFromHardware();
  EXPECT_FLOAT_EQ(*combined->floatValue(Control::combinedBrightness), 0.3f);
}

// With the indicator setting on, a brightness step over the gamma tables shows
// the level of the whole scale and, only beyond the hardware's own range, a
// chevron a point off the bezel's centre line: down below "Min HW" (0.2), up
// above "Max HW" (1.0). At either mark itself there is none.
TEST_F(CombinedTest, TheStepIndicatorShowsAChevronOnlyBeyondTheHardwareRange) {
  auto c = color(kPanel);
  setDisplayPref(kPanel, PrefKey::upscalePeakOverride, platform::Value(1.6f));
  c->isHDRUpscale = true;
  c->refresh();
  combined->refresh();
  ASSERT_FLOAT_EQ(combined->recordOf(Control::combinedBrightness).maxValue.value(), 1.6f);
  const auto screen = platform::screenForDisplay(kPanel);
  ASSERT_TRUE(screen);
  // The visible icon windows of the on-screen display on the panel.
  auto iconWindows = [] {
    std::vector<std::shared_ptr<platform::Window>> out;
    for (auto& w : sim::openWindows())
      if (auto view = std::dynamic_pointer_cast<platform::ImageView>(w->contentView());
          view && w->isVisible() && view->tag == kPanel)
        out.push_back(w);
    return out;
  };

  struct Case {
    bool indicator;
    float from, to;    // the combined value before and after one fine step down (to the grid of 1.6 / 64)
    int filled;        // of 64
    const char* icon;  // empty: no icon window
    double offset;
  };
  const Case cases[] = {
      {true, 1.06f, 1.025f, 41, "chevron.up", 1},
      {true, 1.035f, 1.0f, 40, "", 0},
      {true, 0.235f, 0.2f, 8, "", 0},
      {true, 0.21f, 0.175f, 7, "chevron.down", -1},
      {false, 0.21f, 0.175f, 7, "", 0},  // the plain bezel without the setting
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.to) + (k.indicator ? "" : " without the indicator"));
    setAppPref(PrefKey::showOSDColorTableManipulatedBrightnessIndicator, platform::Value(k.indicator));
    combined->setValue(Control::combinedBrightness, ControlInput(k.from), Controller::Transition::instant);
    advance(3.0);  // the last step's windows have faded
    const std::size_t shows = sim::osdShowCount();
    EXPECT_TRUE(combined->stepValue(Control::combinedBrightness, Controller::StepDirection::down,
                                    Controller::StepSize::fine, Controller::StepFeedback::shown));
    ASSERT_EQ(*combined->floatValue(Control::combinedBrightness), k.to);
    ASSERT_EQ(sim::osdShowCount(), shows + 1);
    const auto bezel = lastRecorded(sim::osdShows(), "the bezels shown");
    EXPECT_EQ(bezel.displayID, kPanel);
    EXPECT_EQ(bezel.image, platform::OSDImageNumber::brightness);
    EXPECT_EQ(bezel.totalChiclets, 6400);
    EXPECT_EQ(bezel.filledChiclets, k.filled * 100);
    const auto windows = iconWindows();
    if (*k.icon == '\0') {
      EXPECT_TRUE(windows.empty()) << std::dynamic_pointer_cast<platform::ImageView>(windows[0]->contentView())->image->name;
      continue;
    }
    ASSERT_EQ(windows.size(), 1u);
    auto view = std::dynamic_pointer_cast<platform::ImageView>(windows[0]->contentView());
    ASSERT_TRUE(view->image);
    EXPECT_EQ(view->image->name, k.icon);
    const auto frame = windows[0]->frame();
    EXPECT_EQ(frame.size.width, 23);
    EXPECT_DOUBLE_EQ(frame.origin.y, screen->frame.minY() + NativeOSD::osdBaseHeight - 23.0 / 2 + k.offset);
  }
  advance(3.0);
}

// With the EDR setting on an XDR-class display (a potential headroom above 7),
// the check that runs at every headroom change re-applies an upscaled value
// whose hardware half is at its top, putting a software half that drifted back
// where the value puts it; at a potential of exactly 7 it only refreshes.
TEST_F(CombinedTest, AHeadroomChangeReappliesAnUpscaledValueOnlyOnAnXDRDisplay) {
  auto c = color(kPanel);
  setAppPref(PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded, platform::Value(true));
  setDisplayPref(kPanel, PrefKey::upscalePeakOverride, platform::Value(1.6f));
  for (auto [potential, reapplied] : {std::pair{7.0, false}, {7.5, true}}) {
    SCOPED_TRACE(potential);
    // The headroom first, with the pass it brings (which switches upscaling off on this Mac).
    ASSERT_TRUE(sim::setExtendedDynamicRange(kPanel, 1.0, potential, 1.0));
    advance(2.0);
    c->isHDRUpscale = true;
    c->refresh();
    combined->refresh();
    combined->setValue(Control::combinedBrightness, ControlInput(1.3f), Controller::Transition::instant);
    advance(1.0);
    ASSERT_FLOAT_EQ(*apple(kPanel)->floatValue(Control::hardwareBrightness), 1.0f);
    c->setValue(Control::softwareBrightness, ControlInput(1.5f), Controller::Transition::instant);
    combined->updateForEDR();
    const float expected = reapplied ? 1.3f : 1.5f;
    EXPECT_NEAR(*c->floatValue(Control::softwareBrightness), expected, 1e-5f);
    EXPECT_NEAR(prefs().floatForKey(c->prefsKey(Control::softwareBrightness)), expected, 1e-5f) << "the stored value";
  }
}

// The default machine's DDC monitors under combined brightness.
class CombinedDDCTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp(3.0);
    display = required(displayWithID(2), "display 2", describeDevices);
    combined = combinedController(*display);
    ddc = ddcController(*display);
    ASSERT_TRUE(combined && ddc);
  }
  void TearDown() override {
    app.reset();
    AppTest::TearDown();
  }
  std::shared_ptr<Display> display;
  std::shared_ptr<Combined> combined;
  std::shared_ptr<DDC> ddc;
};

TEST_F(CombinedDDCTest, TheLowerHalfIsSoftwareOverAMonitorAtItsMinimum) {
  expectSplits(*combined, {{0.25f, 0.5f, 0}, {0.75f, 1, 0.5f}});
  combined->setValue(Control::combinedBrightness, ControlInput(0.25f), Controller::Transition::instant);
  advance(2.0);
  EXPECT_EQ(sim::monitorValue(2, 0x10), 0) << "the monitor's minimum raw value";
  const auto t = systemDisplay(2).gamma;
  EXPECT_NEAR(tablesPeak(t), 0.5f, 1e-5f);
  EXPECT_NEAR(t.green[128], 0.5f * 128.0f / 255.0f, 1e-5f);

  // A hardware maximum of 0.8 caps the upper half.
  ddc->record(Control::hardwareBrightness).maxValue = 0.8f;
  expectSplits(*combined, {{1.0f, 1, 0.8f}});
}

TEST_F(CombinedDDCTest, TheBacklightGoesOffAtZeroAndOnAboveIt) {
  prefs().set(display->prefsKey(PrefKey::ddcBacklightOffWhenCombinedDimmedToZero), true);
  combined->setValue(Control::combinedBrightness, ControlInput(1.0f), Controller::Transition::instant);
  combined->setValue(Control::combinedBrightness, ControlInput(0.0f));
  advance(0.3);
  EXPECT_TRUE(display->backlightState) << "on while the value is above 0";
  advance(5.0);
  EXPECT_FALSE(display->backlightState);
  EXPECT_EQ(sim::monitorValue(2, 0xD6), 4);
  combined->setValue(Control::combinedBrightness, ControlInput(0.5f));
  advance(0.01);
  EXPECT_TRUE(display->backlightState) << "the first step above 0";
  advance(5.0);
  EXPECT_EQ(sim::monitorValue(2, 0xD6), 1);
}

}  // namespace
}  // namespace orvane_test
