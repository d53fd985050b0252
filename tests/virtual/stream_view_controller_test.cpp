// The stream view: where its subview sits and how its layer turns, flips and
// shrinks the picture; what capture it asks the window server for; and which
// frames it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/prefs.h"
#include "platform/graphics/display_stream.h"
#include "stream_fixture.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::Direction;
using orvane::StreamViewController;
using platform::Point;
using platform::Rect;
namespace sim = platform::sim;

class StreamViewTest : public StreamTest {
 protected:
  // A controller with its view loaded (its subview laid out once) and, with a
  // display, its capture started.
  static std::shared_ptr<StreamViewController> loaded(std::optional<std::uint32_t> displayId) {
    // The controller is shared so its stream callbacks can outlive this helper; the caller keeps
    // the only reference the test holds.
    auto controller = std::make_shared<StreamViewController>();
    controller->displayId = displayId;
    // Asking for the view loads it, and the expectations below rely on that load both laying out
    // the subview and, when displayId is set, starting the capture.
    controller->view();
    return controller;
  }
};

// Each case lays out a 1920 x 1080 picture in a view. Letterboxed in 1000 x 1000, the fitted
// height is 1000 * 1080 / 1920 = 562.5, centred at (1000 - 562.5) / 2 = 218.75. At a quarter turn
// the subview takes the turned aspect, 562.5 x 1000, and the transform stretches by 1000 / 562.5 =
// 1.7778 and 562.5 / 1000 = 0.5625.
TEST_F(StreamViewTest, TheSubviewKeepsTheAspectTurnsFlipsAndShrinksThePicture) {
  struct Case {
    std::string name;
    double rotation = 0;
    bool fixed = true;
    Direction horizontal = Direction::center, vertical = Direction::center;
    bool flipH = false, flipV = false;
    double underscan = 1.0;
    double partialWidth = 1.0, partialHeight = 1.0;
    // Each case starts with a square view; some cases shrink its height to 400 or 500.
    double viewWidth = 1000, viewHeight = 1000;
    Rect subview{};
    // Where the layer's transform takes the unit vectors of the picture.
    Point x{1, 0}, y{0, 1};
    // The picture's rectangle when it does not cover the subview exactly.
    std::optional<Rect> picture = std::nullopt;
  };
  // More traces. In a 1000 x 400 view the fitted width is 400 * 1920 / 1080 = 711.11. Right puts
  // it at 1000 - 711.11 = 288.89, and a corner halves that to 144.44. Top puts y at 1000 - 562.5 =
  // 437.5, bottom at 0. An underscan of 0.9 gives 900 x 506.25 about the centre: 50 and 218.75 +
  // 28.125. A half-width crop is 960 x 1080, fitting 888.89 wide at 55.56.
  const Case cases[] = {
      {.name = "fixed aspect, letterboxed", .subview = Rect::make(0, 218.75, 1000, 562.5)},
      {.name = "a quarter turn", .rotation = 90, .subview = Rect::make(218.75, 0, 562.5, 1000),
       .x = {0, 1.7778}, .y = {-0.5625, 0}},
      {.name = "three quarter turns", .rotation = 270, .subview = Rect::make(218.75, 0, 562.5, 1000),
       .x = {0, -1.7778}, .y = {0.5625, 0}},
      {.name = "right edge", .horizontal = Direction::right, .viewHeight = 400,
       .subview = Rect::make(288.8889, 0, 711.1111, 400)},
      {.name = "left edge", .horizontal = Direction::left, .viewHeight = 400,
       .subview = Rect::make(0, 0, 711.1111, 400)},
      {.name = "a corner centres horizontally", .horizontal = Direction::topLeft, .viewHeight = 400,
       .subview = Rect::make(144.4444, 0, 711.1111, 400)},
      {.name = "top edge", .vertical = Direction::top, .subview = Rect::make(0, 437.5, 1000, 562.5)},
      {.name = "bottom edge", .vertical = Direction::bottom, .subview = Rect::make(0, 0, 1000, 562.5)},
      {.name = "unknown centres vertically", .vertical = Direction::unknown,
       .subview = Rect::make(0, 218.75, 1000, 562.5)},
      {.name = "both flips undo a half turn", .rotation = 180, .flipH = true, .flipV = true,
       .subview = Rect::make(0, 218.75, 1000, 562.5)},
      {.name = "horizontal flip", .flipH = true, .subview = Rect::make(0, 218.75, 1000, 562.5), .x = {-1, 0}},
      {.name = "underscan shrinks about the centre", .underscan = 0.9, .subview = Rect::make(0, 218.75, 1000, 562.5),
       .x = {0.9, 0}, .y = {0, 0.9}, .picture = Rect::make(50, 246.875, 900, 506.25)},
      {.name = "fill at a quarter turn covers the view", .rotation = 90, .fixed = false, .viewHeight = 500,
       .subview = Rect::make(0, 0, 1000, 500), .x = {0, 0.5}, .y = {-2, 0}},
      {.name = "a crop keeps its own aspect", .partialWidth = 0.5, .subview = Rect::make(55.5556, 0, 888.8889, 1000)},
      {.name = "a crop of no height fills the view", .partialHeight = 0, .subview = Rect::make(0, 0, 1000, 1000)},
      {.name = "a view of no size stays empty", .rotation = 90, .viewWidth = 0, .viewHeight = 0,
       .subview = Rect::make(0, 0, 0, 0), .x = {0, 1}, .y = {-1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh controller for each case and no display, so no capture runs while only the layout is
    // checked.
    auto controller = loaded(std::nullopt);
    controller->width = 1920;
    controller->height = 1080;
    controller->isFixedAspect = c.fixed;
    controller->streamSubViewHorizontalLocation = c.horizontal;
    controller->streamSubViewVerticalLocation = c.vertical;
    controller->isFlipHorizontal = c.flipH;
    controller->isFlipVertical = c.flipV;
    controller->underscan = c.underscan;
    // A crop is set only when a fraction differs from 1. A zero height still counts as a crop, and
    // that case expects the subview to fill the view.
    controller->isPartial = c.partialWidth != 1.0 || c.partialHeight != 1.0;
    controller->partialWidth = c.partialWidth;
    controller->partialHeight = c.partialHeight;
    // The frame is set before layoutStream, which reads the view's current size. Laying out first
    // would size the subview to the loaded frame.
    controller->view()->setFrame(Rect::make(0, 0, c.viewWidth, c.viewHeight));
    controller->layoutStream(c.rotation);

    EXPECT_EQ(controller->rotation, c.rotation);
    EXPECT_TRUE(near(controller->streamSubView->frame(), c.subview));
    const auto& layer = *controller->streamSubView->layer();
    // The anchor must be the centre for the transform to turn and shrink the picture about its
    // middle, as the underscan case's centred rectangle shows.
    EXPECT_EQ(layer.anchorPoint, (Point{0.5, 0.5}));
    EXPECT_TRUE(near(layer.frame(), c.picture.value_or(c.subview))) << "the picture's place";
    EXPECT_TRUE(near(layer.transform.apply({1, 0}), c.x));
    EXPECT_TRUE(near(layer.transform.apply({0, 1}), c.y));
  }
}

// A crop on the monitor of 1920 x 1080 points. The first case has origin 0.25, 0.5 and size 0.5,
// 0.5, so its source is (480, 540, 960, 540) and its output is 3840 * 0.5 = 1920 by 2160 * 0.5 =
// 1080. The odd output gives 3841 * 0.75 = 2880.75 and 2161 * 0.25 = 540.25, truncated to 2880 and
// 540.
TEST_F(StreamViewTest, ACropIsCapturedInTheSourcesPointsAtAReducedOutput) {
  // The 1920 x 1080-point monitor: the crop in its points, the output cut by
  // the same fractions of the output size (each truncated on its own).
  struct Case {
    const char* name;
    double originX, originY, width, height;
    std::int64_t outputWidth, outputHeight;
    Rect source;
    std::uint32_t capturedWidth, capturedHeight;
  };
  const Case cases[] = {
      {"half of each side", 0.25, 0.5, 0.5, 0.5, 3840, 2160, Rect::make(480, 540, 960, 540), 1920, 1080},
      {"narrow and tall", 0.5, 0.125, 0.25, 0.75, 3840, 2160, Rect::make(960, 135, 480, 810), 960, 1620},
      {"wide and low, an odd output", 0, 0.5, 0.75, 0.25, 3841, 2161, Rect::make(0, 540, 1440, 270), 2880, 540},
  };
  for (const auto& c : cases) {
    auto controller = std::make_shared<StreamViewController>();
    controller->displayId = kVelmor;
    controller->outputWidth = c.outputWidth;
    controller->outputHeight = c.outputHeight;
    controller->isPartial = true;
    controller->partialOriginX = c.originX;
    controller->partialOriginY = c.originY;
    controller->partialWidth = c.width;
    controller->partialHeight = c.height;
    // Loading the view starts the capture from the fields set above, so they must all be set
    // before this call.
    controller->view();
    // newestStream returns the record of the capture just started by view().
    const auto stream = newestStream();
    EXPECT_EQ(stream->sourceRect, c.source) << c.name;
    EXPECT_EQ(stream->outputWidth, c.capturedWidth) << c.name;
    EXPECT_EQ(stream->outputHeight, c.capturedHeight) << c.name;
    // The capture is stopped before the next case so the following view() starts a new stream. It
    // also lets the count check after the loop see one running stream.
    controller->stopStream();
  }

  auto controller = std::make_shared<StreamViewController>();
  controller->displayId = kVelmor;
  controller->outputWidth = 3840;
  controller->outputHeight = 2160;
  controller->hideCursor = true;
  controller->isPartial = true;
  controller->partialWidth = 0.5;
  controller->partialHeight = 0.5;
  controller->view();

  auto stream = newestStream();
  EXPECT_EQ(stream->display, kVelmor);
  EXPECT_FALSE(stream->showCursor);
  // The remaining checks cover the capture's settings: the display, no cursor when hideCursor is
  // set, BGRA pixels, and delivery on the main queue.
  EXPECT_EQ(sim::pixelFormatName(stream->pixelFormat), "BGRA");
  EXPECT_EQ(stream->queueLabel, platform::mainQueue().label());
  EXPECT_EQ(stream->state, sim::DisplayStreamRecord::State::running);
  // justStarted stays set until a first picture is shown; the frame tests below rely on this.
  EXPECT_TRUE(controller->justStarted);

  // Without a crop: the whole display at the full output, with the cursor.
  controller->stopStream();
  controller->isPartial = false;
  controller->hideCursor = false;
  // startStream reads the crop and cursor fields again, so changing them between stop and start
  // changes the new capture.
  controller->startStream();
  stream = newestStream();
  EXPECT_EQ(stream->outputWidth, 3840u);
  EXPECT_EQ(stream->outputHeight, 2160u);
  // No source rectangle means the whole display is captured.
  EXPECT_FALSE(stream->sourceRect);
  EXPECT_TRUE(stream->showCursor);
  // Only this capture runs; the one stopped above is no longer counted.
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
}

// Stored crops out of every range, of the picture-in-picture window and of the
// full-screen stream (the 27" monitor: 1920 x 1080 points, 3840 x 2160 pixels,
// streamed onto the 24" one): an endless size is at most the whole side, and a
// side that is no finite number captures the whole display.
TEST_F(StreamViewTest, AStoredCropBeyondTheSourceCapturesAtMostTheWholeSource) {
  using orvane::PrefKey;
  // A huge finite size is clamped to the whole side. With a width of 1e30 and a height of 0.5, the
  // source is the full 1920 points by 540, and the output is 3840 by 1080. Infinite and NaN sides
  // drop the crop entirely.
  const float huge = 1e30f, endless = std::numeric_limits<float>::infinity(),
              notANumber = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    float width, height;
    std::optional<Rect> source;  // none: the whole display
    std::uint64_t outputWidth, outputHeight;
  };
  const Case cases[] = {
      {"a huge width", huge, 0.5f, Rect::make(0, 0, 1920, 540), 3840, 1080},
      {"a huge height", 0.5f, huge, Rect::make(0, 0, 960, 1080), 1920, 2160},
      {"an endless width", endless, 0.5f, std::nullopt, 3840, 2160},
      {"an endless height", 0.5f, endless, std::nullopt, 3840, 2160},
      {"a width that is no number", notANumber, 0.5f, std::nullopt, 3840, 2160},
      {"a height that is no number", 0.5f, notANumber, std::nullopt, 3840, 2160},
  };
  struct Kind {
    std::string name;
    orvane::StreamCropKeys keys;
  };
  auto velmor = display(kVelmor);
  for (const auto& kind : {Kind{"picture in picture", orvane::kPipCropKeys},
                           Kind{"full screen", orvane::kFullScreenCropKeys}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(kind.name + ", " + c.name);
      // Crops are stored per display under that display's prefs key, so the stream windows read
      // them when they start.
      const auto store = [&](PrefKey key, platform::Value value) {
        orvane::prefs().set(velmor->prefsKey(key), std::move(value));
      };
      store(kind.keys.isPartial, platform::Value(true));
      store(kind.keys.width, platform::Value(c.width));
      store(kind.keys.height, platform::Value(c.height));
      // The kind is told apart by its isPartial key, since the two key sets differ in it.
      const bool pip = kind.keys.isPartial == PrefKey::isPipWindowPartial;
      // The full-screen stream of this display is shown on the plain monitor, kPlain.
      if (pip)
        streamWindows(*velmor).showPipWindow();
      else
        streamWindows(*velmor).startFullScreenStream(kPlain);

      auto stream = newestStream();
      ASSERT_TRUE(stream);
      EXPECT_EQ(stream->display, kVelmor);
      EXPECT_EQ(stream->state, sim::DisplayStreamRecord::State::running);
      EXPECT_EQ(stream->sourceRect, c.source);
      EXPECT_EQ(stream->outputWidth, c.outputWidth);
      EXPECT_EQ(stream->outputHeight, c.outputHeight);
      if (pip) {
        // The window takes the aspect of what is captured.
        EXPECT_EQ(streamWindows(*velmor).pipWindow->contentAspectRatio,
                  (platform::Size{static_cast<double>(c.outputWidth), static_cast<double>(c.outputHeight)}));
        // Destroying either window must stop its capture; the next check expects no running stream
        // before the next case stores new values.
        streamWindows(*velmor).destroyPipWindow();
      } else {
        streamWindows(*velmor).destroyFullScreenStreamWindow();
      }
      EXPECT_EQ(sim::runningStreamCount(kVelmor), 0);
    }
  }
}

TEST_F(StreamViewTest, NoCaptureWithoutAKnownDisplayOrWhenTheSystemRefuses) {
  // Both the absence of a display and an unknown number must produce no capture and leave
  // justStarted clear.
  for (std::optional<std::uint32_t> id : {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{99}}) {
    auto controller = loaded(id);
    EXPECT_FALSE(controller->stream);
    EXPECT_FALSE(controller->justStarted);
    EXPECT_TRUE(sim::displayStreams().empty());
    // The subview is still laid out without a stream.
    EXPECT_EQ(controller->streamSubView->frame(), Rect::make(0, 0, 960, 540)) << "laid out, empty";
  }
  // The simulated window server refuses every new stream from here on; the controller is expected
  // to keep a null stream and leave nothing running.
  sim::setDisplayStreamsRefused(true);
  auto refused = loaded(kVelmor);
  EXPECT_FALSE(refused->stream);
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 0);
}

