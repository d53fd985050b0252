// The picture-in-picture actions the status menu's items send to the
// application delegate: what each stores, what it does to an open window and
// its capture, and which of them rebuild the menu.
#include <gtest/gtest.h>

#include <string>

#include "base/packed_tag.h"
#include "base/prefs.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/menu_item.h"
#include "stream_fixture.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
namespace sim = platform::sim;

class PipActionsTest : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    velmor = display(kVelmor);
  }
  // Sends `selector` to the delegate from a menu item with this tag.
  static void sendTag(const std::string& selector, std::int64_t tag) {
    // The item's empty title plays no part; only the selector and the tag reach the delegate.
    // ASSERT_TRUE inside a void helper returns from this helper only, so a refused action is
    // reported but the calling test goes on.
    auto item = platform::MenuItem::make("", selector);
    item->tag = tag;
    auto application = platform::Application::shared();
    ASSERT_TRUE(application->sendAction(selector, application->delegate(), item.get())) << selector;
  }
  // From the display's item, the value (if any) in bits 24-47.
  void send(const std::string& selector, std::optional<std::int64_t> value = std::nullopt) const {
    // Without a value the tag is the display's bare tagNumber. With a value, deviceValueTag
    // combines the tagNumber and the value, and required fails the test when no tag can be built
    // for that pair.
    sendTag(selector, value ? *required(orvane::deviceValueTag(velmor->tagNumber, *value), "tag of a value") : velmor->tagNumber);
  }
  // Reads the pref under the display's own key. The result is empty when nothing is stored, which
  // the "stores nothing" checks below depend on.
  std::optional<platform::Value> stored(PrefKey key) const { return orvane::prefs().object(velmor->prefsKey(key)); }
  // The defaulted file and line arguments take the caller's location, so a failing required()
  // names the test line rather than this helper.
  platform::Value storedValue(PrefKey key, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
    return *required(stored(key), "stored " + std::string(orvane::rawValue(key)), {}, file, line);
  }
  // Searches the log for "Menu update". Tests call markLog() before the steps they check, so that
  // earlier rebuilds do not count.
  bool menuRebuilt() const { return loggedContains("Menu update"); }
  std::shared_ptr<orvane::StreamViewController> controller(const char* file = __builtin_FILE(),
                                                           int line = __builtin_LINE()) const {
    // Goes from the display's pipWindow to its stream view controller. required fails the test
    // when there is no window or no controller.
    return required(orvane::streamViewController(streamWindows(*velmor).pipWindow), "picture in picture", {}, file,
                    line);
  }
  std::shared_ptr<orvane::Display> velmor;
};

// Rotation values count quarter turns: 3 is stored as 3 × 90 = 270.0. The priority is stored as
// the integer given.
TEST_F(PipActionsTest, RotationAndPriorityTakeTheirValueFromTheTag) {
  send("pipRotateBy:", 3);
  EXPECT_EQ(storedValue(PrefKey::pipRotateBy).asReal(), 270.0);
  send("pipWindowPriority:", 2);
  EXPECT_EQ(storedValue(PrefKey::pipWindowPriority).asInteger(), 2);

  // A quarter-turn value above 3 stores nothing; a negative tag or a sender
  // that is no menu item names no display.
  orvane::prefs().remove(velmor->prefsKey(PrefKey::pipRotateBy));
  // The remove above is needed: without it, the 270 stored earlier would still read back and hide
  // whether 4 is refused.
  send("pipRotateBy:", 4);
  EXPECT_FALSE(stored(PrefKey::pipRotateBy));
  // -(2^62) + tagNumber is a negative tag, even though its low part is the display's number.
  sendTag("pipRotateBy:", -(std::int64_t{1} << 62) + velmor->tagNumber);
  EXPECT_FALSE(stored(PrefKey::pipRotateBy));
  auto button = platform::Button::push("Rotate", "pipRotateBy:");
  button->tag = *required(orvane::deviceValueTag(velmor->tagNumber, 1), "tag of value 1");
  auto application = platform::Application::shared();
  // The result of sendAction is not asserted: the point is only that a button sender, even with a
  // valid tag, leaves nothing stored.
  application->sendAction("pipRotateBy:", application->delegate(), button.get());
  EXPECT_FALSE(stored(PrefKey::pipRotateBy));

  // With a window, the new value is applied at once.
  send("showDisplayPipWindow:");
  // With a window open, value 1 turns the controller to 90.0 at once.
  send("pipRotateBy:", 1);
  EXPECT_EQ(controller()->rotation, 90.0);
  send("pipWindowPriority:", 1);
  EXPECT_EQ(streamWindows(*velmor).pipWindow->level, 8);
}

