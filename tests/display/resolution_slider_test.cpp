// The resolution slider: its stops, dots, letters and value texts on the
// default machine's 27" monitor (native 3840x2160), switching a mode on
// letting go, movements it ignores, the long press that edits favourites, and
// the percentage and magnification layout of a display with twelve stops.
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/mode_fixture.h"
#include "menu/status_menu.h"
#include "platform/sim/widgets.h"
#include "ui/menu_slider_items.h"
#include "display/resolution_slider.h"

using namespace orvane;
using platform::Value;
namespace sim = platform::sim;

namespace {

class ResolutionSliderTest : public orvane_test::ModeTest {
 protected:
  void SetUp() override {
    ModeTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp(2.0);
    monitor = display(2);
    slider = makeResolutionSliderForMenu(monitor);
    ASSERT_TRUE(slider);
  }
  void TearDown() override {
    slider.reset();
    app.reset();
    ModeTest::TearDown();
  }
  // "1920x1080h Current/C" per stop, "*" marking the knob's.
  std::vector<std::string> stops() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < slider->sliderResolutions.size(); ++i) {
      const auto& s = slider->sliderResolutions[i];
      std::string line = std::to_string(s.resolution.width) + "x" + std::to_string(s.resolution.height) +
                         (s.resolution.hiDPI ? "h" : "");
      if (s.text) line += " " + *s.text + "/" + s.letter.value_or("?");
      if (static_cast<int>(i) == slider->value) line += " *";
      out.push_back(line);
    }
    return out;
  }
  std::string boxes() const { return slider->valueBoxLeft->stringValue + "|" + slider->valueBoxRight->stringValue; }
  // The stored favourites: their numbers and sizes.
  std::vector<std::string> storedFavorites() const {
    std::vector<std::string> out;
    auto stored = prefs().object(monitor->prefsKey(PrefKey::resolutionFavorites));
    if (!stored || !stored->asDictionary()) return out;
    for (const auto& [number, fields] : *stored->asDictionary()) {
      const auto* f = fields.asDictionary();
      out.push_back(number + ":" + *f->at("width").asString() + "x" + *f->at("height").asString() +
                    (*f->at("hiDPI").asString() == "1" ? "h" : ""));
    }
    return out;
  }
  void favorite(std::int64_t number, std::size_t stop) {
    DisplayResolutionFavorite f;
    f.resolution = slider->sliderResolutions[stop].resolution;
    f.perfectMatch = true;
    f.actionableDisplayNumber = f.resolution.displayModeNumber;
    monitor->resolutionFavorites[number] = f;
    monitor->saveResolutionFavorites();
  }
  platform::Slider& bar() { return *slider->keenSlider; }

  std::shared_ptr<Display> monitor;
  std::shared_ptr<ResolutionSlider> slider;
};

TEST_F(ResolutionSliderTest, StopsDotsAndTheCurrentMode) {
  EXPECT_EQ(monitor->resolutionSlider, slider);
  EXPECT_EQ(stops(), (std::vector<std::string>{"1280x720h", "1600x900h", "1920x1080h Current/C *", "2560x1440h",
                                                "3840x2160 Native/N"}));
  EXPECT_EQ(slider->maxValue, 4);
  EXPECT_EQ(bar().maxValue(), 4);
  EXPECT_EQ(bar().doubleValue(), 2);
  EXPECT_FALSE(slider->keenSlider->isScrollWheel);
  EXPECT_EQ(slider->keenSlider->keenCell()->dotLocations,
            (std::vector<KeenSliderCell::Dot>{{0.5f, std::string("C")}, {1.0f, std::string("N")}}));
  // Five stops: sizes only, no percentage.
  EXPECT_FALSE(slider->isShowPercentage);
  EXPECT_EQ(boxes(), "1920x1080|");
  EXPECT_EQ(slider->view->frame(), platform::Rect::make(12, 8, 249, 37));
  EXPECT_EQ(slider->icon->frame(), platform::Rect::make(18, 12, 15, 15));
  EXPECT_EQ(slider->icon->image->name, "rectangle.stack");
}

TEST_F(ResolutionSliderTest, DraggingShowsLabelsAndLettingGoSwitchesTheMode) {
  ASSERT_TRUE(sim::holdSlider(bar(), 3.5));
  EXPECT_EQ(slider->value, 3);
  EXPECT_EQ(boxes(), "2560x1440|");
  sim::holdSlider(bar(), 4);
  EXPECT_EQ(boxes(), "Native|");
  sim::holdSlider(bar(), 1.2);
  EXPECT_EQ(boxes(), "|1600x900");
  sim::holdSlider(bar(), 4);
  markLog();
  const int cancels = statusMenu()->cancelTrackingWithoutAnimationCalls();
  ASSERT_TRUE(sim::releaseSlider(bar()));
  EXPECT_EQ(statusMenu()->cancelTrackingWithoutAnimationCalls(), cancels + 1);
  EXPECT_EQ(serverMode(2), "3840x2160");
  EXPECT_TRUE(loggedContains("Global display coordinate space size is "));
  EXPECT_TRUE(slider->longPressToken.isIdle());

  // While the reconfiguration that follows is pending, movements are ignored.
  advance(0.1);
  ASSERT_FALSE(app->displayReconfigurationToken->isIdle());
  const int before = slider->value;
  sim::slide(bar(), 0);
  EXPECT_EQ(slider->value, before);
  EXPECT_EQ(serverMode(2), "3840x2160");
  advance(2.0);
  // So are they while the Mac sleeps.
  app->isSleep = true;
  sim::slide(bar(), 0);
  EXPECT_EQ(serverMode(2), "3840x2160");
  app->isSleep = false;
}

