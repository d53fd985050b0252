// The full-screen stream window: how a stream starts, moves and ends (the
// window server's transactions, the target's mode, the main display), where
// the window and its picture sit, and how updates follow the settings and the
// target's screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "base/prefs.h"
#include "display/display_arrangement.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/window_levels.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "stream_fixture.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "support/results.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::Point;
using platform::Rect;
namespace sim = platform::sim;

class FullScreenWindowTest : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    panel = display(kPanel);
    velmor = display(kVelmor);
    plain = display(kPlain);
  }
  static void set(const orvane::Display& d, PrefKey key, platform::Value value) {
    orvane::prefs().set(d.prefsKey(key), std::move(value));
  }
  static void setApp(PrefKey key, platform::Value value) { orvane::prefs().set(orvane::prefsKey(key), std::move(value)); }
  static std::shared_ptr<orvane::StreamViewController> controllerOf(const orvane::Display& d,
                                                                     const char* file = __builtin_FILE(),
                                                                     int line = __builtin_LINE()) {
    return required(orvane::streamViewController(orvane::fullScreenWindowOf(d)), "full-screen stream of " + d.name, {},
                    file, line);
  }
  // The transactions the window server carried out since the mark, as it describes them.
  std::vector<std::string> transactions() const {
    std::vector<std::string> out;
    const auto log = sim::transactionLog();
    for (auto i = transactionMark_; i < log.size(); ++i) out.push_back(sim::describeTransaction(log[i]));
    return out;
  }
  void markTransactions() { transactionMark_ = sim::transactionLog().size(); }
  static std::uint32_t modeOf(std::uint32_t id) { return systemDisplay(id).modeNumber; }
  static bool isMain(std::uint32_t id) { return systemDisplay(id).main; }
  static bool wasClosed(const std::shared_ptr<platform::Window>& window) {
    const auto& closed = orvane::app->closedWindows;
    return window && window->isClosed() && window->isReleasedWhenClosed &&
           std::find(closed.begin(), closed.end(), window) != closed.end();
  }
  // Every source runs exactly one capture while it has a window, none without.
  void expectOneCapturePerWindow() const {
    for (auto& d : {panel, velmor, plain})
      EXPECT_EQ(sim::runningStreamCount(d->identifier), streamWindows(*d).fullScreenWindow ? 1 : 0) << d->name;
  }

  std::shared_ptr<orvane::Display> panel, velmor, plain;

 private:
  std::size_t transactionMark_ = 0;
};

