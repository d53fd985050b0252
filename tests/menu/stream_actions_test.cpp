// The delegate's full-screen stream actions: the target item starts or ends
// a stream, the value items store their value, the switches invert theirs,
// each bringing the stream up to date; pause and hide act on a running
// stream only; the crop item opens the crop-area dialog of the stream.
#include <gtest/gtest.h>

#include "base/packed_tag.h"
#include "menu/stream_submenus.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/window.h"
#include "submenu_fixture.h"
#include "virtual/stand_in/recorded_calls.h"
#include "virtual/stream_view_controller.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

// On the status menu's machine: 1 the laptop panel (main), 2 a monitor, 4 a television.
class StreamActions : public SubmenuTest {
 protected:
  void SetUp() override {
    SubmenuTest::SetUp();
    monitor = display(2);
    calls = orvane::virtualCalls().size();
    markLog();
  }
  // Sends `selector` to the delegate from a menu item with this tag.
  static void send(const std::string& selector, std::int64_t tag) {
    auto item = platform::MenuItem::make("", selector);
    item->tag = tag;
    auto application = platform::Application::shared();
    ASSERT_TRUE(application->sendAction(selector, application->delegate(), item.get())) << selector;
  }
  static std::int64_t valueTag(std::int64_t device, std::int64_t value) {
    return *orvane::deviceValueTag(device, value);
  }
  // What was asked of the stream windows since the last look, as "operation prefsId arguments".
  std::vector<std::string> newCalls() {
    std::vector<std::string> out;
    const auto& all = orvane::virtualCalls();
    for (std::size_t i = calls; i < all.size(); ++i)
      out.push_back(all[i].operation + " " + all[i].prefsId + (all[i].arguments.empty() ? "" : " " + all[i].arguments));
    calls = all.size();
    return out;
  }
  bool rebuilt() {
    const bool found = loggedContains("Menu update");
    markLog();
    return found;
  }
  std::optional<platform::Value> stored(PrefKey key) const { return orvane::prefs().object(monitor->prefsKey(key)); }
  // A running stream's window showing a stream controller.
  std::shared_ptr<orvane::StreamViewController> giveWindow() {
    auto controller = std::make_shared<orvane::StreamViewController>();
    monitor->fullScreenWindow =
        std::make_shared<platform::Window>(platform::makeRect(0, 0, 200, 100), platform::WindowStyle::borderless);
    monitor->fullScreenWindow->setContentViewController(controller);
    monitor->fullScreenWindow->orderFront();
    return controller;
  }

  std::shared_ptr<orvane::Display> monitor;
  std::size_t calls = 0;
};

TEST_F(StreamActions, TheTargetItemStartsOrEndsTheStream) {
  const std::string id = monitor->prefsId();
  const std::int64_t t = monitor->tagNumber;
  send("fullScreenStreamDisplay:", valueTag(display(4)->tagNumber, t));
  EXPECT_EQ(newCalls(), std::vector<std::string>{"startFullScreenStream " + id + " target 4"});
  EXPECT_TRUE(rebuilt());
  // "Stop Streaming": no target.
  send("fullScreenStreamDisplay:", valueTag(0, t));
  EXPECT_EQ(newCalls(), std::vector<std::string>{"startFullScreenStream " + id + " target 0"});
  EXPECT_TRUE(rebuilt());
  // A target that names no display, or no source: only the rebuild.
  send("fullScreenStreamDisplay:", valueTag(999, t));
  send("fullScreenStreamDisplay:", valueTag(display(4)->tagNumber, 0));
  send("fullScreenStreamDisplay:", valueTag(display(4)->tagNumber, 999));
  EXPECT_TRUE(newCalls().empty());
  EXPECT_TRUE(rebuilt());

  // The items of the submenu carry the tags the action reads.
  auto stream = orvane::makeStreamSubmenu(monitor);
  send("fullScreenStreamDisplay:", itemTitled(stream, "Tevra TV (Extended)")->tag);
  EXPECT_EQ(newCalls(), std::vector<std::string>{"startFullScreenStream " + id + " target 4"});
}

