// The delegate's full-screen stream actions: the target item starts or ends
// a stream, the value items store their value, the switches invert theirs,
// each bringing the running stream up to date; pause and hide act on a
// running stream only; the crop item asks for the stream's crop area.
#include <gtest/gtest.h>

#include "base/packed_tag.h"
#include "display/display_lookup.h"
#include "menu/stream_submenus.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/window.h"
#include "submenu_fixture.h"
#include "support/recorded.h"
#include "support/lookups.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

// On the status menu's machine: 1 the laptop panel (main), 2 a monitor, 4 a television.
class StreamActions : public SubmenuTest {
 protected:
  void SetUp() override {
    SubmenuTest::SetUp();
    monitor = display(2);
    markLog();
  }
  // Sends `selector` to the delegate from a menu item with this tag.
  static void send(const std::string& selector, std::int64_t tag) {
    auto item = platform::MenuItem::make("", selector);
    item->tag = tag;
    auto application = platform::Application::shared();
    ASSERT_TRUE(application->sendAction(selector, application->delegate(), item.get())) << selector;
  }
  bool rebuilt() {
    const bool found = loggedContains("Menu update");
    markLog();
    return found;
  }
  std::optional<platform::Value> stored(PrefKey key) const { return orvane::prefs().object(monitor->prefsKey(key)); }
  // Streams the monitor onto the television through the menu's action.
  std::shared_ptr<orvane::StreamViewController> streamOntoTheTelevision() {
    send("fullScreenStreamDisplay:", valueTag(display(4)->tagNumber, monitor->tagNumber));
    markLog();
    return orvane::streamViewController(streamWindows(*monitor).fullScreenWindow);
  }

  std::shared_ptr<orvane::Display> monitor;
};

TEST_F(StreamActions, TheTargetItemStartsOrEndsTheStream) {
  // The items of the submenu carry the tags the action reads.
  send("fullScreenStreamDisplay:", itemTitled(orvane::makeStreamSubmenu(monitor), "Tevra TV (Extended)")->tag);
  EXPECT_EQ(streamWindows(*monitor).fullScreenWindowTargetDisplayID, 4u);
  ASSERT_TRUE(streamWindows(*monitor).fullScreenWindow);
  EXPECT_TRUE(streamWindows(*monitor).fullScreenWindow->isVisible());
  EXPECT_EQ(streamWindows(*monitor).fullScreenWindow->frame(),
            required(orvane::screenForDisplayID(4), "screen of display 4", {})->frame);
  auto controller = orvane::streamViewController(streamWindows(*monitor).fullScreenWindow);
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->displayId, std::optional<std::uint32_t>(2));
  EXPECT_TRUE(rebuilt());
  auto window = streamWindows(*monitor).fullScreenWindow;

  // A target that names no display, or no source: only the rebuild.
  send("fullScreenStreamDisplay:", valueTag(999, monitor->tagNumber));
  send("fullScreenStreamDisplay:", valueTag(display(1)->tagNumber, 0));
  send("fullScreenStreamDisplay:", valueTag(display(1)->tagNumber, 999));
  EXPECT_EQ(streamWindows(*monitor).fullScreenWindow, window);
  EXPECT_EQ(streamWindows(*monitor).fullScreenWindowTargetDisplayID, 4u);
  EXPECT_FALSE(streamWindows(*display(1)).fullScreenWindow);
  EXPECT_TRUE(rebuilt());

  // "Stop Streaming": no target.
  send("fullScreenStreamDisplay:", itemTitled(orvane::makeStreamSubmenu(monitor), "Stop Streaming")->tag);
  EXPECT_EQ(streamWindows(*monitor).fullScreenWindowTargetDisplayID, 0u);
  EXPECT_FALSE(streamWindows(*monitor).fullScreenWindow);
  EXPECT_TRUE(window->isClosed());
  EXPECT_TRUE(rebuilt());
}

TEST_F(StreamActions, ValueItemsStoreTheirValueAndLayTheStreamOut) {
  auto controller = streamOntoTheTelevision();
  ASSERT_TRUE(controller);
  const std::int64_t t = monitor->tagNumber;
  send("fullScreenWindowRotateBy:", valueTag(t, 3));
  EXPECT_EQ(stored(PrefKey::fullScreenWindowRotateBy), platform::Value(270.0f));
  EXPECT_EQ(controller->rotation, 270);
  EXPECT_TRUE(rebuilt());
  send("fullScreenWindowHorizontalLocation:", valueTag(t, 2));
  EXPECT_EQ(stored(PrefKey::fullScreenWindowHorizontalLocation), platform::Value(std::int64_t{2}));
  EXPECT_EQ(controller->streamSubViewHorizontalLocation, orvane::Direction::right);
  EXPECT_TRUE(rebuilt());
  send("fullScreenWindowVerticalLocation:", valueTag(t, 1));
  EXPECT_EQ(stored(PrefKey::fullScreenWindowVerticalLocation), platform::Value(std::int64_t{1}));
  EXPECT_EQ(controller->streamSubViewVerticalLocation, orvane::Direction::top);
  EXPECT_TRUE(rebuilt());
  send("fullScreenWindowRotateBy:", valueTag(t, 0));
  EXPECT_EQ(stored(PrefKey::fullScreenWindowRotateBy), platform::Value(0.0f));
  EXPECT_EQ(controller->rotation, 0);

  // A display field that names no display changes nothing.
  markLog();
  send("fullScreenWindowRotateBy:", valueTag(999, 1));
  EXPECT_EQ(stored(PrefKey::fullScreenWindowRotateBy), platform::Value(0.0f));
  EXPECT_FALSE(rebuilt());
  // Without a stream the value is stored all the same.
  send("fullScreenStreamDisplay:", valueTag(0, t));
  send("fullScreenWindowRotateBy:", valueTag(t, 1));
  EXPECT_EQ(stored(PrefKey::fullScreenWindowRotateBy), platform::Value(90.0f));
}

