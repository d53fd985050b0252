// The controller base on the virtual clock: smoothing, the value model, the
// keyboard step with its on-screen display, restoring stored values, and the
// keys the values live under.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_delegate.h"
#include "base/prefs.h"
#include "support/test_devices.h"
#include "support/app_fixture.h"
#include "controls/controller.h"
#include "display/display.h"
#include "platform/system/osd_manager.h"
#include "platform/core/clock.h"
#include "platform/sim/services.h"
#include "ui/controller_slider.h"
#include "support/recorded.h"

using namespace orvane;
using namespace orvane_test;
namespace sim = platform::sim;

namespace {

// A back end with two smoothed dimming-style controls, a plain control and a
// switch; its output is the list of what reached it and when.
class TestController : public Controller {
 public:
  // The class name returned here goes into every stored key of this back end, which is why the
  // key() helper and the key test below expect "Test" inside them.
  static constexpr std::string_view kClassName = "Test";
  std::string_view className() const override { return kClassName; }
  // Only these four controls are handled: setValue on volume, or on no control at all, is refused
  // and stores nothing. The static local keeps the returned reference valid across calls.
  const std::vector<Control>& supportedControls() const override {
    static const std::vector<Control> list = {Control::hardwareBrightness, Control::softwareBrightness,
                                              Control::hardwareContrast, Control::mute};
    return list;
  }
  // Only these two go through the timed seeker chain. hardwareContrast is applied at once through
  // applyValue, and mute is handled as a switch.
  const std::vector<Control>& smoothedControls() const override {
    static const std::vector<Control> list = {Control::hardwareBrightness, Control::softwareBrightness};
    return list;
  }
  // Listing mute here makes it a switch. A number becomes 1 when not zero, text is refused, and
  // toggle works only on it.
  const std::vector<Control>& toggleControls() const override {
    static const std::vector<Control> list = {Control::mute};
    return list;
  }
  // Turning this off makes stepValue return false and leave the value where it was.
  bool isAvailable() const override { return available; }

  // One entry per seeker application: the virtual-clock time of the call and the brightness it
  // sent.
  struct Output {
    double time;
    float brightness;
  };
  // Records the hardwareBrightness seeker value, or 0 while it has none, at the current virtual
  // time. The softwareBrightness seeker is not traced, so only hardwareBrightness chains show up
  // in output.
  void applySeekerValues() override {
    output.push_back({platform::secondsSinceReferenceDate(), record(Control::hardwareBrightness).seekerValue.value_or(0.0f)});
  }
  // Logs each direct application with the record's value, or 0 when there is none. Re-applies of
  // the current value show up as repeated entries.
  void applyValue(Control control) override { applied.push_back({control, record(control).value.value_or(0.0f)}); }
  // Counts finished sequences. Each test expects exactly one per completed chain, whether it was
  // smoothed or applied in one step.
  void didFinishSeeking() override { ++finished; }

  bool available = true;
  std::vector<Output> output;
  std::vector<std::pair<Control, float>> applied;
  int finished = 0;
};

// An empty second type, used to check that lookup and removal by type tell controllers apart.
class OtherController : public Controller {};

class ControllerTest : public AppTest {
 protected:
  // The controller's device is set before anything is stored, because the stored keys include the
  // device's identity ("d1"). The controller is also placed in the display's map under
  // hardwareBrightness.
  void SetUp() override {
    AppTest::SetUp();
    // A fresh delegate per test; its isSleep and safeMode flags are switched by the tests below.
    app = std::make_shared<AppDelegate>();
    display = std::make_shared<TestDisplay>("d1");
    controller = std::make_shared<TestController>();
    controller->device = display;
    display->controller[Control::hardwareBrightness] = controller;
  }
  void TearDown() override {
    // The delegate is released before the base fixture tears down.
    app.reset();
    AppTest::TearDown();
  }
  double now() const { return platform::secondsSinceReferenceDate(); }
  // Builds the expected stored key: the control's raw name, then the controller's suffix for this
  // class and device. For hardwareBrightness this gives exactly the string checked in
  // ValuesLiveUnderTheControllersKeys.
  std::string key(Control c) const { return std::string(rawValue(c)) + "-Quillet.Test@1:Quillet.Display:d1-"; }

