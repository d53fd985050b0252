// The shortcut library's recorder control in a key window: a click makes it
// take the next combination typed on the keyboard (whatever that combination
// runs otherwise), Escape and the keys it refuses, the clear button, and what
// it shows.
#include <gtest/gtest.h>

#include "platform/defaults/user_defaults.h"
#include "platform/widgets/shortcut_recorder.h"
#include "platform/sim/input.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"
#include "support/recorded.h"

using namespace platform;

namespace {

constexpr std::uint16_t kB = 11;
constexpr std::uint16_t kN = 45;
constexpr std::uint16_t kF6 = 97;
constexpr std::uint16_t kEscape = 53;
constexpr std::uint64_t kControlOption = ModifierFlag::control | ModifierFlag::option;

class Recorder : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    window = Window::create(Rect::make(0, 100, 400, 100), WindowStyle::titled);
    window->setContentView(std::make_shared<View>(Rect::make(0, 0, 400, 100)));
    // The recorders see keys only while their window is key, which the other-window case relies
    // on.
    window->makeKeyAndOrderFront();
    up = add("brightnessUp");
    down = add("brightnessDown");
  }
  std::shared_ptr<ShortcutRecorder> add(const std::string& name) {
    auto recorder = ShortcutRecorder::make(name);
    window->contentView()->addSubview(recorder);
    return recorder;
  }
  void type(std::uint16_t key, std::uint64_t modifiers) {
    sim::pressKey(key, modifiers);
    // Advancing by zero lets the key-down and key-up deliveries run before the test checks
    // anything.
    advance(0);
  }
  static std::optional<std::string> stored(const std::string& name) {
    // Empty when nothing is stored under the name, which is how the tests detect a cleared or
    // never-recorded shortcut.
    return UserDefaults::standard().stringForKey(std::string(kShortcutDefaultsPrefix) + name);
  }
  std::string line(const ShortcutRecorder& recorder) { return *sim::describeGridItem(recorder); }

  std::shared_ptr<Window> window;
  std::shared_ptr<ShortcutRecorder> up, down;
};

TEST_F(Recorder, AClickRecordsTheNextCombinationThroughTheLibrary) {
  EXPECT_EQ(line(*up), "recorder \"Record Shortcut\" id=brightnessUp");
  EXPECT_TRUE(up->clearButton()->isHidden());
  int ran = 0;
  // Registered before recording, so the test can show that the recording keystroke does not also
  // run the handler.
  GlobalShortcuts::onKeyDown("brightnessUp", [&] { ++ran; });

  up->performClick();
  // A click switches the title to "Type Shortcut" and marks the recorder as recording.
  EXPECT_EQ(line(*up), "recorder \"Type Shortcut\" recording id=brightnessUp");
  type(kB, kControlOption);
  // The combination is stored in the defaults as JSON holding its key code and modifiers.
  EXPECT_EQ(stored("brightnessUp"), R"({"carbonKeyCode":11,"carbonModifiers":6144})");
  EXPECT_EQ(line(*up), "recorder \"\u2303\u2325B\" id=brightnessUp");
  EXPECT_FALSE(up->clearButton()->isHidden());
  EXPECT_EQ(ran, 0) << "the recording keystroke, its release included, is the recorder's";

  // From now on the combination runs what is registered under the name.
  type(kB, kControlOption);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(orvane_test::lastRecorded(sim::eventDeliveries(), "the event deliveries").hotKey);
}

TEST_F(Recorder, WhileRecordingACombinationInUseIsRecordedRatherThanRun) {
  GlobalShortcuts::setShortcut("brightnessUp", Shortcut{kB, CarbonModifier::control | CarbonModifier::option});
  int ran = 0;
  GlobalShortcuts::onKeyDown("brightnessUp", [&] { ++ran; });
  down->performClick();
  // The combination is already bound to brightnessUp, yet while down is recording the recorder
  // takes it instead of the hot key.
  type(kB, kControlOption);
  EXPECT_EQ(ran, 0);
  // Both names now hold the same combination; recording does not refuse a duplicate.
  EXPECT_EQ(stored("brightnessDown"), stored("brightnessUp"));
  // Another window in front: the recorder no longer has the keys, the hot key runs.
  down->performClick();
  auto other = Window::create(Rect::make(500, 100, 100, 100), WindowStyle::titled);
  other->makeKeyAndOrderFront();
  type(kB, kControlOption);
  EXPECT_EQ(ran, 1);
}

TEST_F(Recorder, EscapeAndPlainKeysRecordNothingAndFunctionKeysNeedNoModifier) {
  GlobalShortcuts::setShortcut("brightnessUp", Shortcut{kN, CarbonModifier::command});
  up->performClick();
  type(kB, 0);
  // Shift alone does not count as a modifier, so this is refused just like the bare key.
  type(kB, ModifierFlag::shift);
  EXPECT_TRUE(up->isRecording()) << "a plain key is refused and the recorder waits on";
  type(kEscape, 0);
  EXPECT_FALSE(up->isRecording());
  // Escape ends recording and keeps the shortcut that was already stored.
  EXPECT_EQ(stored("brightnessUp"), R"({"carbonKeyCode":45,"carbonModifiers":256})");
  EXPECT_EQ(up->title, "\u2318N");

  up->performClick();
  // A function key is accepted without any modifier and is stored with modifiers 0.
  type(kF6, 0);
  EXPECT_EQ(up->title, "F6");
  EXPECT_EQ(GlobalShortcuts::shortcut("brightnessUp"), (Shortcut{kF6, 0}));
}

TEST_F(Recorder, TheClearButtonRemovesTheRecordingAndAnotherClickMovesTheRecording) {
  GlobalShortcuts::setShortcut("brightnessUp", Shortcut{kN, CarbonModifier::command});
  // The shortcut was set directly through the library, so the recorder must refresh before its
  // clear button shows.
  up->refresh();
  // Clearing removes the defaults entry, resets the title and hides the clear button again.
  up->clearButton()->performClick();
  EXPECT_FALSE(stored("brightnessUp"));
  EXPECT_EQ(up->title, "Record Shortcut");
  EXPECT_TRUE(up->clearButton()->isHidden());

  up->performClick();
  // Only one recorder records at a time; clicking down ends up's recording, so the next keystroke
  // goes to down alone.
  down->performClick();
  EXPECT_FALSE(up->isRecording());
  EXPECT_TRUE(down->isRecording());
  type(kB, kControlOption);
  EXPECT_FALSE(stored("brightnessUp"));
  EXPECT_TRUE(stored("brightnessDown"));
}

}  // namespace
