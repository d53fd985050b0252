// The slider rows of the menu: the standard row, a generic slider reporting to
// its closure, and controller sliders moving the controls of the default
// machine's DDC monitor (snapping, value boxes, the icon click, ranges).
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/ddc_wire.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/monitor.h"
#include "platform/sim/system.h"
#include "platform/sim/widgets.h"
#include "support/recorded.h"
#include "ui/controller_slider.h"
#include "ui/generic_slider.h"
#include "ui/menu_slider_items.h"
#include "virtual/stream_view_controller.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "virtual/stream_windows.h"

using namespace orvane;
using platform::Rect;
namespace sim = platform::sim;

namespace {

constexpr std::uint32_t kMonitor = 2;  // the default machine's 27" DDC monitor

class SliderRows : public orvane_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp(2.0);
    display = displayWithID(kMonitor);
    ASSERT_TRUE(display);
    ddc = ddcController(*display);
    ASSERT_TRUE(ddc);
  }
  void TearDown() override {
    app.reset();
    AppTest::TearDown();
  }
  std::shared_ptr<ControllerSlider> row(Control control, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    auto slider = orvane_test::required(sliderForControl(display, control), "slider for " + describe(control), {}, file, line);
    slider->makeView(false);
    return slider;
  }
  static std::string boxes(const Slider& s) { return s.valueBoxLeft->stringValue + "|" + s.valueBoxRight->stringValue; }
  static std::string iconName(const Slider& s) { return s.icon && s.icon->image ? s.icon->image->name : ""; }
  bool muted() const {
    auto v = ddc->getValue(Control::mute);
    return v && std::get<bool>(*v);
  }

  std::shared_ptr<Display> display;
  std::shared_ptr<DDC> ddc;
};

TEST_F(SliderRows, TheStandardRowLaysOutBarIconBoxesAndCaption) {
  auto slider = GenericSlider::make({}, percentText, "square.on.square.dashed", 0.5f, 0, 1, "Alpha:");
  auto view = slider->makeView(false);
  EXPECT_EQ(view->frame(), Rect::make(12, 8, 249, 37));
  EXPECT_EQ(view->subviews(), (std::vector<std::shared_ptr<platform::View>>{
                                  slider->keenSlider, slider->icon, slider->valueBoxLeft, slider->valueBoxRight}));
  EXPECT_EQ(slider->keenSlider->frame(), Rect::make(14, 3, 225, 28));
  EXPECT_EQ(slider->icon->frame(), Rect::make(17.5, 11, 15, 15));
  EXPECT_EQ(iconName(*slider), "square.on.square.dashed");
  EXPECT_EQ(slider->valueBoxLeft->frame(), Rect::make(36, 13, 193, 12));
  EXPECT_EQ(slider->valueBoxRight->alignment, platform::TextAlignment::right);
  // Clicks on the icon and on the boxes reach the bar underneath.
  EXPECT_EQ(view->hitTest({12 + 25, 8 + 18.5}), slider->keenSlider);
  EXPECT_EQ(view->hitTest({12 + 150, 8 + 19}), slider->keenSlider);

  // A caption only with "showSliderLabels" and a label.
  prefs().set(prefsKey(PrefKey::showSliderLabels), platform::Value(true));
  view = slider->makeView(false);
  EXPECT_EQ(view->frame().size.height, 47);
  ASSERT_EQ(view->subviews().size(), 5u);
  EXPECT_EQ(view->subviews()[2]->frame(), Rect::make(14, 33, 195, 14));
  slider->label.clear();
  EXPECT_EQ(slider->makeView(false)->frame().size.height, 37);
}

TEST_F(SliderRows, BeforeMacOS11TheIconAndBoxesMove) {
  sim::setOperatingSystemVersion(10, 15, 7);
  auto slider = GenericSlider::make({}, percentText, std::nullopt, 0.5f, 0, 1, "");
  slider->makeView(false);
  EXPECT_EQ(slider->icon->frame().origin, (platform::Point{20.5, 5}));
  EXPECT_EQ(slider->valueBoxLeft->frame().origin, (platform::Point{39, 7}));
  EXPECT_EQ(slider->valueBoxRight->frame().origin, (platform::Point{36, 7}));
}