  std::shared_ptr<TestDisplay> display;
  std::shared_ptr<TestController> controller;
};

// Each step moves a quarter of the remaining distance, every 0.04 s, starting at once. Starting
// from 0 the steps run 0.25, 0.4375, 0.578125 and so on; after 19 steps 0.75^19 (about 0.004) is
// still left, so the 20th step sets 1 exactly at 0.76 s.
TEST_F(ControllerTest, AJumpIsSmoothedInQuarterStepsAndLandsExactly) {
  controller->record(Control::hardwareBrightness).value = 0;
  controller->record(Control::hardwareBrightness).seekerValue = 0;
  const double start = now();
  ASSERT_TRUE(controller->setValue(Control::hardwareBrightness, 1.0f));
  // The target is stored as soon as setValue returns, before any smoothing step has run.
  EXPECT_EQ(prefs().floatForKey(key(Control::hardwareBrightness)), 1.0f);
  advance(2.0);

  const auto& out = controller->output;
  ASSERT_EQ(out.size(), 20u) << "19 steps on the way, the 20th at the target";
  float expected = 0;
  for (std::size_t i = 0; i < 19; ++i) {
    expected += (1.0f - expected) * 0.25f;
    EXPECT_FLOAT_EQ(out[i].brightness, expected) << "step " << i + 1;
    // The first step runs at the moment of the call, so step i comes 0.04·i seconds after the
    // start.
    EXPECT_NEAR(out[i].time - start, 0.04 * i, 1e-6);
  }
  EXPECT_EQ(out[19].brightness, 1.0f);
  EXPECT_NEAR(out[19].time - start, 0.76, 1e-6);
  EXPECT_EQ(controller->finished, 1);
  // A finished chain leaves its token idle and the controller no longer seeking.
  EXPECT_TRUE(controller->seekerToken->isIdle());
  EXPECT_FALSE(controller->isSeeking());
}

// Three routes each skip smoothing: an instant transition, the controller's smoothing flag, or the
// device's setting. In each case exactly one application lands at the target.
TEST_F(ControllerTest, WithoutSmoothingTheTargetIsAppliedInOneStep) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Controller::Transition transition;
  };
  const std::vector<Case> cases = {
      {"instant", [] {}, Controller::Transition::instant},
      {"smoothing off", [this] { controller->smoothingEnabled = false; }, Controller::Transition::smoothed},
      {"device setting", [this] { prefs().set(display->prefsKey(PrefKey::disableVideoControlSmoothing), true); },
       Controller::Transition::smoothed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh controller per case keeps output and finished counts apart. The device setting of
    // the last case is set last, so it does not leak into the earlier cases.
    controller = std::make_shared<TestController>();
    controller->device = display;
    controller->record(Control::hardwareBrightness).value = 0;
    controller->record(Control::hardwareBrightness).seekerValue = 0;
    c.arrange();
    controller->setValue(Control::hardwareBrightness, 1.0f, c.transition);
    advance(1.0);
    ASSERT_EQ(controller->output.size(), 1u);
    EXPECT_EQ(controller->output[0].brightness, 1.0f);
    EXPECT_EQ(controller->finished, 1);
  }
}

