// The underscan controller of the default machine's television and the
// night-shift controller with the system's night-shift client.
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "controls/blue_light.h"
#include "controls/underscan.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/graphics/display_settings.h"
#include "platform/sim/graphics.h"
#include "platform/sim/services.h"
#include "ui/controller_slider.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

// Fixture that boots the default machine description, launches the app with a 2.0 start-up and
// releases the app before the base tear-down.
class DefaultMachineTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp(2.0);
  }
  void TearDown() override {
    app.reset();
    AppTest::TearDown();
  }
};

TEST_F(DefaultMachineTest, UnderscanTruncatesToTenThousandthsBothWays) {
  auto tv = underscanController(*knownDisplay(4));
  ASSERT_TRUE(tv);
  // The control spans 8800 to 10000 ten-thousandths, and 10000 means no underscan.
  EXPECT_FLOAT_EQ(tv->recordOf(Control::underscan).minValue.value(), 8800);
  EXPECT_FLOAT_EQ(tv->recordOf(Control::underscan).value.value(), 10000);
  EXPECT_TRUE(tv->setValue(Control::underscan, ControlInput(9437.9f)));
  // A set value is truncated too: 9437.9 is sent as 0.9437.
  EXPECT_NEAR(systemDisplay(4).underscan, 0.9437, 1e-6);
  auto slider = tv->recordOf(Control::underscan).slider;
  slider->makeView(false);
  // The slider's text is split over two value boxes, which read "94%" only when joined.
  EXPECT_EQ(slider->valueBoxLeft->stringValue + slider->valueBoxRight->stringValue, "94%");
  // A reading from the system is truncated to a whole ten-thousandth, never
  // rounded: at a whole number and on both sides of it.
  const std::pair<float, float> readings[] = {{0.95f, 9500}, {0.94369f, 9436}, {0.9437f, 9437}, {0.94379f, 9437}};
  for (const auto& [fraction, value] : readings) {
    ASSERT_EQ(platform::setDisplayUnderscan(4, fraction), platform::GraphicsStatus::success);
    tv->refresh();
    EXPECT_FLOAT_EQ(tv->recordOf(Control::underscan).value.value(), value) << fraction;
  }
  // A monitor without underscan gets no controller; one made for it sends nothing and reads neutral.
  auto monitor = knownDisplay(2);
  EXPECT_FALSE(underscanController(*monitor));
  // A controller forced onto a monitor without underscan still answers true, but reads 0.
  auto forced = Underscan::make(monitor);
  EXPECT_TRUE(forced->setUnderscan(9000));
  EXPECT_FLOAT_EQ(forced->recordOf(Control::underscan).value.value(), 0);
}

TEST_F(DefaultMachineTest, NightShiftStepsOnItsGridAndSwitches) {
  auto blueLight = std::dynamic_pointer_cast<BlueLight>(entryAt(app->controller, Control::blueLight, "the app's controller"));
  ASSERT_TRUE(blueLight);
  struct Case {
    float from;
    bool fine;
    float to;
  };
  // A normal step adds 1/16, so 0.5 becomes 0.5625; a fine step adds 1/64, giving 0.515625; from
  // 0.98 the step is capped at 1.0.
  for (const Case& k : {Case{0.5f, false, 0.5625f}, Case{0.5f, true, 0.515625f}, Case{0.98f, false, 1.0f}}) {
    ASSERT_TRUE(blueLight->setValue(Control::blueLight, ControlInput(k.from)));
    EXPECT_TRUE(blueLight->stepValue(Control::blueLight, Controller::StepDirection::up, k.fine ? Controller::StepSize::fine : Controller::StepSize::normal, Controller::StepFeedback::shown));
    EXPECT_NEAR(sim::nightShiftState().strength, k.to, 1e-6) << k.from;
  }
  const auto shown = sim::osdShows();
  // Each of the three steps shows the on-screen display once.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown.back().filledChiclets, shown.back().totalChiclets) << "full at 1.0";

  // A refused write: the cache follows, no display is shown, the step still answers true.
  sim::NightShiftFaults faults;
  faults.refuseStrength = true;
  faults.failStrengthRead = true;
  // Both the strength write and the strength read fail, so only the controller's cache can carry
  // the value.
  sim::setNightShiftFaults(faults);
  EXPECT_FALSE(blueLight->setValue(Control::blueLight, ControlInput(0.25f)));
  EXPECT_FLOAT_EQ(*blueLight->floatValue(Control::blueLight), 0.25f);
  EXPECT_TRUE(blueLight->stepValue(Control::blueLight, Controller::StepDirection::up, Controller::StepSize::normal, Controller::StepFeedback::shown));
  EXPECT_EQ(sim::osdShows().size(), 3u);
  // The step works from the cached 0.25 and adds 1/16 to reach 0.3125, even though nothing reaches
  // the system.
  EXPECT_FLOAT_EQ(*blueLight->floatValue(Control::blueLight), 0.3125f);
  sim::setNightShiftFaults({});

  // An argument of 2 answers false and leaves night shift off, while 1 switches it on.
  EXPECT_FALSE(BlueLight::nightShift(2));
  EXPECT_FALSE(sim::nightShiftState().enabled);
  EXPECT_TRUE(BlueLight::nightShift(1));
  EXPECT_TRUE(sim::nightShiftState().enabled);
  EXPECT_TRUE(BlueLight::trueTone(2));
  // trueTone answers true for 2 and false for 0, and the system's true tone is left disabled.
  EXPECT_FALSE(BlueLight::trueTone(0));
  EXPECT_FALSE(sim::nightShiftState().trueToneEnabled);
}

}  // namespace
}  // namespace orvane_test
