// A recorded resolution shortcut pressed on the console: one debounced mode
// switch, seen in the window server's transactions and in displays.
#include "console_fixture.h"
#include "console/console_lines.h"

namespace orvane_test {
namespace {

class ResolutionKeys : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

TEST_F(ResolutionKeys, ThreePressesOnTheMonitorSwitchItsModeOnce) {
  step("shortcut resolutionUp control+F1");
  step("mouse 2000 300");  // on the 27" monitor, 1920x1080 HiDPI
  for (int press = 0; press < 3; ++press) step("key F1 control");
  EXPECT_EQ(step("transactions"), std::vector<std::string>{"no transactions"});
  step("wait 1.1");
  EXPECT_EQ(step("transactions"), std::vector<std::string>{"transaction 1: mode 2 #5; complete permanently"});
  auto norvik = firstRecorded(startingWith(step("displays"), "display 2 "), "the lines of display 2");
  EXPECT_NE(norvik.find(" mode=3840x2160@60 "), std::string::npos) << norvik;
}

// A step's answer holds only its key's events: the switch comes 1.0 s after
// the newest press, and its lines (the new mode, each display that made way)
// come then, as log lines come while time passes. Pressed over the laptop
// the steps up move the 27" out; a press before the switch puts it off.
TEST_F(ResolutionKeys, AStepNamesTheNewModeWhenItSwitches) {
  step("shortcut resolutionUp control+F1");
  step("mouse 2496 540");  // on the 27" monitor, 1920x1080 HiDPI
  EXPECT_EQ(step("key F1 control"), (std::vector<std::string>{"1.100 key down F1 control: hot key (1 handlers)",
                                                              "1.100 key up F1 control: hot key (1 handlers)"}));
  EXPECT_EQ(step("wait 0.9"), std::vector<std::string>{});
  EXPECT_EQ(step("wait 0.2"), std::vector<std::string>{"display 2 is in mode 2560x1440@60 hidpi"});
  step("wait 1.1");
  step("mouse 700 400");  // on the laptop, 1536x960 HiDPI
  step("key F1 control");
  EXPECT_EQ(step("wait 0.5"), std::vector<std::string>{});
  step("key F1 control");
  EXPECT_EQ(step("wait 0.9"), std::vector<std::string>{}) << "the second press put the switch off";
  const auto switched = step("wait 0.2");
  ASSERT_EQ(switched.size(), 2u) << ::testing::PrintToString(switched);
  EXPECT_TRUE(switched[0].starts_with("display 1 is in mode ")) << switched[0];
  EXPECT_TRUE(switched[1].starts_with("display 2 is at ")) << switched[1];
  EXPECT_EQ(switched[1], "display 2 " + orvane::console::displayPlaceText(2));
}

// A step pressed, then a change of the arrangement: a shortcut the app drops
// while the change's pass is pending gives a wait that also holds the
// step's switch and the pass that follows it, and after that wait the
// shortcut is taken.
TEST_F(ResolutionKeys, TheWaitAShortcutDroppedBeforeAStepsSwitchGivesHoldsTheSwitch) {
  step("shortcut resolutionUp control+F1");
  step("shortcut brightnessDown control+F2");
  step("mouse 2496 540");
  step("key F1 control");
  step("move 4 below left");
  const std::string dropped =
      "the app drops the shortcut brightnessDown for the display under the pointer, display 2 \"Norvik 27Q\": it "
      "takes no step of a shortcut until its displays are configured again, 1.0 s after they changed (`wait 2.1` "
      "first: a resolution step switches 1.0 s after its key, and its pass follows)";
  EXPECT_EQ(step("key F2 control").back(), dropped);
  step("wait 2.1");
  const auto taken = step("key F2 control");
  EXPECT_TRUE(std::none_of(taken.begin(), taken.end(), [](auto& l) { return l.starts_with("the app drops"); }))
      << ::testing::PrintToString(taken);
}

}  // namespace
}  // namespace orvane_test
