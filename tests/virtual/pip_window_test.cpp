// The picture-in-picture window of a display: how it opens, fits the
// picture's aspect, turns, looks by its settings, restarts its capture and
// goes away.
#include <gtest/gtest.h>

#include <string>

#include "app/app_delegate.h"
#include "base/prefs.h"
#include "platform/defaults/user_defaults.h"
#include "platform/graphics/window_levels.h"
#include "platform/sim/widgets.h"
#include "stream_fixture.h"
#include "support/lookups.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::Rect;
using platform::Size;
namespace sim = platform::sim;

// Adds a setter for display-scoped prefs and a controller lookup by display. Prefs set here take
// effect only on the next showPipWindow or restartPipStream.
class PipWindowTest : public StreamTest {
 protected:
  static void set(const orvane::Display& display, PrefKey key, platform::Value value) {
    orvane::prefs().set(display.prefsKey(key), std::move(value));
  }
  static std::shared_ptr<orvane::StreamViewController> controllerOf(const orvane::Display& display,
                                                                     const char* file = __builtin_FILE(),
                                                                     int line = __builtin_LINE()) {
    // pipWindowOf(display) may have no window; required then fails the test with the display's
    // name.
    return required(orvane::streamViewController(orvane::pipWindowOf(display)), "picture in picture of " + display.name,
                    {}, file, line);
  }
};

TEST_F(PipWindowTest, OpensCentredTitledAndFittedToThePictureUnlessAFrameWasSaved) {
  auto plain = display(kPlain);
  streamWindows(*plain).showPipWindow();
  ASSERT_TRUE(streamWindows(*plain).pipWindow);
  auto& window = *streamWindows(*plain).pipWindow;
  EXPECT_TRUE(loggedContains("Creating PIP window for Plain 24"));
  EXPECT_EQ(window.title, "Plain 24");
  // The content is 720 wide, with the display's 1920 × 1080 aspect: 720 × 1080 / 1920 = 405.
  EXPECT_EQ(window.contentRect().size, (Size{720, 405}));
  // Centred on the panel's visible frame (1728 x 1093): two thirds of the free height below.
  EXPECT_EQ(window.frame(), Rect::make(504, 440, 720, 433));
  // From the frame above: x = (1728 − 720) / 2 = 504. The frame is 28 taller than the content (433
  // vs 405). 1093 − 433 = 660 is free, and two thirds of it, 440, lies below.
  EXPECT_TRUE(window.styleMask() & platform::WindowStyle::titled);
  EXPECT_EQ(window.styleMask() & ~platform::WindowStyle::titled, 14u);
  EXPECT_TRUE(window.hasShadow);
  EXPECT_TRUE(window.isMovableByWindowBackground);
  EXPECT_EQ(window.backgroundColor, platform::Color::black());
  EXPECT_FALSE(window.isReleasedWhenClosed);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.level, 0);
  EXPECT_EQ(window.collectionBehavior, 2180u);
  EXPECT_EQ(window.alphaValue(), 1.0) << "no alpha stored: opaque";
  EXPECT_EQ(window.aspectRatio, (Size{1920, 1080}));
  EXPECT_EQ(window.contentAspectRatio, (Size{1920, 1080}));
  // The frame is saved under "ovpip-" plus the prefsId; the restored-frame case below relies on
  // this name.
  EXPECT_EQ(window.frameAutosaveName(), "ovpip-" + plain->prefsId());
  auto controller = controllerOf(*plain);
  ASSERT_TRUE(controller);
  EXPECT_EQ(window.delegate.lock().get(), static_cast<platform::WindowDelegate*>(controller.get()));
  EXPECT_FALSE(controller->isFixedAspect) << "the window keeps the aspect, the picture fills it";
  auto stream = newestStream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->display, kPlain);
  // The capture's output is the display mode's full pixel size, not the 720-wide view.
  EXPECT_EQ(stream->outputWidth, 1920u);
  EXPECT_EQ(stream->outputHeight, 1080u);
  EXPECT_EQ(sim::runningStreamCount(kPlain), 1);

  // A saved frame comes back, then takes the picture's aspect keeping its width and top edge.
  streamWindows(*plain).destroyPipWindow();
  // The saved frame is a string "x y width height" under "NSWindow Frame " plus the autosave name.
  platform::UserDefaults::standard().set("NSWindow Frame ovpip-" + plain->prefsId(),
                                         platform::Value(std::string("100 100 800 500")));
  streamWindows(*plain).showPipWindow();
  // The width 800 is kept. The content becomes 800 × 1080 / 1920 = 450, so the frame is 478 tall.
  // The top edge 100 + 500 = 600 is kept, so y = 600 − 478 = 122.
  EXPECT_EQ(streamWindows(*plain).pipWindow->frame(), Rect::make(100, 122, 800, 478));
}