TEST_F(FullScreenWindowTest, AShieldingBorderlessWindowCoversTheTargetScreenAndEndsInClosedWindows) {
  markTransactions();
  streamWindows(*velmor).startFullScreenStream(kPlain);
  ASSERT_TRUE(streamWindows(*velmor).fullScreenWindow);
  auto window = streamWindows(*velmor).fullScreenWindow;
  // The 24" monitor's screen, below the 1117-point-high main display's top edge.
  EXPECT_EQ(window->frame(), Rect::make(3648, 37, 1920, 1080));
  EXPECT_EQ(window->styleMask(), 0u);
  EXPECT_FALSE(window->hasShadow);
  EXPECT_FALSE(window->isMovableByWindowBackground);
  EXPECT_EQ(window->title, "Velmor 27");
  EXPECT_EQ(window->level, platform::shieldingWindowLevel());
  EXPECT_EQ(window->collectionBehavior, 81u);
  EXPECT_EQ(window->backgroundColor, platform::Color::black());
  EXPECT_FALSE(window->isReleasedWhenClosed);
  EXPECT_TRUE(window->isVisible());
  auto controller = controllerOf(*velmor);
  ASSERT_TRUE(controller);
  EXPECT_FALSE(window->delegate.lock()) << "the controller is the content, not the delegate";
  EXPECT_TRUE(controller->isFullScreenStream);
  EXPECT_TRUE(controller->isFixedAspect);
  EXPECT_EQ(controller->width, 1920);
  EXPECT_EQ(controller->height, 1080);
  EXPECT_EQ(controller->streamSubView->frame(), Rect::make(0, 0, 1920, 1080));

  auto capture = newestStream();
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->display, kVelmor);
  EXPECT_EQ(capture->outputWidth, 3840u);
  EXPECT_EQ(capture->outputHeight, 2160u);
  EXPECT_TRUE(capture->showCursor);
  EXPECT_FALSE(capture->sourceRect);
  expectOneCapturePerWindow();

  const auto move = lastRecorded(sim::cursorMoves(), "the cursor moves");
  EXPECT_EQ(move.display, kVelmor);
  EXPECT_EQ(move.point, (Point{20, 20}));
  // Not the main display: no origins change; the target goes to its default mode (the one it has).
  EXPECT_EQ(transactions(), (std::vector<std::string>{"mode 3 #1; complete permanently"}));
  EXPECT_EQ(streamWindows(*velmor).fullScreenWindowTargetDisplayID, kPlain);
  EXPECT_FALSE(streamWindows(*velmor).fullScreenWindowIsMain);

  markLog();
  streamWindows(*velmor).startFullScreenStream(0);
  EXPECT_TRUE(loggedContains("Destroying full screen stream window for Velmor 27"));
  EXPECT_FALSE(streamWindows(*velmor).fullScreenWindow);
  EXPECT_TRUE(wasClosed(window));
  EXPECT_EQ(streamRecord(capture->id).state, sim::DisplayStreamRecord::State::stopped);
  EXPECT_EQ(streamWindows(*velmor).fullScreenWindowTargetDisplayID, 0u);
  EXPECT_EQ(streamWindows(*velmor).fullScreenTargetResolutionBefore, 0);
  expectOneCapturePerWindow();
}