TEST_F(ControllerTest, ANewerTargetSupersedesTheRunningChain) {
  controller->record(Control::hardwareBrightness).value = 0;
  controller->record(Control::hardwareBrightness).seekerValue = 0;
  const double start = now();
  controller->setValue(Control::hardwareBrightness, 1.0f);
  advance(0.01);
  // The second target arrives 0.01 s in, after the first chain's immediate step and before its
  // second step is due.
  controller->setValue(Control::hardwareBrightness, 0.0f);
  advance(2.0);
  const auto& out = controller->output;
  // At least the first chain's first step and two steps of the second chain are needed for the
  // loop below to mean anything.
  ASSERT_GE(out.size(), 3u);
  // One chain only: after the second call every step is 0.04 s after the one
  // before, moving down, and the first chain's pending step did nothing.
  for (std::size_t i = 2; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].time - out[i - 1].time, 0.04, 1e-6);
    EXPECT_LE(out[i].brightness, out[i - 1].brightness);
  }
  // The first chain's second step would have run at start + 0.04. The new chain runs at start +
  // 0.01 + 0.04·k, so no output may fall on that instant.
  for (const auto& o : out) EXPECT_GT(std::fabs(o.time - (start + 0.04)), 1e-6);
  EXPECT_EQ(out.back().brightness, 0.0f);
  EXPECT_EQ(controller->finished, 1);

  // Asleep, a sequence stops where it is.
  controller->setValue(Control::hardwareBrightness, 1.0f);
  // Sleep is set right after a new chain starts, so none of its later steps may produce output and
  // its token goes idle.
  app->isSleep = true;
  const auto before = controller->output.size();
  advance(1.0);
  EXPECT_EQ(controller->output.size(), before);
  EXPECT_TRUE(controller->seekerToken->isIdle());
}

TEST_F(ControllerTest, SetValueFollowsTheKindOfControl) {
  // The formatter turns 0.25 into "25%", the text checked in the value box.
  auto slider = ControllerSlider::create(controller, Control::hardwareContrast, std::nullopt,
                                         [](float v) { return std::to_string(static_cast<int>(v * 100)) + "%"; }, "");
  slider->makeView(false);
  // A plain control: stored unclamped, sent at once, shown on its slider.
  EXPECT_TRUE(controller->setValue(Control::hardwareContrast, 0.25f));
  EXPECT_EQ(prefs().floatForKey(key(Control::hardwareContrast)), 0.25f);
  EXPECT_DOUBLE_EQ(slider->keenSlider->doubleValue(), 0.25);
  EXPECT_EQ(slider->valueBoxRight->stringValue, "25%");
  // No value re-applies the current one; another type does too.
  EXPECT_TRUE(controller->setValue(Control::hardwareContrast, std::nullopt));
  EXPECT_TRUE(controller->setValue(Control::hardwareContrast, ControlInput(std::string("x"))));
  // Three applications: the value 0.25, the re-apply for no value, and the re-apply for a text
  // input.
  ASSERT_EQ(controller->applied.size(), 3u);
  EXPECT_EQ(controller->applied.back().second, 0.25f);
  // ... unless there is none.
  EXPECT_FALSE(controller->setValue(Control::softwareBrightness, std::nullopt));

  // A switch: a number counts as on when not zero, text is refused.
  EXPECT_TRUE(controller->setValue(Control::mute, 0.3f));
  // A number that is not zero stores the switch as 1, both in the record and in the stored key.
  EXPECT_EQ(controller->recordOf(Control::mute).value.value_or(0.0f), 1.0f);
  EXPECT_EQ(prefs().floatForKey(key(Control::mute)), 1.0f);
  EXPECT_EQ(controller->getValue(Control::mute), ControlValue(true));
  EXPECT_FALSE(controller->setValue(Control::mute, ControlInput(std::string("on"))));
  // Toggling the switch, which is on, leaves it off; false is returned both here and for the
  // contrast control below.
  EXPECT_FALSE(controller->toggle(Control::mute));
  EXPECT_EQ(controller->recordOf(Control::mute).value.value_or(0.0f), 0.0f);
  EXPECT_FALSE(controller->toggle(Control::hardwareContrast)) << "not a switch";

  // Controls the back end does not handle, or none at all.
  EXPECT_FALSE(controller->setValue(Control::volume, 1.0f));
  EXPECT_FALSE(controller->setValue(std::nullopt, 1.0f));
  EXPECT_FALSE(prefs().objectExists(key(Control::volume)));
}