// A flip sent before any window is only stored and starts no capture. The window opened next
// starts already flipped. A flip sent while the window is open replaces the capture.
TEST_F(PipActionsTest, AFlipWithoutAWindowIsStoredForTheNextOneWithAWindowTheCaptureRestarts) {
  send("isPipFlipHorizontal:");
  EXPECT_EQ(storedValue(PrefKey::isPipFlipHorizontal).asBool(), true);
  EXPECT_TRUE(sim::displayStreams().empty());
  send("showDisplayPipWindow:");
  const auto& layer = controller()->streamSubView->layer();
  EXPECT_EQ(layer->transform.apply({1, 0}), (platform::Point{-1, 0})) << "it starts flipped";

  // The first capture's id is kept so that the restart can be seen as a stop plus a new id.
  const auto first = newestStream()->id;
  send("isPipFlipVertical:");
  EXPECT_EQ(streamRecord(first).state, sim::DisplayStreamRecord::State::stopped);
  EXPECT_NE(newestStream()->id, first);
  // Exactly one capture is running, so the old one was stopped rather than left beside the new
  // one.
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
  // Both flips are now on, and the vertical one maps (0, 1) to (0, -1).
  EXPECT_EQ(layer->transform.apply({0, 1}), (platform::Point{0, -1}));
}

// Each switch starts unset, so one send turns it to true. Each one must rebuild the menu and keep
// exactly one capture running.
TEST_F(PipActionsTest, TheOptionSwitchesInvertTheirKeyAndRefreshAnOpenWindow) {
  send("showDisplayPipWindow:");
  struct Case {
    std::string selector;
    PrefKey key;
  };
  const Case cases[] = {
      {"isPipWindowHideTitlebar:", PrefKey::isPipWindowHideTitlebar},
      {"isPipWindowFreeAspect:", PrefKey::isPipWindowFreeAspect},
      {"isPipWindowHideShadow:", PrefKey::isPipWindowHideShadow},
      {"isPipWindowCursorHidden:", PrefKey::isPipWindowCursorHidden},
      {"isPipAutoStart:", PrefKey::isPipAutoStart},
      {"isPipWindowPartial:", PrefKey::isPipWindowPartial},
  };
  for (const auto& c : cases) {
    // The mark is set again for each case, so menuRebuilt() sees only this switch's own rebuild.
    markLog();
    send(c.selector);
    EXPECT_EQ(storedValue(c.key).asBool(), true) << c.selector;
    EXPECT_TRUE(menuRebuilt()) << c.selector;
    EXPECT_EQ(sim::runningStreamCount(kVelmor), 1) << c.selector;
  }
  auto& window = *streamWindows(*velmor).pipWindow;
  // After the loop all six switches are on. The checks below read their combined effect on the
  // open window and on the last capture.
  EXPECT_FALSE(window.styleMask() & platform::WindowStyle::titled);
  EXPECT_FALSE(window.hasShadow) << "free aspect, no title bar and no shadow";
  const auto last = newestStream();
  EXPECT_FALSE(last->showCursor);
  EXPECT_EQ(last->sourceRect, platform::makeRect(0, 0, 1920, 1080)) << "cropping, to the whole display";

  // A second send turns the title-bar switch back to false, and the title bar and the shadow both
  // return.
  send("isPipWindowHideTitlebar:");
  EXPECT_EQ(storedValue(PrefKey::isPipWindowHideTitlebar).asBool(), false);
  EXPECT_TRUE(window.styleMask() & platform::WindowStyle::titled);
  EXPECT_TRUE(window.hasShadow);
}