// The 27" monitor streams onto the main panel, which is in its native mode
// (#2) rather than its default one (#1).
TEST_F(FullScreenWindowTest, OntoTheMainDisplayTheSourceTurnsMainAndTheTargetTakesItsDefaultModeUntilTheStreamEnds) {
  // The origins are exchanged; the panel (taller than the 27" monitor) would
  // then overlap it, so the window server settles it beside it, and on the way
  // back the 27" monitor takes the place the panel has then. Where the 27"
  // monitor stands before: in the first case the panel switches to its native
  // mode with the row in place, and the 27" monitor moves with its right edge;
  // in the others the panel is native already when the row is placed, and the
  // 27" monitor, put where the panel reaches, makes way above it.
  const std::string swapRightOfPanel = "origin 1 (3456, 0); origin 2 (0, 0); complete permanently";
  const std::string swap = "origin 1 (1728, -1080); origin 2 (0, 0); complete permanently";
  const std::string swapBack = "origin 2 (the panel's place); origin 1 (0, 0); complete permanently";
  const std::string swapBackFromNative = "origin 2 (1728, -2234); origin 1 (0, 0); complete permanently";
  const std::string toDefault = "mode 1 #1; complete permanently";
  const std::string toNative = "mode 1 #2; complete permanently";
  struct Case {
    const char* name;
    bool keepTargetMode;  // "disableFullScreenTargetBestResolution"
    bool startTwice;
    bool mainMovedAway;   // the person makes the 24" monitor main while it streams
    std::vector<std::string> atStart, atStop;
  };
  const Case cases[] = {
      {"plain", false, false, false, {swapRightOfPanel, toDefault}, {swapBack, toNative}},
      {"target mode kept", true, false, false, {swap}, {swapBackFromNative}},
      {"started twice", false, true, false, {swap, toDefault}, {swapBack, toNative}},
      {"source no longer main", false, false, true, {swap, toDefault}, {toNative}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the machine's row: panel, 27" monitor, 24" monitor.
    {
      platform::ConfigurationRef config{};
      platform::beginConfiguration(config);
      platform::configureDisplayOrigin(config, kPanel, 0, 0);
      platform::configureDisplayOrigin(config, kVelmor, 1728, 0);
      platform::configureDisplayOrigin(config, kPlain, 3648, 0);
      platform::completeConfiguration(config, platform::ConfigureOption::permanently);
    }
    panel->setResolution(2);
    setApp(PrefKey::disableFullScreenTargetBestResolution, platform::Value(c.keepTargetMode));
    markTransactions();
    streamWindows(*velmor).startFullScreenStream(kPanel);
    auto window = streamWindows(*velmor).fullScreenWindow;
    if (c.startTwice) {
      markLog();
      streamWindows(*velmor).startFullScreenStream(kPanel);
      EXPECT_TRUE(loggedContains("We already have a full screen window for Velmor 27"));
      EXPECT_EQ(streamWindows(*velmor).fullScreenWindow, window);
    }
    EXPECT_EQ(transactions(), c.atStart);
    EXPECT_TRUE(isMain(kVelmor));
    EXPECT_TRUE(streamWindows(*velmor).fullScreenWindowIsMain);
    EXPECT_EQ(modeOf(kPanel), c.keepTargetMode ? 2u : 1u);
    // The window covers the panel where the swap put it.
    EXPECT_EQ(window->frame(), required(platform::screenForDisplay(kPanel), "screen of the panel")->frame);
    expectOneCapturePerWindow();

    if (c.mainMovedAway) orvane::setMainDisplay(kPlain);
    const auto panelAt = platform::displayBounds(kPanel).origin;
    auto atStop = c.atStop;
    for (auto& t : atStop)
      if (t == swapBack)
        t = "origin 2 (" + std::to_string(static_cast<int>(panelAt.x)) + ", " +
            std::to_string(static_cast<int>(panelAt.y)) + "); origin 1 (0, 0); complete permanently";
    markTransactions();
    streamWindows(*velmor).startFullScreenStream(0);
    EXPECT_EQ(transactions(), atStop);
    EXPECT_EQ(modeOf(kPanel), 2u);
    EXPECT_FALSE(streamWindows(*velmor).fullScreenWindowIsMain);
    EXPECT_TRUE(wasClosed(window));
    expectOneCapturePerWindow();
    EXPECT_EQ(isMain(kPanel), !c.mainMovedAway);
  }
}

TEST_F(FullScreenWindowTest, ATargetShowsOneStreamAndRetargetingGivesTheOldTargetItsModeBack) {
  velmor->setResolution(2);
  streamWindows(*plain).startFullScreenStream(kVelmor);
  auto first = streamWindows(*plain).fullScreenWindow;
  ASSERT_EQ(modeOf(kVelmor), 1u);

  // The panel onto the same target: the 24" monitor's stream ends first and
  // gives the target its mode back, which the new stream then switches again.
  markTransactions();
  streamWindows(*panel).startFullScreenStream(kVelmor);
  EXPECT_TRUE(wasClosed(first));
  EXPECT_FALSE(streamWindows(*plain).fullScreenWindow);
  EXPECT_EQ(streamWindows(*plain).fullScreenWindowTargetDisplayID, 0u);
  EXPECT_EQ(transactions(), (std::vector<std::string>{"mode 2 #2; complete permanently",
                                                      "mode 2 #1; complete permanently"}));
  EXPECT_EQ(streamWindows(*panel).fullScreenWindowTargetDisplayID, kVelmor);
  expectOneCapturePerWindow();

  // Moved onto the 24" monitor: the old target first gets its mode back.
  auto second = streamWindows(*panel).fullScreenWindow;
  markTransactions();
  streamWindows(*panel).startFullScreenStream(kPlain);
  EXPECT_EQ(transactions(), (std::vector<std::string>{"mode 2 #2; complete permanently",
                                                      "mode 3 #1; complete permanently"}));
  EXPECT_TRUE(wasClosed(second));
  ASSERT_TRUE(streamWindows(*panel).fullScreenWindow);
  EXPECT_EQ(streamWindows(*panel).fullScreenWindow->frame(), required(platform::screenForDisplay(kPlain), "screen of the plain display")->frame);
  EXPECT_EQ(streamWindows(*panel).fullScreenWindowTargetDisplayID, kPlain);
  expectOneCapturePerWindow();
}

TEST_F(FullScreenWindowTest, ATargetTheAppDoesNotKnowEndsTheStreamAtOnceAndUndoesTheSwap) {
  // Another application's display, made main before the app's pass lists it.
  const auto other = sim::addOtherApplicationVirtualDisplay("Other", 1280, 720);
  ASSERT_TRUE(orvane_test::succeeded(other));
  orvane::setMainDisplay(*other);
  ASSERT_FALSE(orvane::displayWithID(*other));
  ASSERT_NE(systemDisplay(kVelmor).bounds.origin, (Point{0, 0}));

  markTransactions();
  streamWindows(*velmor).startFullScreenStream(*other);
  const auto done = transactions();
  ASSERT_EQ(done.size(), 2u) << "the swap and the swap back, no mode";
  EXPECT_TRUE(done[0].starts_with("origin " + std::to_string(*other)));
  EXPECT_TRUE(done[1].starts_with("origin 2"));
  EXPECT_TRUE(isMain(*other));
  // Undone: the other display is main at the origin again. (The 27" monitor
  // comes back beside it, where the window server settles it.)
  EXPECT_EQ(systemDisplay(*other).bounds.origin, (Point{0, 0}));
  EXPECT_NE(systemDisplay(kVelmor).bounds.origin, (Point{0, 0}));
  EXPECT_FALSE(streamWindows(*velmor).fullScreenWindow);
  EXPECT_TRUE(wasClosed(lastRecorded(orvane::app->closedWindows, "the closed windows")));
  EXPECT_FALSE(streamWindows(*velmor).fullScreenWindowIsMain);
  EXPECT_EQ(streamWindows(*velmor).fullScreenWindowTargetDisplayID, 0u);
  expectOneCapturePerWindow();

  // A display the window server does not have is no main display: nothing moves.
  markTransactions();
  streamWindows(*velmor).startFullScreenStream(99);
  EXPECT_TRUE(transactions().empty());
  EXPECT_FALSE(streamWindows(*velmor).fullScreenWindow);
  EXPECT_EQ(streamWindows(*velmor).fullScreenWindowTargetDisplayID, 0u);
  expectOneCapturePerWindow();
}

TEST_F(FullScreenWindowTest, TheStreamEndsWhenItsTargetScreenGoes) {
  // A mirror target has no screen: the window stays where it was made, the target is kept.
  orvane::configureMirror(kVelmor, kPlain);
  forcedPass();
  ASSERT_TRUE(orvane::displayWithID(kPlain));
  markTransactions();
  const auto moves = sim::cursorMoves().size();
  streamWindows(*panel).startFullScreenStream(kPlain);
  ASSERT_TRUE(streamWindows(*panel).fullScreenWindow);
  EXPECT_EQ(streamWindows(*panel).fullScreenWindowTargetDisplayID, kPlain);
  EXPECT_EQ(streamWindows(*panel).fullScreenWindow->frame().size, (platform::Size{1728, 1117}))
      << "as made, the source's size";
  EXPECT_EQ(sim::cursorMoves().size(), moves);

  // The next pass finds no screen for it and ends the stream.
  auto mirrored = streamWindows(*panel).fullScreenWindow;
  forcedPass();
  EXPECT_FALSE(streamWindows(*panel).fullScreenWindow);
  EXPECT_TRUE(wasClosed(mirrored));
  expectOneCapturePerWindow();

  // Unplugged: the pass ends the stream, and a target that has gone gets no mode back.
  orvane::configureMirror(kVelmor, 0);
  forcedPass();
  streamWindows(*velmor).startFullScreenStream(kPlain);
  auto unplugged = streamWindows(*velmor).fullScreenWindow;
  ASSERT_TRUE(unplugged);
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kPlain)));
  markTransactions();
  markLog();
  advance(2.0);
  EXPECT_TRUE(loggedContains("Destroying full screen stream window for Velmor 27"));
  EXPECT_TRUE(wasClosed(unplugged));
  EXPECT_EQ(streamWindows(*velmor).fullScreenWindowTargetDisplayID, 0u);
  EXPECT_EQ(streamWindows(*velmor).fullScreenTargetResolutionBefore, 0);
  for (const auto& t : transactions()) EXPECT_EQ(t.find("mode"), std::string::npos) << t;
  expectOneCapturePerWindow();
}