TEST_F(PipWindowTest, TheViewIs720PointsWideWithTheDisplaysProportions) {
  struct Case {
    std::uint32_t id;
    std::int64_t height;
  };
  // Panel's height is 720 × 2234 / 3456 ≈ 465.4, which the controller holds as 465. The two 16:9
  // displays give 405.
  for (const auto& c : {Case{kPanel, 465}, Case{kVelmor, 405}, Case{kPlain, 405}}) {
    auto d = display(c.id);
    streamWindows(*d).showPipWindow();
    auto controller = controllerOf(*d);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->width, 720) << c.id;
    EXPECT_EQ(controller->height, c.height) << c.id;
    EXPECT_EQ(controller->outputWidth, d->currentMode.pixelWidth);
    EXPECT_EQ(controller->outputHeight, d->currentMode.pixelHeight);
  }
}

TEST_F(PipWindowTest, OnlyAQuarterTurnDifferenceSwapsTheFrameAndNeverWithFreeAspect) {
  auto velmor = display(kVelmor);
  streamWindows(*velmor).showPipWindow();
  struct Step {
    float rotation;
    bool freeAspect;
    Size frame;
  };
  // The window starts at rotation 0. Each step compares the new rotation with tempPipLastRotateBy.
  // For 90: the 720 × 433 frame becomes 433 × 720, and with content 720 − 28 = 692 tall, the width
  // is 692 × 1080 / 1920 = 389.25.
  const Step steps[] = {
      {90, false, {389.25, 720}},  // swapped to 433 x 720, then fitted keeping the height
      {270, false, {389.25, 720}},  // half a turn: kept
      {0, false, {720, 433}},       // three quarters: swapped back
      {90, true, {720, 433}},       // free aspect: the picture stretches instead
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.rotation);
    set(*velmor, PrefKey::pipRotateBy, platform::Value(s.rotation));
    set(*velmor, PrefKey::isPipWindowFreeAspect, platform::Value(s.freeAspect));
    streamWindows(*velmor).showPipWindow();
    EXPECT_EQ(streamWindows(*velmor).pipWindow->frame().size, s.frame);
    EXPECT_EQ(controllerOf(*velmor)->rotation, s.rotation);
    // tempPipLastRotateBy is updated to each applied rotation, so the next step's difference is
    // taken from it.
    EXPECT_EQ(streamWindows(*velmor).tempPipLastRotateBy, s.rotation);
  }
  EXPECT_TRUE(streamWindows(*velmor).pipWindow->lastFrameChangeAnimated()) << "a refresh animates";
}

TEST_F(PipWindowTest, ShadowOnlyOffWithAllThreeSettingsAndTheTitleBarFollowsItsSetting) {
  auto plain = display(kPlain);
  streamWindows(*plain).showPipWindow();
  // The three low bits of `bits` cover all eight on/off combinations of the three settings.
  for (int bits = 0; bits < 8; ++bits) {
    const bool free = bits & 1, noTitle = bits & 2, noShadow = bits & 4;
    SCOPED_TRACE(bits);
    set(*plain, PrefKey::isPipWindowFreeAspect, platform::Value(free));
    set(*plain, PrefKey::isPipWindowHideTitlebar, platform::Value(noTitle));
    set(*plain, PrefKey::isPipWindowHideShadow, platform::Value(noShadow));
    streamWindows(*plain).showPipWindow();
    EXPECT_EQ(streamWindows(*plain).pipWindow->hasShadow, !(free && noTitle && noShadow));
    EXPECT_EQ((streamWindows(*plain).pipWindow->styleMask() & platform::WindowStyle::titled) != 0, !noTitle);
  }
}