TEST_F(SliderRows, AGenericSliderReportsItsValueAndWritesItAwayFromTheKnob) {
  std::vector<float> reported;
  auto slider = GenericSlider::make([&](float v) { reported.push_back(v); }, percentText, std::nullopt, 0.8f, 0.1f,
                                    1.0f, "Alpha:");
  slider->makeView(false);
  EXPECT_NEAR(slider->keenSlider->doubleValue(), 0.7778, 1e-4);
  EXPECT_EQ(boxes(*slider), "80%|");
  EXPECT_EQ(iconName(*slider), "circle.dashed");

  ASSERT_TRUE(sim::slide(*slider->keenSlider, 0.5));
  EXPECT_EQ(boxes(*slider), "55%|");
  ASSERT_TRUE(sim::slide(*slider->keenSlider, 0.4999));
  EXPECT_EQ(boxes(*slider), "|55%");
  ASSERT_FALSE(reported.empty());
  EXPECT_NEAR(reported.back(), 0.1f + 0.9f * 0.4999f, 1e-6);
  EXPECT_EQ(slider->value, 0.8f);  // the callback owns the current value

  // A snap point catches the knob within its tolerance and names itself.
  slider = GenericSlider::make([&](float v) { reported.push_back(v); }, percentText, std::nullopt, 0.2f, 0, 1, "");
  slider->snapTo = {{"Default", 0.5f}};
  slider->snapTolerance = 0.02f;
  slider->makeView(false);
  struct Case {
    double to;
    double knob;
    const char* shown;
  };
  for (const Case& c : {Case{0.48, 0.5, "50% Default|"}, Case{0.52, 0.5, "50% Default|"}, Case{0.47, 0.47, "|47%"}}) {
    SCOPED_TRACE(c.to);
    sim::slide(*slider->keenSlider, c.to);
    EXPECT_NEAR(slider->keenSlider->doubleValue(), c.knob, 1e-6);
    EXPECT_NEAR(orvane_test::lastRecorded(reported, "the reported values"), c.knob, 1e-6);
    EXPECT_EQ(boxes(*slider), c.shown);
  }

  // A disabled row is dimmed and the mouse and wheel do nothing.
  reported.clear();
  slider->makeView(true);
  EXPECT_EQ(slider->keenSlider->alphaValue(), 0.5);
  EXPECT_FALSE(sim::slide(*slider->keenSlider, 0.9));
  sim::scroll(*slider->keenSlider, 0, 10);
  EXPECT_TRUE(reported.empty());
}

TEST_F(SliderRows, AControllerSliderSetsTheMonitorAndSnapsToTheNeutralValue) {
  auto contrast = row(Control::hardwareContrast);
  EXPECT_EQ(iconName(*contrast), "circle.righthalf.fill");
  struct Case {
    double to;
    float value;
    std::uint16_t raw;
    const char* shown;
  };
  // The neutral 75 % catches the knob within 1/80 of the range.
  for (const Case& c : {Case{0.4, 0.4f, 40, "|40%"}, Case{0.74, 0.75f, 75, "75%|"}, Case{0.7, 0.7f, 70, "70%|"}}) {
    SCOPED_TRACE(c.to);
    ASSERT_TRUE(sim::slide(*contrast->keenSlider, c.to));
    advance(1.0);
    EXPECT_NEAR(ddc->recordOf(Control::hardwareContrast).value.value(), c.value, 1e-6);
    EXPECT_EQ(sim::monitorValue(kMonitor, 0x12), c.raw);
    EXPECT_EQ(boxes(*contrast), c.shown);
  }
  // The wheel moves the control too.
  sim::scroll(*contrast->keenSlider, 0, -10);
  advance(1.0);
  EXPECT_EQ(sim::monitorValue(kMonitor, 0x12), 60);
  // A change made elsewhere moves the knob.
  ddc->setValue(Control::hardwareContrast, ControlInput(0.25f));
  EXPECT_NEAR(contrast->keenSlider->doubleValue(), 0.25, 1e-6);
  EXPECT_EQ(boxes(*contrast), "|25%");
}