TEST_F(FullScreenWindowTest, AnUpdateRestartsTheCaptureWithTheSettingsAndRefitsTheWindowToTheTarget) {
  streamWindows(*panel).startFullScreenStream(kVelmor);
  const auto first = newestStream()->id;
  set(*panel, PrefKey::isFullScreenWindowFlipHorizontal, platform::Value(true));
  set(*panel, PrefKey::isFullScreenWindowCursorHidden, platform::Value(true));
  set(*panel, PrefKey::isFullScreenWindowPartial, platform::Value(true));
  set(*panel, PrefKey::fullScreenWindowPartialWidth, platform::Value(0.5f));
  set(*panel, PrefKey::fullScreenWindowPartialHeight, platform::Value(0.5f));
  set(*panel, PrefKey::fullScreenWindowPartialOriginX, platform::Value(0.25f));
  markLog();
  streamWindows(*panel).updateFullScreenStream();
  EXPECT_TRUE(loggedContains("Updating full screen stream window for display 1"));
  EXPECT_EQ(streamRecord(first).state, sim::DisplayStreamRecord::State::stopped);
  auto capture = newestStream();
  EXPECT_NE(capture->id, first);
  EXPECT_FALSE(capture->showCursor);
  EXPECT_EQ(capture->sourceRect, Rect::make(432, 0, 864, 558.5)) << "a quarter in, half of the 1728 x 1117 points";
  EXPECT_EQ(capture->outputWidth, 1728u);
  EXPECT_EQ(capture->outputHeight, 1117u);
  EXPECT_EQ(controllerOf(*panel)->streamSubView->layer()->transform.apply({1, 0}).x, -1);
  expectOneCapturePerWindow();

  // The person switches the target to its 3840 x 2160 mode: the pass re-fits the window.
  velmor->setResolution(2);
  forcedPass();
  EXPECT_EQ(streamWindows(*panel).fullScreenWindow->frame(), Rect::make(1728, -1043, 3840, 2160));
  expectOneCapturePerWindow();
}

