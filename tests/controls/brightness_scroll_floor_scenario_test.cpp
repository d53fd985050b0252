// The scroll wheel over each brightness slider of the controls fixture Mac
// stops at 15 %: turned far down from halfway, every back end ends at 0.15
// and stores it.
#include <gtest/gtest.h>

#include <functional>

#include "controls/combined.h"
#include "controls/controls_fixture.h"
#include "platform/sim/widgets.h"
#include "ui/keen_slider.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

class BrightnessScrollFloor : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    launch();
  }
};

// Each case builds its controller only when reached, so the dimming-overlay case changes the
// monitor's preferences after the colour-table case has run.
TEST_F(BrightnessScrollFloor, EveryBrightnessSliderStopsAt15Percent) {
  struct Case {
    const char* what;
    Control control;
    std::function<std::shared_ptr<Controller>()> controller;
  };
  const Case cases[] = {
      {"the panel's combined brightness", Control::combinedBrightness,
       [] { return combinedController(*display(kPanel)); }},
      {"the panel's native brightness", Control::hardwareBrightness,
       [this] { return apple(kPanel); }},
      {"the monitor's colour tables", Control::softwareBrightness,
       [this] { return color(kPlain); }},
      {"the monitor's dimming overlay", Control::softwareBrightness,
       [this] {
         // With colour manipulation off, setting the controllers up again gives the monitor an
         // overlay controller for software brightness in place of the colour tables.
         setDisplayPref(kPlain, PrefKey::disableColorManipulation, platform::Value(true));
         display(kPlain)->setupControllers();
         return std::static_pointer_cast<Controller>(overlayController(*display(kPlain)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto controller = c.controller();
    ASSERT_TRUE(controller);
    // Every case starts at 0.5, written instantly, so the scrolls have 0.35 to travel down to the
    // floor.
    controller->setValue(c.control, ControlInput(0.5f), Controller::Transition::instant);
    advance(2.0);
    auto slider = required(controller->recordOf(c.control).slider, std::string("slider of ") + c.what);
    // The view is made so the keenSlider exists to take the scroll events.
    slider->makeView(false);
    ASSERT_TRUE(slider->keenSlider);
    // Ten turns of -50 ask for far more than 0.35; the value stops at the wheel floor of 0.15.
    for (int turn = 0; turn < 10; ++turn) sim::scroll(*slider->keenSlider, 0, -50);
    advance(2.0);
    ASSERT_TRUE(controller->floatValue(c.control));
    EXPECT_NEAR(*controller->floatValue(c.control), 0.15f, 1e-5f);
    EXPECT_NEAR(prefs().floatForKey(controller->prefsKey(c.control)), 0.15f, 1e-5f) << "the stored value";
  }
}

}  // namespace
}  // namespace orvane_test