// Normal steps are 1/16 and fine steps 1/64, and the result is snapped to that grid. For example,
// 0.55 up gives 0.6125, which rounds to 10/16 = 0.625. The bezel fills value·64 chiclets, each
// counted as 100 out of 6400; 0.625 gives 40.
TEST_F(ControllerTest, KeyboardStepsSnapToTheGridAndShowTheOSD) {
  struct Case {
    std::optional<float> start;
    bool up;
    bool fine;
    float expected;
    bool changed;
    int filled;
  };
  const std::vector<Case> cases = {
      {0.5f, true, false, 0.5625f, true, 36},     {0.5f, true, true, 0.515625f, true, 33},
      {0.5f, false, false, 0.4375f, true, 28},    {0.55f, true, false, 0.625f, true, 40},
      {1.0f, true, false, 1.0f, false, 64},       {0.0f, false, false, 0.0f, false, 0},
      {std::nullopt, false, false, 0.9375f, true, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.value_or(-1) << (c.up ? " up" : " down") << (c.fine ? " fine" : ""));
    if (c.start)
      controller->record(Control::hardwareContrast).value = *c.start;
    else
      controller->record(Control::hardwareContrast).value.reset();
    const auto shown = sim::osdShows().size();
    EXPECT_EQ(controller->stepValue(Control::hardwareContrast, c.up ? Controller::StepDirection::up : Controller::StepDirection::down, c.fine ? Controller::StepSize::fine : Controller::StepSize::normal, Controller::StepFeedback::shown), c.changed);
    EXPECT_FLOAT_EQ(controller->recordOf(Control::hardwareContrast).value.value_or(0.0f), c.expected);
    const auto shows = sim::osdShows();
    // Every case adds exactly one OSD entry, including the two that do not change the value.
    ASSERT_EQ(shows.size(), shown + 1) << "every accepted step shows the OSD";
    EXPECT_EQ(shows.back().image, platform::OSDImageNumber::none) << "contrast has no system image; the own icon shows it";
    EXPECT_EQ(shows.back().filledChiclets, c.filled * 100);
    EXPECT_EQ(shows.back().totalChiclets, 6400);
    // Each step's OSD entry is checked for priority 500 and a 1000 ms fade.
    EXPECT_EQ(shows.back().priority, 500);
    EXPECT_EQ(shows.back().msecUntilFade, 1000);
  }

  // A silent step changes the value without the OSD; an unavailable back end does nothing.
  const auto shown = sim::osdShows().size();
  controller->record(Control::hardwareContrast).value = 0.5f;
  // The silent step still moves 0.5 to 0.5625; the count of shown OSDs taken above must stay as it
  // was.
  EXPECT_TRUE(controller->stepValue(Control::hardwareContrast, Controller::StepDirection::up, Controller::StepSize::normal, Controller::StepFeedback::silent));
  EXPECT_EQ(controller->recordOf(Control::hardwareContrast).value.value_or(0.0f), 0.5625f);
  controller->available = false;
  EXPECT_FALSE(controller->stepValue(Control::hardwareContrast, Controller::StepDirection::up, Controller::StepSize::normal, Controller::StepFeedback::shown));
  EXPECT_EQ(controller->recordOf(Control::hardwareContrast).value.value_or(0.0f), 0.5625f);
  // An empty range has nowhere to go.
  controller->available = true;
  // With the minimum equal to the maximum the step is refused outright, and no OSD is shown,
  // unlike the clamped steps above.
  controller->record(Control::hardwareContrast).minValue = 0.5f;
  controller->record(Control::hardwareContrast).maxValue = 0.5f;
  EXPECT_FALSE(controller->stepValue(Control::hardwareContrast, Controller::StepDirection::up, Controller::StepSize::normal, Controller::StepFeedback::shown));
  EXPECT_EQ(sim::osdShows().size(), shown);

  // On a display the OSD appears on that display.
  auto screen = std::make_shared<Display>(7, std::nullopt, "Seven", std::nullopt, std::nullopt, std::nullopt,
                                          IsVirtual::no, IsDummy::no, std::nullopt);
  controller->device = screen;
  // Limits are cleared on every record so the down step from 0.5625 can move again.
  for (auto& [control, record] : controller->records) {
    record.minValue.reset();
    record.maxValue.reset();
  }
  EXPECT_TRUE(controller->stepValue(Control::hardwareContrast, Controller::StepDirection::down, Controller::StepSize::normal, Controller::StepFeedback::shown));
  EXPECT_EQ(orvane_test::lastRecorded(sim::osdShows(), "the bezels shown").displayID, 7u);
}