TEST_F(SliderRows, ClickingTheVolumeIconSwitchesMuteInsteadOfDragging) {
  auto volume = row(Control::volume);
  auto& bar = *volume->keenSlider;
  ddc->setValue(Control::volume, ControlInput(0.6f));
  ASSERT_FALSE(muted());

  // Press on the icon: the pressed image, and the volume stays.
  ASSERT_TRUE(sim::holdSlider(bar, 0.02));
  EXPECT_TRUE(volume->iconClickToggleInProgress);
  EXPECT_EQ(iconName(*volume), "speaker.fill");
  EXPECT_EQ(ddc->recordOf(Control::volume).value.value(), 0.6f);
  // Let go without moving: muted.
  ASSERT_TRUE(sim::releaseSlider(bar));
  EXPECT_TRUE(muted());
  EXPECT_FALSE(volume->iconClickToggleInProgress);
  EXPECT_EQ(ddc->recordOf(Control::volume).value.value(), 0.6f);
  EXPECT_EQ(bar.doubleValue(), 0.0);
  EXPECT_EQ(iconName(*volume), "speaker.slash");

  // Muted, even a volume near the bottom toggles back.
  ddc->setValue(Control::volume, ControlInput(0.01f));
  sim::slide(bar, 0.02);
  EXPECT_FALSE(muted());
  EXPECT_EQ(iconName(*volume), "speaker");

  // A press that turns into a drag restores the icon and sets the volume.
  ddc->setValue(Control::volume, ControlInput(0.6f));
  sim::holdSlider(bar, 0.02);
  ASSERT_TRUE(volume->iconClickToggleInProgress);
  sim::holdSlider(bar, 0.3);
  EXPECT_FALSE(volume->iconClickToggleInProgress);
  EXPECT_EQ(iconName(*volume), "speaker");
  EXPECT_NEAR(ddc->recordOf(Control::volume).value.value(), 0.3f, 1e-6);
  sim::releaseSlider(bar);
  EXPECT_FALSE(muted());

  // Unmuted below 5 %, a press there is an ordinary drag.
  ddc->setValue(Control::volume, ControlInput(0.04f));
  sim::slide(bar, 0.02);
  EXPECT_FALSE(muted());
  EXPECT_NEAR(ddc->recordOf(Control::volume).value.value(), 0.02f, 1e-6);

  // Without a companion control the icon end is only the bottom of the range.
  auto brightness = row(Control::hardwareBrightness);
  sim::slide(*brightness->keenSlider, 0.02);
  EXPECT_NEAR(ddc->recordOf(Control::hardwareBrightness).value.value(), 0.02f, 1e-6);
}

// The icon click begins only on a press left of 3 % of the bar, on a volume
// above 5 % (unmuted) or above 0 (muted); any other press is an ordinary drag
// that sets the volume where the knob is (and, raising a muted volume, unmutes).
TEST_F(SliderRows, TheIconClickBeginsOnlyWithinItsLimits) {
  auto volume = row(Control::volume);
  auto& bar = *volume->keenSlider;
  struct Case {
    bool muted;
    float volume;
    double press;
    bool click, mutedAfter;
  };
  const Case cases[] = {
      {false, 0.6f, 0.029, true, true},   {false, 0.6f, 0.03, false, false}, {false, 0.051f, 0.02, true, true},
      {false, 0.05f, 0.02, false, false}, {true, 0.001f, 0.02, true, false}, {true, 0.0f, 0.02, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.muted ? "muted" : "unmuted") + " at " + std::to_string(c.volume) + ", press at " +
                 std::to_string(c.press));
    ddc->setValue(Control::volume, ControlInput(c.volume));
    ddc->setValue(Control::mute, ControlInput(c.muted));
    advance(1.0);
    ASSERT_EQ(muted(), c.muted);
    const float expected = c.click ? c.volume : static_cast<float>(c.press);
    const std::size_t traced = sim::i2cTraceOf(kMonitor).size();
    ASSERT_TRUE(sim::holdSlider(bar, c.press));
    EXPECT_NEAR(ddc->recordOf(Control::volume).value.value(), expected, 1e-6);
    ASSERT_TRUE(sim::releaseSlider(bar));
    EXPECT_EQ(muted(), c.mutedAfter);
    EXPECT_NEAR(ddc->recordOf(Control::volume).value.value(), expected, 1e-6);
    advance(1.0);
    // A drag sends the monitor the volume where the knob is.
    if (!c.click) {
      EXPECT_EQ(orvane_test::lastRecorded(orvane_test::setsOnBus(kMonitor, 0x62, traced), "volumes sent"),
                std::lround(c.press * 100));
    }
  }
}

TEST_F(SliderRows, RangesTheMinimumMarkAndTheWheelFloor) {
  // A controller without a range for the control gives 0 to 1, and without a
  // value the slider keeps showing its own.
  auto bare = std::make_shared<Controller>();
  auto slider = ControllerSlider::create(bare, Control::hardwareContrast, std::nullopt, percentText, "");
  EXPECT_EQ(bare->recordOf(Control::hardwareContrast).slider, slider);
  slider->makeView(false);
  EXPECT_EQ(slider->minValue, 0);
  EXPECT_EQ(slider->maxValue, 1);
  slider->setValue(0.3f);
  slider->refresh();
  EXPECT_EQ(slider->value, 0.3f);
  EXPECT_NEAR(slider->keenSlider->doubleValue(), 0.3, 1e-6);

  // A wheel floor in the control's units becomes a knob position.
  slider->minScrollWheelValue = 10;
  slider->setRange(0, 100);
  ASSERT_TRUE(slider->keenSlider->minScrollWheelValue);
  EXPECT_NEAR(*slider->keenSlider->minScrollWheelValue, 0.1f, 1e-6);

  // At its minimum mark the knob and boxes show the minimum; the value is kept.
  slider->setRange(0, 1);
  slider->minValued = true;
  slider->setValue(0.7f);
  EXPECT_EQ(slider->value, 0.7f);
  EXPECT_EQ(slider->keenSlider->doubleValue(), 0);
  EXPECT_EQ(boxes(*slider), "|0%");
}