TEST_F(ResolutionSliderTest, LettingGoOnTheCurrentModeOnlyRebuildsTheMenu) {
  markLog();
  sim::slide(bar(), 2);
  EXPECT_EQ(serverMode(2), "1920x1080 hidpi");
  EXPECT_FALSE(loggedContains("Changing resolution for display"));
  EXPECT_TRUE(loggedContains("Global display coordinate space size is "));
}

TEST_F(ResolutionSliderTest, HoldingStillEditsFavouritesUntilOneIsRemoved) {
  favorite(1, 0);
  favorite(2, 1);
  favorite(4, 4);
  slider->reload();
  ASSERT_EQ(storedFavorites(), (std::vector<std::string>{"1:1280x720h", "2:1600x900h", "4:3840x2160"}));

  // 1.5 s still on a plain stop: it becomes the lowest free favourite.
  sim::holdSlider(bar(), 3);
  advance(1.4);
  EXPECT_EQ(storedFavorites().size(), 3u);
  advance(0.2);
  EXPECT_EQ(storedFavorites(),
            (std::vector<std::string>{"1:1280x720h", "2:1600x900h", "3:2560x1440h", "4:3840x2160"}));
  EXPECT_EQ(orvane_test::entryAt(stops(), 3, "slider stop"), "2560x1440h Favorite 3/3 *");
  EXPECT_EQ(slider->keenSlider->keenCell()->trackingDotIntensity, 1.0);
  EXPECT_EQ(bar().subviews().size(), 1u);  // the pulse
  // 1.0 s more: it moves to the next free number, then, with none above, goes.
  advance(1.0);
  EXPECT_EQ(storedFavorites(),
            (std::vector<std::string>{"1:1280x720h", "2:1600x900h", "4:3840x2160", "5:2560x1440h"}));
  advance(1.0);
  EXPECT_EQ(storedFavorites(), (std::vector<std::string>{"1:1280x720h", "2:1600x900h", "4:3840x2160"}));
  EXPECT_EQ(orvane_test::entryAt(stops(), 3, "slider stop"), "2560x1440h *");

  // Letting go disarms the press.
  sim::releaseSlider(bar());
  advance(5.0);
  EXPECT_EQ(storedFavorites().size(), 3u);
}

TEST_F(ResolutionSliderTest, APressOnAFavouriteNeedsTheDotsShown) {
  favorite(1, 3);
  slider->reload();
  sim::holdSlider(bar(), 3);
  // The dots have not faded in: nothing changes, yet the bar pulses and re-arms.
  advance(1.5);
  EXPECT_EQ(storedFavorites(), std::vector<std::string>{"1:2560x1440h"});
  EXPECT_EQ(bar().subviews().size(), 1u);
  EXPECT_FALSE(slider->longPressToken.isIdle());
  advance(1.0);
  EXPECT_EQ(storedFavorites(), std::vector<std::string>{"2:2560x1440h"});
  // A movement in between supersedes the pending edit.
  advance(0.6);
  sim::holdSlider(bar(), 3);
  advance(0.6);
  EXPECT_EQ(storedFavorites(), std::vector<std::string>{"2:2560x1440h"});
  sim::releaseSlider(bar());
}

TEST_F(ResolutionSliderTest, SettingsSwitchOffEditingAndDots) {
  setAppSetting(PrefKey::disableEditFvoritesViaSlider, Value(true));
  sim::holdSlider(bar(), 3);
  advance(3.0);
  EXPECT_TRUE(storedFavorites().empty());
  sim::releaseSlider(bar());

  setAppSetting(PrefKey::disableEditFvoritesViaSlider, Value(false));
  setAppSetting(PrefKey::disableSliderDots, Value(true));
  slider->keenSlider->keenCell()->dotLocations.clear();
  slider->reload();
  EXPECT_TRUE(slider->keenSlider->keenCell()->dotLocations.empty());
  // The knob does not stick to the current mode's dot.
  sim::holdSlider(bar(), 2.01);
  EXPECT_DOUBLE_EQ(bar().doubleValue(), 2.01);
  advance(3.0);
  EXPECT_TRUE(storedFavorites().empty());
  sim::releaseSlider(bar());
}