// Frames arrive through the simulated window server and are handled only when the test clock is
// advanced, so each delivery is followed by advance(0.1).
TEST_F(StreamViewTest, FramesShowTheirSurfaceUnlessEmptyOrPausedAndTheFirstLaysOutOnce) {
  auto controller = loaded(kVelmor);
  ASSERT_TRUE(controller->stream);
  const auto id = controller->stream->streamID();

  EXPECT_TRUE(controller->justStarted);
  // The view grew since the capture started: the first shown frame (the one
  // the capture starts with) lays out.
  controller->view()->setFrame(Rect::make(0, 0, 1200, 600));
  // Advancing delivers the capture's first frame. Being the first shown picture, it lays the
  // subview out to the 1200 x 600 view and clears justStarted.
  advance(0.1);
  const auto first = lastSurface(id);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(shownSurface(*controller), first);
  EXPECT_EQ(controller->streamSubView->frame(), Rect::make(0, 0, 1200, 600));
  EXPECT_FALSE(controller->justStarted);

  // An idle frame has no surface, so the shown picture must stay the first one.
  ASSERT_TRUE(sim::deliverStreamFrame(id, platform::DisplayStreamFrameStatus::frameIdle));
  advance(0.1);
  EXPECT_EQ(shownSurface(*controller), first) << "a frame without a surface is ignored";
  // Later frames do not lay out.
  controller->view()->setFrame(Rect::make(0, 0, 800, 800));
  ASSERT_TRUE(sim::deliverStreamFrame(id));
  advance(0.1);
  // The subview keeps its 1200 x 600 frame although the view is now 800 x 800, because only the
  // first shown frame lays out.
  EXPECT_EQ(controller->streamSubView->frame(), Rect::make(0, 0, 1200, 600));

  controller->isPaused = true;
  const auto beforePause = shownSurface(*controller);
  ASSERT_TRUE(sim::deliverStreamFrame(id));
  advance(0.1);
  EXPECT_EQ(shownSurface(*controller), beforePause) << "paused: the picture stays";
  controller->isPaused = false;
  ASSERT_TRUE(sim::deliverStreamFrame(id));
  advance(0.1);
  // Once isPaused is cleared, the next frame shows at once, with no catch-up of the frame dropped
  // while paused.
  EXPECT_EQ(shownSurface(*controller), lastSurface(id)) << "the next frame after un-pausing shows";
  EXPECT_NE(shownSurface(*controller), beforePause);
}

