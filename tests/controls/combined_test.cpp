// Combined brightness on the virtual clock: the bands and the split, the wire
// and the tables of a DDC monitor under it, the sync from the hardware and the
// DDC backlight rule.
#include <gtest/gtest.h>

#include "controls/combined.h"
#include "controls/controls_fixture.h"
#include "controls/ddc.h"
#include "platform/sim/monitor.h"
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