TEST_F(StreamActions, SwitchesInvertAndBringTheStreamUpToDate) {
  auto controller = streamOntoTheTelevision();
  ASSERT_TRUE(controller);
  using Field = bool orvane::StreamViewController::*;
  struct Case {
    std::string selector;
    PrefKey key;
    Field field;
    bool fieldWhenOn;
  };
  const Case cases[] = {
      {"isFullScreenWindowFlipHorizontal:", PrefKey::isFullScreenWindowFlipHorizontal,
       &orvane::StreamViewController::isFlipHorizontal, true},
      {"isFullScreenWindowFlipVertical:", PrefKey::isFullScreenWindowFlipVertical,
       &orvane::StreamViewController::isFlipVertical, true},
      {"isFullScreenWindowCursorHidden:", PrefKey::isFullScreenWindowCursorHidden,
       &orvane::StreamViewController::hideCursor, true},
      {"isFullScreenWindowPartial:", PrefKey::isFullScreenWindowPartial, &orvane::StreamViewController::isPartial,
       true},
      {"isFullScreenWindowFreeAspect:", PrefKey::isFullScreenWindowFreeAspect,
       &orvane::StreamViewController::isFixedAspect, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    for (bool on : {true, false}) {
      send(c.selector, monitor->tagNumber);
      EXPECT_EQ(stored(c.key), platform::Value(on));
      EXPECT_EQ((*controller).*c.field, on == c.fieldWhenOn);
      EXPECT_TRUE(rebuilt());
    }
    // Only menu items send it; a tag of no display changes nothing.
    auto button = std::make_shared<platform::Button>();
    button->tag = monitor->tagNumber;
    platform::Application::shared()->sendAction(c.selector, platform::Application::shared()->delegate(), button.get());
    send(c.selector, 999);
    EXPECT_EQ(stored(c.key), platform::Value(false));
    EXPECT_FALSE(rebuilt());
  }
}

TEST_F(StreamActions, PauseAndHideActOnARunningStreamOnly) {
  send("fullScreenWindowPause:", monitor->tagNumber);
  send("fullScreenWindowHide:", monitor->tagNumber);
  EXPECT_FALSE(rebuilt());

  auto controller = streamOntoTheTelevision();
  ASSERT_TRUE(controller);
  send("fullScreenWindowPause:", monitor->tagNumber);
  EXPECT_TRUE(controller->isPaused);
  EXPECT_TRUE(rebuilt());
  EXPECT_TRUE(hasItemTitled(orvane::makeStreamSubmenu(monitor), "Unpause Streaming"));
  send("fullScreenWindowPause:", monitor->tagNumber);
  EXPECT_FALSE(controller->isPaused);

  send("fullScreenWindowHide:", monitor->tagNumber);
  EXPECT_FALSE(streamWindows(*monitor).fullScreenWindow->isVisible());
  EXPECT_TRUE(rebuilt());
  EXPECT_TRUE(hasItemTitled(orvane::makeStreamSubmenu(monitor), "Unhide Stream"));
  send("fullScreenWindowHide:", monitor->tagNumber);
  EXPECT_TRUE(streamWindows(*monitor).fullScreenWindow->isVisible());
  EXPECT_TRUE(rebuilt());

  // A window without a stream controller has no pause to set: only the rebuild.
  streamWindows(*monitor).fullScreenWindow->setContentViewController(std::make_shared<platform::ViewController>());
  send("fullScreenWindowPause:", monitor->tagNumber);
  EXPECT_TRUE(rebuilt());
  EXPECT_TRUE(hasItemTitled(orvane::makeStreamSubmenu(monitor), "Pause Streaming"));
}

TEST_F(StreamActions, DefineCropAreaAsksForTheStreamsArea) {
  // The person types a width of 60 % and an origin X of 70 %, then OK: the
  // area keeps inside the display.
  platform::sim::AlertAnswer answer;
  for (const auto& [index, text] : {std::pair<std::size_t, std::string>{1, "60"}, {3, "50"}, {7, "70"}, {9, "-10"}})
    answer.edits.push_back({std::nullopt, index, text, std::nullopt});
  platform::sim::queueAlertAnswer(answer);
  const auto shown = platform::sim::alertsShown().size();
  auto item = itemTitled(orvane::makeStreamSubmenu(monitor), "Define Crop Area");
  send(item->action.value_or(""), item->tag);
  ASSERT_EQ(platform::sim::alertsShown().size(), shown + 1);
  EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").messageText, "Set Up Stream Crop Area");
  auto fraction = [&](PrefKey key) { return monitor->prefsFloat(key); };
  EXPECT_FLOAT_EQ(fraction(PrefKey::fullScreenWindowPartialWidth), 0.6f);
  EXPECT_FLOAT_EQ(fraction(PrefKey::fullScreenWindowPartialHeight), 0.5f);
  EXPECT_FLOAT_EQ(fraction(PrefKey::fullScreenWindowPartialOriginX), 0.4f);
  EXPECT_TRUE(monitor->prefsExists(PrefKey::fullScreenWindowPartialOriginY));
  EXPECT_FLOAT_EQ(fraction(PrefKey::fullScreenWindowPartialOriginY), 0.0f);
  // A tag of no display asks nothing.
  send("setFullScreenWindowPartial:", 999);
  EXPECT_EQ(platform::sim::alertsShown().size(), shown + 1);
}

}  // namespace
}  // namespace orvane_test