TEST_F(SliderRows, MenuItemsFindAvailableSlidersAndHoldTheirRows) {
  auto contrast = sliderForControl(display, Control::hardwareContrast);
  ASSERT_TRUE(contrast);
  auto item = sliderMenuItem(contrast, false);
  EXPECT_EQ(item->view(), contrast->view);
  platform::Menu menu;
  addSliderItemToMenu(menu, contrast, true);
  addSliderItemToMenu(menu, nullptr, false);
  ASSERT_EQ(menu.items().size(), 1u);
  EXPECT_FALSE(contrast->keenSlider->isEnabled);

  // No device: the app-wide controllers only.
  EXPECT_FALSE(sliderForControl(nullptr, Control::hardwareContrast));
  auto appWide = std::make_shared<Controller>();
  auto shared = ControllerSlider::create(appWide, Control::hardwareContrast, std::nullopt, percentText, "");
  app->controller[Control::hardwareContrast] = appWide;
  EXPECT_EQ(sliderForControl(nullptr, Control::hardwareContrast), shared);
  app->controller.erase(Control::hardwareContrast);

  // A controller that cannot act now offers no slider.
  ddc->intelDDC = false;
  EXPECT_FALSE(sliderForControl(display, Control::hardwareContrast));
}

TEST_F(SliderRows, TheStreamAndPictureInPictureSlidersKeepTheirSettings) {
  auto underscan = orvane_test::required(makeStreamUnderscanSlider(display), "stream underscan slider");
  EXPECT_EQ(streamWindows(*display).fullScreenStreamUnderscanSlider, underscan);
  EXPECT_EQ(underscan->value, 1.0f);
  underscan->makeView(false);
  streamWindows(*display).startFullScreenStream(3);
  sim::slide(*underscan->keenSlider, 0.5);
  EXPECT_NEAR(prefs().floatForKey(display->prefsKey(PrefKey::fullScreenWindowUnderscan)), 0.55f, 1e-6);
  // The running stream's picture shrinks at once.
  const auto& layer =
      orvane_test::required(orvane::streamViewController(streamWindows(*display).fullScreenWindow), "full-screen stream")
          ->streamSubView->layer();
  EXPECT_NEAR(layer->transform.apply({100, 0}).x, 55, 1e-3);
  streamWindows(*display).startFullScreenStream(0);
  // A stored value below the range shows at its floor.
  prefs().set(display->prefsKey(PrefKey::fullScreenWindowUnderscan), platform::Value(0.05f));
  underscan = orvane_test::required(makeStreamUnderscanSlider(display), "stream underscan slider");
  underscan->makeView(false);
  EXPECT_EQ(underscan->keenSlider->doubleValue(), 0);
  EXPECT_EQ(boxes(*underscan), "|10%");

  auto alpha = orvane_test::required(makePipAlphaSlider(display), "picture-in-picture transparency slider");
  EXPECT_EQ(streamWindows(*display).pipWindowAlphaSlider, alpha);
  alpha->makeView(false);
  EXPECT_EQ(iconName(*alpha), "square.on.square.dashed");
  streamWindows(*display).pipWindow =
      platform::Window::create(Rect::make(0, 0, 200, 100), platform::WindowStyle::titled);
  for (float bad : {0.0f, 1.2f}) setPipWindowAlpha(*display, bad);
  EXPECT_FALSE(prefs().objectExists(display->prefsKey(PrefKey::pipWindowAlpha)));
  EXPECT_EQ(streamWindows(*display).pipWindow->alphaValue(), 1.0);
  sim::slide(*alpha->keenSlider, 0);
  EXPECT_NEAR(prefs().floatForKey(display->prefsKey(PrefKey::pipWindowAlpha)), 0.1f, 1e-6);
  EXPECT_NEAR(streamWindows(*display).pipWindow->alphaValue(), 0.1, 1e-6);
  setPipWindowAlpha(*display, 1.0f);
  EXPECT_EQ(prefs().floatForKey(display->prefsKey(PrefKey::pipWindowAlpha)), 1.0f);
  EXPECT_EQ(percentText(0.8f), "80%");
}

}  // namespace