TEST_F(ControllerTest, RestoreFollowsTheModeAndKeepsSomeLight) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    float dimming;   // softwareBrightness afterwards (0.8 before, 0.05 stored)
    float contrast;  // hardwareContrast afterwards (0.5 before, 0.3 stored)
  };
  const std::vector<Case> cases = {
      {"restore everything", [] {}, 0.15f, 0.3f},
      {"full dimming allowed", [] { prefs().set(prefsKey(PrefKey::allowRestoreFullDimming), true); }, 0.05f, 0.3f},
      {"non-brightness only", [] { prefs().set(prefsKey(PrefKey::restoreControlSettingsMode), 2); }, 0.8f, 0.3f},
      {"nothing", [] { prefs().set(prefsKey(PrefKey::restoreControlSettingsMode), 1); }, 0.8f, 0.5f},
      {"safe mode", [] { app->safeMode = true; }, 0.8f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs().remove(prefsKey(PrefKey::allowRestoreFullDimming));
    prefs().remove(prefsKey(PrefKey::restoreControlSettingsMode));
    app->safeMode = false;
    c.arrange();
    controller->record(Control::softwareBrightness).value = 0.8f;
    controller->record(Control::hardwareContrast).value = 0.5f;
    // hardwareBrightness has no current value, so writing it back removes its stored 0.7, as
    // checked after the loop.
    controller->record(Control::hardwareBrightness).value.reset();
    prefs().set(key(Control::softwareBrightness), 0.05f);
    prefs().set(key(Control::hardwareContrast), 0.3f);
    prefs().set(key(Control::hardwareBrightness), 0.7f);
    controller->restoreValues();
    EXPECT_FLOAT_EQ(controller->recordOf(Control::softwareBrightness).value.value_or(0.0f), c.dimming);
    EXPECT_FLOAT_EQ(controller->recordOf(Control::hardwareContrast).value.value_or(0.0f), c.contrast);
    // What is not restored is written back, so the store says what the display shows.
    EXPECT_FLOAT_EQ(prefs().floatForKey(key(Control::softwareBrightness)), c.dimming);
    EXPECT_FLOAT_EQ(prefs().floatForKey(key(Control::hardwareContrast)), c.contrast);
  }
  // Written back without a value, the key goes.
  EXPECT_FALSE(prefs().objectExists(key(Control::hardwareBrightness)));

  // Nothing stored, or something that is not a number: nothing is restored and nothing lost.
  app->safeMode = false;
  controller->record(Control::hardwareContrast).value = 0.5f;
  prefs().remove(key(Control::hardwareContrast));
  // Nothing stored returns false and leaves the record at 0.5.
  EXPECT_FALSE(controller->restoreValue(Control::hardwareContrast));
  prefs().set(key(Control::hardwareContrast), "bright");
  // Marks the log so only the single line logged for the non-numeric stored value is counted.
  markLog();
  EXPECT_FALSE(controller->restoreValue(Control::hardwareContrast));
  EXPECT_EQ(controller->recordOf(Control::hardwareContrast).value.value_or(0.0f), 0.5f);
  // The text that cannot be read stays in the store untouched.
  EXPECT_EQ(prefs().stringForKey(key(Control::hardwareContrast)), "bright");
  EXPECT_EQ(logged().size(), 1u);
}