TEST_F(PipWindowTest, PriorityGivesLevelAndCollectionBehaviourAndAlphaSetsTheOpacity) {
  auto plain = display(kPlain);
  streamWindows(*plain).showPipWindow();
  struct Case {
    std::int64_t priority;
    std::int32_t level;
    std::uint64_t collection;
  };
  // Priority 2 uses the shielding level, 1 gives level 8, and 0 gives level 0. The out-of-range 7
  // is handled like 0.
  for (const auto& c : {Case{2, platform::shieldingWindowLevel(), 81}, Case{1, 8, 2180}, Case{0, 0, 2180},
                        Case{7, 0, 2180}}) {
    set(*plain, PrefKey::pipWindowPriority, platform::Value(c.priority));
    streamWindows(*plain).showPipWindow();
    EXPECT_EQ(streamWindows(*plain).pipWindow->level, c.level) << c.priority;
    EXPECT_EQ(streamWindows(*plain).pipWindow->collectionBehavior, c.collection) << c.priority;
  }
  set(*plain, PrefKey::pipWindowAlpha, platform::Value(0.5f));
  streamWindows(*plain).showPipWindow();
  EXPECT_EQ(streamWindows(*plain).pipWindow->alphaValue(), 0.5);
}

TEST_F(PipWindowTest, ContentSizeIsTheCroppedPixelSizeTurned) {
  auto velmor = display(kVelmor);
  struct Case {
    std::string name;
    bool partial;
    std::optional<float> width, height;
    float rotation;
    orvane::PixelSize expected;
  };
  // Velmor's pixel size is 3840 × 2160. Half by half gives 1920 × 1080, and 90° swaps it to 1080 ×
  // 1920. With the crop off, the stored halves are ignored. Missing crop values mean the whole
  // size, swapped by 270°. 1.5 and −0.5 clamp to 1 and 0, and 180° does not swap.
  const Case cases[] = {
      {"half by half, turned", true, 0.5f, 0.5f, 90, {1080, 1920}},
      {"crop off", false, 0.5f, 0.5f, 0, {3840, 2160}},
      {"no crop stored", true, std::nullopt, std::nullopt, 270, {2160, 3840}},
      {"limited to 0...1", true, 1.5f, -0.5f, 180, {3840, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set(*velmor, PrefKey::isPipWindowPartial, platform::Value(c.partial));
    for (auto [key, value] : {std::pair{PrefKey::pipWindowPartialWidth, c.width},
                              std::pair{PrefKey::pipWindowPartialHeight, c.height}}) {
      // A missing value is removed, so the previous case's crop cannot leak into this one.
      if (value)
        set(*velmor, key, platform::Value(*value));
      else
        orvane::prefs().remove(velmor->prefsKey(key));
    }
    set(*velmor, PrefKey::pipRotateBy, platform::Value(c.rotation));
    // pipContentSize works from the prefs and the display alone; no window is open in this test.
    EXPECT_EQ(streamWindows(*velmor).pipContentSize(), c.expected);
  }
}

TEST_F(PipWindowTest, ARefreshWithoutChangesKeepsTheFrameExactly) {
  auto panel = display(kPanel);
  streamWindows(*panel).showPipWindow();
  const Rect frame = streamWindows(*panel).pipWindow->frame();
  // The fractional height proves the second show compared the frames exactly rather than rounding
  // them.
  EXPECT_NE(frame.size.height, std::floor(frame.size.height)) << "2234 / 3456 of 720 is no whole number";
  markLog();
  streamWindows(*panel).showPipWindow();
  EXPECT_EQ(streamWindows(*panel).pipWindow->frame(), frame);
  // The second show finds the existing window, logs so, and keeps its frame.
  EXPECT_TRUE(loggedContains("We already have a PIP window for Color LCD"));

  // A crop of no height has no aspect to fit to: the frame stays as it is.
  set(*panel, PrefKey::isPipWindowPartial, platform::Value(true));
  set(*panel, PrefKey::pipWindowPartialHeight, platform::Value(0.0f));
  streamWindows(*panel).showPipWindow();
  EXPECT_EQ(streamWindows(*panel).pipWindow->frame(), frame);
}

TEST_F(PipWindowTest, DestroyStopsTheCaptureClosesTheWindowAndKeepsIt) {
  auto velmor = display(kVelmor);
  // With no window, destroy closes nothing.
  streamWindows(*velmor).destroyPipWindow();  // nothing to destroy
  EXPECT_TRUE(orvane::app->closedWindows.empty());
  set(*velmor, PrefKey::pipRotateBy, platform::Value(90.0f));
  streamWindows(*velmor).showPipWindow();
  auto window = streamWindows(*velmor).pipWindow;
  ASSERT_EQ(streamWindows(*velmor).tempPipLastRotateBy, 90.0f);
  streamWindows(*velmor).destroyPipWindow();
  EXPECT_TRUE(loggedContains("Destroying PIP window for Velmor 27"));
  EXPECT_FALSE(streamWindows(*velmor).pipWindow);
  // The last applied rotation is reset to 0 along with the window.
  EXPECT_EQ(streamWindows(*velmor).tempPipLastRotateBy, 0.0f);
  EXPECT_TRUE(window->isClosed());
  // The window is created with isReleasedWhenClosed false; destroy sets it true before closing.
  EXPECT_TRUE(window->isReleasedWhenClosed);
  ASSERT_EQ(orvane::app->closedWindows.size(), 1u);
  EXPECT_EQ(orvane::app->closedWindows[0], window);
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 0);
  EXPECT_FALSE(orvane::streamViewController(streamWindows(*velmor).pipWindow));
  // The closed window still has its controller, but that controller's stream has been cleared.
  EXPECT_FALSE(required(orvane::streamViewController(window), "closed window's stream view", {})->stream);
}

TEST_F(PipWindowTest, TheCloseButtonOnlyOrdersTheWindowOut) {
  auto velmor = display(kVelmor);
  streamWindows(*velmor).showPipWindow();
  auto window = streamWindows(*velmor).pipWindow;
  const auto stream = newestStream()->id;
  // Pressing the close button reports false, and the window is only ordered out. The window, its
  // slot and its capture all stay.
  EXPECT_FALSE(sim::pressCloseButton(*window));
  EXPECT_FALSE(window->isClosed());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(streamWindows(*velmor).pipWindow, window);
  EXPECT_EQ(streamRecord(stream).state, sim::DisplayStreamRecord::State::running);
  streamWindows(*velmor).showPipWindow();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(newestStream()->id, stream) << "the same capture";
}

TEST_F(PipWindowTest, ADisplayWithoutPixelsGetsNoWindowAndNoRestart) {
  auto plain = display(kPlain);
  const auto width = plain->currentMode.pixelWidth;
  // The mode is changed in place; the width is put back below so that a window can open.
  plain->currentMode.pixelWidth = 0;
  streamWindows(*plain).showPipWindow();
  EXPECT_FALSE(streamWindows(*plain).pipWindow);
  EXPECT_TRUE(loggedContains("No PIP window for Plain 24"));
  EXPECT_TRUE(sim::displayStreams().empty());

  plain->currentMode.pixelWidth = width;
  streamWindows(*plain).showPipWindow();
  const auto streams = sim::displayStreams().size();
  plain->currentMode.pixelHeight = 0;
  // With zero pixel height, the restart creates no new stream record.
  streamWindows(*plain).restartPipStream();
  EXPECT_EQ(sim::displayStreams().size(), streams);
}

TEST_F(PipWindowTest, RestartReplacesTheCaptureWithTheSettingsAndKeepsTheFrame) {
  auto velmor = display(kVelmor);
  streamWindows(*velmor).showPipWindow();
  const auto first = newestStream()->id;
  const Rect frame = streamWindows(*velmor).pipWindow->frame();
  set(*velmor, PrefKey::isPipFlipHorizontal, platform::Value(true));
  set(*velmor, PrefKey::isPipWindowCursorHidden, platform::Value(true));
  // The restart picks up the flip and hidden-cursor prefs set just above.
  streamWindows(*velmor).restartPipStream();
  EXPECT_EQ(streamRecord(first).state, sim::DisplayStreamRecord::State::stopped);
  auto second = newestStream();
  EXPECT_NE(second->id, first);
  EXPECT_FALSE(second->showCursor);
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
  // The frame is unchanged, because a restart only replaces the capture.
  EXPECT_EQ(streamWindows(*velmor).pipWindow->frame(), frame);
  const auto& layer = *controllerOf(*velmor)->streamSubView->layer();
  EXPECT_EQ(layer.transform.apply({1, 0}), (platform::Point{-1, 0})) << "mirrored left to right";

  // The reconfiguration pass restarts it the same way.
  forcedPass();
  // forcedPass() stops the second capture and starts a third, again leaving only one running.
  EXPECT_EQ(streamRecord(second->id).state, sim::DisplayStreamRecord::State::stopped);
  EXPECT_NE(newestStream()->id, second->id);
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
}

}  // namespace
}  // namespace orvane_test