TEST_F(StreamActions, ValueItemsStoreTheirValue) {
  const std::string id = monitor->prefsId();
  const std::int64_t t = monitor->tagNumber;
  struct Case {
    std::string selector;
    std::int64_t value;
    PrefKey key;
    platform::Value expected;
  };
  const Case cases[] = {
      {"fullScreenWindowRotateBy:", 3, PrefKey::fullScreenWindowRotateBy, platform::Value(270.0f)},
      {"fullScreenWindowRotateBy:", 0, PrefKey::fullScreenWindowRotateBy, platform::Value(0.0f)},
      {"fullScreenWindowHorizontalLocation:", 2, PrefKey::fullScreenWindowHorizontalLocation,
       platform::Value(std::int64_t{2})},
      {"fullScreenWindowVerticalLocation:", 1, PrefKey::fullScreenWindowVerticalLocation,
       platform::Value(std::int64_t{1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector + " " + std::to_string(c.value));
    send(c.selector, valueTag(t, c.value));
    EXPECT_EQ(stored(c.key), c.expected);
    EXPECT_EQ(newCalls(), std::vector<std::string>{"applyFullScreenWindowSettings " + id});
    EXPECT_TRUE(rebuilt());
  }
  // A display field that names no display changes nothing.
  send("fullScreenWindowRotateBy:", valueTag(999, 1));
  EXPECT_EQ(stored(PrefKey::fullScreenWindowRotateBy), platform::Value(0.0f));
  EXPECT_TRUE(newCalls().empty());
  EXPECT_FALSE(rebuilt());
}

TEST_F(StreamActions, SwitchesInvertAndBringTheStreamUpToDate) {
  const std::string id = monitor->prefsId();
  struct Case {
    std::string selector;
    PrefKey key;
    std::string refresh;
  };
  const Case cases[] = {
      {"isFullScreenWindowFlipHorizontal:", PrefKey::isFullScreenWindowFlipHorizontal, "updateFullScreenStream"},
      {"isFullScreenWindowFlipVertical:", PrefKey::isFullScreenWindowFlipVertical, "updateFullScreenStream"},
      {"isFullScreenWindowCursorHidden:", PrefKey::isFullScreenWindowCursorHidden, "updateFullScreenStream"},
      {"isFullScreenWindowPartial:", PrefKey::isFullScreenWindowPartial, "updateFullScreenStream"},
      {"isFullScreenWindowFreeAspect:", PrefKey::isFullScreenWindowFreeAspect, "applyFullScreenWindowSettings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    for (bool expected : {true, false}) {
      send(c.selector, monitor->tagNumber);
      EXPECT_EQ(stored(c.key), platform::Value(expected));
      EXPECT_EQ(newCalls(), std::vector<std::string>{c.refresh + " " + id});
      EXPECT_TRUE(rebuilt());
    }
    // Only menu items send it; a tag of no display changes nothing.
    auto button = std::make_shared<platform::Button>();
    button->tag = monitor->tagNumber;
    platform::Application::shared()->sendAction(c.selector, platform::Application::shared()->delegate(), button.get());
    send(c.selector, 999);
    EXPECT_EQ(stored(c.key), platform::Value(false));
    EXPECT_TRUE(newCalls().empty());
    EXPECT_FALSE(rebuilt());
  }
}

TEST_F(StreamActions, PauseAndHideActOnARunningStreamOnly) {
  send("fullScreenWindowPause:", monitor->tagNumber);
  send("fullScreenWindowHide:", monitor->tagNumber);
  EXPECT_FALSE(rebuilt());

  auto controller = giveWindow();
  send("fullScreenWindowPause:", monitor->tagNumber);
  EXPECT_TRUE(controller->isPaused);
  EXPECT_TRUE(rebuilt());
  EXPECT_TRUE(itemTitled(orvane::makeStreamSubmenu(monitor), "Unpause Streaming"));
  send("fullScreenWindowPause:", monitor->tagNumber);
  EXPECT_FALSE(controller->isPaused);

  send("fullScreenWindowHide:", monitor->tagNumber);
  EXPECT_FALSE(monitor->fullScreenWindow->isVisible());
  EXPECT_TRUE(rebuilt());
  send("fullScreenWindowHide:", monitor->tagNumber);
  EXPECT_TRUE(monitor->fullScreenWindow->isVisible());
  EXPECT_TRUE(rebuilt());

  // A window without a stream controller has no pause to set: only the rebuild.
  monitor->fullScreenWindow->setContentViewController(std::make_shared<platform::ViewController>());
  send("fullScreenWindowPause:", monitor->tagNumber);
  EXPECT_TRUE(rebuilt());
  EXPECT_TRUE(itemTitled(orvane::makeStreamSubmenu(monitor), "Pause Streaming"));
}

TEST_F(StreamActions, DefineCropAreaOpensTheStreamsCropDialog) {
  auto item = itemTitled(orvane::makeStreamSubmenu(monitor), "Define Crop Area");
  ASSERT_TRUE(item);
  send(item->action.value_or(""), item->tag);
  EXPECT_EQ(newCalls(), std::vector<std::string>{"showCropAreaDialog " + monitor->prefsId() + " kind fullScreen"});
  send("setFullScreenWindowPartial:", 999);
  EXPECT_TRUE(newCalls().empty());
}

}  // namespace
}  // namespace orvane_test