// The picture on the 1920 x 1080-point monitor: the panel's 1728 x 1117
// points are relatively taller (1670.71 points wide when fitted), the 27"
// monitor's upper half relatively wider (540 points high).
TEST_F(FullScreenWindowTest, ThePicturesPlaceFollowsTheLocationCodesRotationAndFreeAspect) {
  const double fitted = 1728.0 * 1080 / 1117;
  struct Case {
    const char* name;
    std::uint32_t source;
    std::int64_t horizontal, vertical;
    float rotation;
    bool freeAspect, upperHalf;
    Rect expected;
  };
  const Case cases[] = {
      {"centred", kPanel, 0, 0, 0, false, false, Rect::make((1920 - fitted) / 2, 0, fitted, 1080)},
      {"left", kPanel, 1, 0, 0, false, false, Rect::make(0, 0, fitted, 1080)},
      {"right", kPanel, 2, 0, 0, false, false, Rect::make(1920 - fitted, 0, fitted, 1080)},
      {"other code centred", kPanel, 7, 0, 0, false, false, Rect::make((1920 - fitted) / 2, 0, fitted, 1080)},
      {"top", kVelmor, 0, 1, 0, false, true, Rect::make(0, 540, 1920, 540)},
      {"bottom", kVelmor, 0, 2, 0, false, true, Rect::make(0, 0, 1920, 540)},
      {"middle", kVelmor, 0, 0, 0, false, true, Rect::make(0, 270, 1920, 540)},
      {"quarter turn", kVelmor, 0, 0, 90, false, false, Rect::make(656.25, 0, 607.5, 1080)},
      {"free aspect", kPanel, 2, 1, 0, true, false, Rect::make(0, 0, 1920, 1080)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = display(c.source);
    set(*source, PrefKey::fullScreenWindowHorizontalLocation, platform::Value(c.horizontal));
    set(*source, PrefKey::fullScreenWindowVerticalLocation, platform::Value(c.vertical));
    set(*source, PrefKey::fullScreenWindowRotateBy, platform::Value(c.rotation));
    set(*source, PrefKey::isFullScreenWindowFreeAspect, platform::Value(c.freeAspect));
    set(*source, PrefKey::isFullScreenWindowPartial, platform::Value(c.upperHalf));
    set(*source, PrefKey::fullScreenWindowPartialHeight, platform::Value(0.5f));
    streamWindows(*source).startFullScreenStream(kPlain);
    auto controller = controllerOf(*source);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(near(controller->streamSubView->frame(), c.expected));
    EXPECT_EQ(controller->rotation, c.rotation);
    streamWindows(*source).startFullScreenStream(0);
  }

  // A layout change applies to the running picture without a new capture.
  set(*velmor, PrefKey::fullScreenWindowRotateBy, platform::Value(0.0f));
  set(*velmor, PrefKey::isFullScreenWindowPartial, platform::Value(true));
  streamWindows(*velmor).startFullScreenStream(kPlain);
  const auto captures = sim::displayStreams().size();
  set(*velmor, PrefKey::fullScreenWindowVerticalLocation, platform::Value(std::int64_t{2}));
  streamWindows(*velmor).applyFullScreenWindowSettings();
  EXPECT_TRUE(near(controllerOf(*velmor)->streamSubView->frame(), Rect::make(0, 0, 1920, 540)));
  EXPECT_EQ(sim::displayStreams().size(), captures);
}

TEST_F(FullScreenWindowTest, UnderscanShrinksThePictureAboutItsCentreOnlyForValuesUpToOne) {
  streamWindows(*velmor).startFullScreenStream(kPlain);
  auto controller = controllerOf(*velmor);
  const auto& layer = controller->streamSubView->layer();
  EXPECT_EQ(controller->underscan, 1.0) << "never set";
  EXPECT_EQ(layer->transform.apply({100, 50}), (Point{100, 50}));

  const auto captures = sim::displayStreams().size();
  streamWindows(*velmor).setFullScreenStreamUnderscan(0.5f);
  EXPECT_EQ(orvane::prefs().floatForKey(velmor->prefsKey(PrefKey::fullScreenWindowUnderscan)), 0.5f);
  EXPECT_EQ(layer->transform.apply({100, 50}), (Point{50, 25}));
  EXPECT_EQ(layer->anchorPoint, (Point{0.5, 0.5}));
  EXPECT_EQ(layer->position, (Point{960, 540}));
  EXPECT_EQ(sim::displayStreams().size(), captures) << "a layout change only";

  for (float ignored : {0.0f, -0.5f, 1.5f, std::nanf("")}) {
    streamWindows(*velmor).setFullScreenStreamUnderscan(ignored);
    EXPECT_EQ(orvane::prefs().floatForKey(velmor->prefsKey(PrefKey::fullScreenWindowUnderscan)), 0.5f) << ignored;
    EXPECT_EQ(controller->underscan, 0.5) << ignored;
  }

  // 1 itself is a value: the whole picture again.
  streamWindows(*velmor).setFullScreenStreamUnderscan(1.0f);
  EXPECT_EQ(orvane::prefs().floatForKey(velmor->prefsKey(PrefKey::fullScreenWindowUnderscan)), 1.0f);
  EXPECT_EQ(controller->underscan, 1.0);
  EXPECT_EQ(layer->transform.apply({100, 50}), (Point{100, 50}));

  // A new stream starts with the stored underscan; without a stream it is only stored.
  streamWindows(*velmor).startFullScreenStream(0);
  streamWindows(*velmor).setFullScreenStreamUnderscan(0.75f);
  streamWindows(*velmor).startFullScreenStream(kPlain);
  EXPECT_EQ(controllerOf(*velmor)->underscan, 0.75);
}

}  // namespace
}  // namespace orvane_test