// Frames without a surface that come before the first picture is shown (the
// capture's own first frame came while the view was paused) leave the
// first-frame layout pending: the next picture lays the view out.
TEST_F(StreamViewTest, AFrameWithoutASurfaceBeforeTheFirstPictureLeavesTheLayoutPending) {
  auto controller = loaded(kVelmor);
  ASSERT_TRUE(controller->stream);
  const auto id = controller->stream->streamID();
  // Pausing before the clock runs makes the controller drop the capture's first frame, so nothing
  // is shown and the first-frame layout stays pending.
  controller->isPaused = true;
  advance(0.1);
  EXPECT_NE(lastSurface(id), 0u) << "the capture's first frame came";
  EXPECT_EQ(shownSurface(*controller), 0u);
  controller->isPaused = false;

  const Rect before = controller->streamSubView->frame();
  controller->view()->setFrame(Rect::make(0, 0, 1200, 600));
  // Both idle and blank statuses carry no surface. Neither may clear justStarted or lay out, or
  // the later picture would not resize the subview.
  for (auto status : {platform::DisplayStreamFrameStatus::frameIdle, platform::DisplayStreamFrameStatus::frameBlank}) {
    ASSERT_TRUE(sim::deliverStreamFrame(id, status));
    advance(0.1);
    EXPECT_EQ(shownSurface(*controller), 0u);
    EXPECT_EQ(controller->streamSubView->frame(), before) << "not laid out";
    EXPECT_TRUE(controller->justStarted) << "the layout waits for the first picture";
  }
  // A frame with a surface is the first picture. It both shows and performs the pending layout at
  // the new 1200 x 600 size.
  ASSERT_TRUE(sim::deliverStreamFrame(id));
  advance(0.1);
  EXPECT_EQ(shownSurface(*controller), lastSurface(id));
  EXPECT_EQ(controller->streamSubView->frame(), Rect::make(0, 0, 1200, 600));
  EXPECT_FALSE(controller->justStarted);
}

}  // namespace
}  // namespace orvane_test