TEST_F(PipActionsTest, PausingTwiceShowsThePictureAgain) {
  // Sent with no window open. Nothing is checked, but the call must not fail the sendTag
  // assertion.
  send("pipPause:");  // no window: nothing to pause
  send("showDisplayPipWindow:");
  const auto id = controller()->stream->streamID();
  // A frame is delivered and the clock moves 0.1 so that the controller shows it. A nonzero
  // surface proves a picture is on screen.
  ASSERT_TRUE(sim::deliverStreamFrame(id));
  advance(0.1);
  const auto shown = shownSurface(*controller());
  ASSERT_NE(shown, 0u);

  send("pipPause:");
  EXPECT_TRUE(controller()->isPaused);
  ASSERT_TRUE(sim::deliverStreamFrame(id));
  advance(0.1);
  // While paused, a new frame arrives but the shown surface stays the old one.
  EXPECT_EQ(shownSurface(*controller()), shown);
  send("pipPause:");
  EXPECT_FALSE(controller()->isPaused);
  ASSERT_TRUE(sim::deliverStreamFrame(id));
  advance(0.1);
  // After the second pause the newest delivered surface is shown again.
  EXPECT_EQ(shownSurface(*controller()), lastSurface(id));
  EXPECT_NE(shownSurface(*controller()), shown);
}

// Only opening and destroying the window rebuild the menu. Hide, minimize, zoom and full screen
// act on the existing window, and the capture keeps running through all of them.
TEST_F(PipActionsTest, WindowCommandsActOnTheOpenWindowWithoutRebuildingTheMenu) {
  markLog();
  send("showDisplayPipWindow:");
  EXPECT_TRUE(menuRebuilt());
  // Opening a window records this display's prefsId under the global
  // lastStartStopPIPDisplayPrefsId key.
  EXPECT_EQ(orvane::prefs().stringForKey(orvane::prefsKey(PrefKey::lastStartStopPIPDisplayPrefsId)), velmor->prefsId());
  auto window = streamWindows(*velmor).pipWindow;
  const auto stream = newestStream()->id;

  markLog();
  send("hidePipWindow:");
  EXPECT_FALSE(window->isVisible());
  send("showDisplayPipWindow:");
  // Showing after a hide reuses the same window object rather than making a new one.
  EXPECT_EQ(streamWindows(*velmor).pipWindow, window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(newestStream()->id, stream) << "the capture ran all the time";
  EXPECT_EQ(streamRecord(stream).state, sim::DisplayStreamRecord::State::running);

  send("minimizePipWindow:");
  EXPECT_TRUE(window->isMiniaturized());
  // A second minimize brings the window back, and it is visible again.
  send("minimizePipWindow:");
  EXPECT_FALSE(window->isMiniaturized());
  EXPECT_TRUE(window->isVisible());

  // A hidden window is shown before it zooms or goes full screen.
  send("hidePipWindow:");
  send("zoomPipWindow:");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isZoomed());
  send("minimizePipWindow:");
  // The window is miniaturized just before this, so going full screen also restores it from the
  // Dock.
  send("fullscreenPipWindow:");
  EXPECT_FALSE(window->isMiniaturized());
  EXPECT_TRUE(window->isFullScreen());
  send("minimizePipWindow:");
  // Hiding a miniaturized window also restores it, then orders it out.
  send("hidePipWindow:");
  EXPECT_FALSE(window->isMiniaturized());
  EXPECT_FALSE(window->isVisible());

  markLog();
  for (auto selector : {"hidePipWindow:", "minimizePipWindow:", "zoomPipWindow:", "fullscreenPipWindow:"}) {
    send(selector);
    EXPECT_FALSE(menuRebuilt()) << selector;
  }
  // None of the window commands replaced the capture.
  EXPECT_EQ(newestStream()->id, stream);

  // Destroying removes the window, stops its capture and, unlike the other commands, rebuilds the
  // menu.
  send("destroyDisplayPipWindow:");
  EXPECT_FALSE(streamWindows(*velmor).pipWindow);
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 0);
  EXPECT_TRUE(menuRebuilt());
  // Without a window the commands do nothing.
  for (auto selector : {"hidePipWindow:", "minimizePipWindow:", "zoomPipWindow:", "fullscreenPipWindow:"})
    send(selector);
  // The commands sent after the destroy must not bring a window back.
  EXPECT_FALSE(streamWindows(*velmor).pipWindow);
}

}  // namespace
}  // namespace orvane_test