TEST_F(ControllerTest, ValuesLiveUnderTheControllersKeys) {
  // Keyed by control name plus the class and device suffix, matching the key() helper.
  EXPECT_EQ(controller->prefsKey(Control::hardwareBrightness), "hardwareBrightness-Quillet.Test@1:Quillet.Display:d1-");
  controller->setPrefsInteger(80, PrefKey::ddcControlHighValue, Control::volume);
  // A setting scoped to a control gets its own key: the setting, then the control, then the
  // controller's suffix.
  const std::string scoped = "ddcControlHighValue@2:volume-Quillet.Test@1:Quillet.Display:d1--";
  EXPECT_EQ(prefs().integerForKey(scoped), 80);
  EXPECT_TRUE(controller->prefExists(PrefKey::ddcControlHighValue, Control::volume));
  // The integer setting reads back as a float through the same scoped key.
  EXPECT_EQ(controller->prefsFloat(PrefKey::ddcControlHighValue, Control::volume), 80.0f);
  EXPECT_FALSE(controller->prefExists(PrefKey::ddcControlLowValue, Control::volume));

  // Stored values of the handled controls go; other settings stay.
  controller->setValue(Control::hardwareContrast, 0.4f);
  EXPECT_TRUE(controller->hasStoredValue(Control::hardwareContrast));
  EXPECT_EQ(controller->storedValue(Control::hardwareContrast), 0.4f);
  // Removes the stored values of the handled controls; the scoped setting above survives.
  controller->removeStoredValues();
  EXPECT_FALSE(controller->hasStoredValue(Control::hardwareContrast));
  EXPECT_EQ(controller->storedValue(Control::hardwareContrast), std::nullopt);
  EXPECT_TRUE(prefs().objectExists(scoped));

  // A controller without a device keys by its class alone.
  TestController loose;
  EXPECT_EQ(loose.prefsKey(Control::mute), "mute-Quillet.Test");
}

TEST_F(ControllerTest, EffectiveValuesAndTheNeutralTest) {
  const Control c = Control::hardwareContrast;
  // With no value, no neutral value and no limits, the effective value is 0; a neutral value is
  // used when there is no value.
  EXPECT_EQ(controller->effectiveValue(c), 0.0f);
  controller->record(c).neutralValue = 0.5f;
  EXPECT_EQ(controller->effectiveValue(c), 0.5f);
  controller->record(c).minValue = 0.2f;
  controller->record(c).maxValue = 0.8f;
  controller->record(c).value = 0.9f;
  controller->record(c).seekerValue = 0.1f;
  // The value 0.9 is clamped to the maximum 0.8, and the seeker's 0.1 to the minimum 0.2.
  EXPECT_EQ(controller->effectiveValue(c), 0.8f);
  EXPECT_EQ(controller->effectiveSeekerValue(c), 0.2f);
  controller->disregardMinMaxValues = true;
  // With limits disregarded the raw 0.9 comes back.
  EXPECT_EQ(controller->effectiveValue(c), 0.9f);

  // Only brightness has a neutral value from here on.
  controller->record(c).neutralValue.reset();
  controller->record(Control::hardwareBrightness).neutralValue = 1.0f;
  // Values within 0.01 of neutral count as neutral: 0.995 is 0.005 off, 0.98 is 0.02 off.
  for (auto [v, neutral] : {std::pair{0.995f, true}, {0.98f, false}}) {
    controller->record(Control::hardwareBrightness).value = v;
    EXPECT_EQ(controller->isAtNeutral(), neutral) << v;
  }
  controller->record(Control::hardwareBrightness).value.reset();
  EXPECT_TRUE(controller->isAtNeutral()) << "no value counts as 1";
  // Up to 0.01 away still counts: a control neutral at 0 is at neutral at exactly 0.01.
  controller->record(c).neutralValue = 0.0f;
  for (auto [v, neutral] : {std::pair{0.01f, true}, {0.02f, false}}) {
    controller->record(c).value = v;
    EXPECT_EQ(controller->isAtNeutral(), neutral) << v;
  }
}

TEST_F(ControllerTest, FirstOfClassAndRemovalOnADevicesMap) {
  auto other = std::make_shared<OtherController>();
  // The test controller now sits under two controls and the other controller under gamma; each
  // type is found by its own lookup.
  display->controller[Control::hardwareContrast] = controller;
  display->controller[Control::gamma] = other;
  EXPECT_EQ(firstController<TestController>(*display), controller);
  EXPECT_EQ(firstController<OtherController>(*display), other);

  // The copy is what gets walked while entries leave the display's own map. Both of the test
  // controller's entries go, leaving only gamma.
  const auto snapshot = display->controller;
  removeControllersOfType<TestController>(snapshot, *display);
  ASSERT_EQ(display->controller.size(), 1u);
  EXPECT_EQ(display->controller.begin()->first, Control::gamma);
  EXPECT_EQ(firstController<TestController>(*display), nullptr);
}

}  // namespace