TEST_F(ResolutionSliderTest, TheKnobSticksOnTheFarSideOfADot) {
  sim::holdSlider(bar(), 2.05);  // within 2 % of the maximum (0.08) past the current mode's dot
  EXPECT_EQ(bar().doubleValue(), 2);
  EXPECT_EQ(slider->stickValue, 2);
  sim::holdSlider(bar(), 1.95);  // before the dot, but within the tolerance: still held
  EXPECT_EQ(bar().doubleValue(), 2);
  sim::holdSlider(bar(), 1.9);  // farther than the tolerance: let go
  EXPECT_DOUBLE_EQ(bar().doubleValue(), 1.9);
  EXPECT_FALSE(slider->stickValue);
  sim::releaseSlider(bar());
}

TEST_F(ResolutionSliderTest, PercentagesAgainstTheDefaultOrNativeSize) {
  slider->isShowPercentage = true;
  auto entry = [](std::uint32_t w, std::uint32_t h) {
    DisplayResolutionSlider e;
    e.resolution.width = w;
    e.resolution.height = h;
    return e;
  };
  struct Case {
    bool magnifier;
    std::uint32_t w, h;
    const char* percent;
  };
  for (const Case& c : {Case{false, 1920, 1080, "100%"}, Case{false, 2560, 1440, "133%"},
                        Case{true, 1920, 1080, "200%"}, Case{true, 1600, 1200, "135%"}}) {
    SCOPED_TRACE(std::to_string(c.w) + (c.magnifier ? " magnified" : ""));
    slider->isMagnifier = c.magnifier;
    slider->updateValueText(entry(c.w, c.h));
    EXPECT_EQ(slider->resolutionStringShort, c.percent);
  }
  // A native size the display did not report falls back to the widest stop,
  // halved in a HiDPI mode (3840 / 2).
  const auto nativeWidth = monitor->referenceModes.nativeWidth;
  monitor->referenceModes.nativeWidth = -1;
  slider->isMagnifier = true;
  slider->updateValueText(entry(1920, 1080));
  EXPECT_EQ(slider->resolutionStringShort, "100%");
  monitor->referenceModes.nativeWidth = nativeWidth;
  // Both texts: where they stand follows the knob (at stop 2 of 4: short left, long right).
  EXPECT_EQ(boxes(), "100%|1920x1080");
  slider->updateValueText(entry(1920, 1080));
  bar().setDoubleValue(4);
  slider->updateValueText(entry(1920, 1080));
  EXPECT_EQ(boxes(), "200% \u00B7 1920x1080|");
  bar().setDoubleValue(1);
  slider->updateValueText(entry(1920, 1080));
  EXPECT_EQ(boxes(), "|200% \u00B7 1920x1080");
  // Both texts switched off: both boxes empty.
  setAppSetting(PrefKey::doNotUsePercentageForResolutionSlider, Value(true));
  setAppSetting(PrefKey::doNotUseCurrentValueForResolutionSlider, Value(true));
  slider = makeResolutionSliderForMenu(monitor);
  ASSERT_TRUE(slider);
  EXPECT_EQ(boxes(), "|");
}

// A monitor with `count` 16:9 HiDPI stops (the current one 1920x1080) and its native size.
std::string sixteenByNine(int count) {
  std::string modes = R"({"width": 1920, "height": 1080, "hiDPI": true, "default": true})";
  for (int k = 0; k < count - 2; ++k)
    modes += R"(, {"width": )" + std::to_string(1280 + 64 * k) + R"(, "height": )" + std::to_string((1280 + 64 * k) * 9 / 16) +
             R"(, "hiDPI": true})";
  return modes + R"(, {"width": 3840, "height": 2160, "native": true})";
}

class TwelveStops : public orvane_test::ModeTest {};

TEST_F(TwelveStops, TwelveStopsShowPercentagesAndMayBeMagnified) {
  setAppSetting(PrefKey::resolutionSliderAsMagnificationLevel, Value(true));
  launchDisplays("[" + monitor(2, sixteenByNine(11)) + "," + monitor(3, sixteenByNine(12)) + "]");
  auto eleven = makeResolutionSliderForMenu(display(2));
  ASSERT_TRUE(eleven);
  EXPECT_EQ(eleven->sliderResolutions.size(), 11u);
  EXPECT_FALSE(eleven->isShowPercentage);
  EXPECT_FALSE(eleven->isMagnifier);

  auto twelve = makeResolutionSliderForMenu(display(3));
  ASSERT_TRUE(twelve);
  ASSERT_EQ(twelve->sliderResolutions.size(), 12u);
  EXPECT_TRUE(twelve->isShowPercentage);
  EXPECT_TRUE(twelve->isMagnifier);
  EXPECT_EQ(twelve->icon->image->name, "plus.magnifyingglass");
  // Mirrored: the native stop (the last) sits at the left end, the current one next to it.
  EXPECT_EQ(twelve->keenSlider->keenCell()->dotLocations,
            (std::vector<KeenSliderCell::Dot>{{1.0f / 11, std::string("C")}, {0.0f, std::string("N")}}));
  EXPECT_EQ(twelve->keenSlider->doubleValue(), 1);
  // Letting go at the left end applies the last stop.
  sim::slide(*twelve->keenSlider, 0);
  EXPECT_EQ(serverMode(3), "3840x2160");
}

}  // namespace
