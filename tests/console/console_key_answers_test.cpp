// What the key commands answer on the default machine: the events a key, a
// held key or a media key made come first, then the app's log lines they
// caused (writes the monitor does not answer); and a brightness or volume key
// the app took for displays that are each left out by their "Keyboard control
// affects this display" names them.
#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "platform/sim/monitor.h"
#include "support/text_patterns.h"

namespace orvane_test {
namespace {

class KeyAnswers : public ConsoleTest {
 protected:
  // The setting's key for the app's display `id`, from its prefsId as `devices` shows it.
  std::string disabledKey(int id) {
    for (const auto& line : step("devices"))
      if (line.starts_with("device " + std::to_string(id) + " "))
        if (const auto m = regexSearch(line, R"( prefsId=(\S+))")) return "disableKeyboardControl" + (*m)[1];
    ADD_FAILURE() << "no device " << id;
    return "";
  }
  void leaveOut(int id) {
    for (const auto& line : step("defaults write " + disabledKey(id) + " -bool true"))
      EXPECT_FALSE(line.starts_with("error: ")) << line;
  }
};

bool isEventLine(const std::string& line) { return regexSearch(line, R"(^[0-9]+\.[0-9]{3} (key|media) )").has_value(); }

// The 27" monitor stops answering: each key command's events come first, the
// failed writes they caused after them.
TEST_F(KeyAnswers, TheEventsComeBeforeTheFailedWritesTheyCaused) {
  step("wait 1.1");
  step("mouse 2496 540");  // on the 27" monitor
  step("shortcut brightnessDown F2");
  ASSERT_TRUE(platform::sim::setMonitorFault(2, platform::sim::MonitorFault::noAnswer, true));
  const std::string failed = "log: Request to interface 0 for framebuffer with ID 15 did not return success";
  for (const std::string command : {"media brightnessDown", "key F2", "hold brightnessDown 0.6"}) {
    const auto lines = step(command);
    const auto firstLog = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("log: "); });
    ASSERT_NE(firstLog, lines.begin()) << command << ": " << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::all_of(lines.begin(), firstLog, isEventLine)) << command << ": " << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::none_of(firstLog, lines.end(), isEventLine)) << command << ": " << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::any_of(firstLog, lines.end(), [&](auto& l) { return l.starts_with(failed); }))
        << command << ": " << ::testing::PrintToString(lines);
  }
}

// Each case leaves out one more display (or aims the keys elsewhere); the key
// then changes no display, and its answer says which it aimed at and why
// none took it.
TEST_F(KeyAnswers, AKeyForDisplaysLeftOutByTheirSettingNamesThem) {
  // The tap takes the volume keys too: the built-in speakers' own volume does not keep them.
  step("@launch defaults write audioMediaKeyAssumeControlMode -int 2");
  step("wait 1.1");
  const std::string setting =
      " \"Keyboard control affects this display\" (off in the settings' Displays pane)";
  const std::string took = "the app took the key and changed no display: ";
  struct Case {
    std::vector<std::string> before;
    int leftOut;  // the display left out first, or 0
    std::string command;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {{"mouse 2496 540"}, 2, "media brightnessUp",
       "no display takes brightnessUp: " + took +
           "the display under the pointer, display 2 \"Norvik 27Q\", is left out by its setting" + setting},
      {{"mouse -960 600"}, 3, "media volumeUp",
       "no display takes volumeUp: " + took +
           "the display under the pointer, display 3 \"Helmar S24\", is left out by its setting" + setting},
      {{}, 1, "media brightnessUp control",
       "no display takes brightnessUp: " + took +
           "the built-in display (Control held), display 1 \"Color LCD\", is left out by its setting" + setting},
      {{}, 4, "media brightnessDown control+command",
       "no display takes brightnessDown: " + took +
           "every display but the built-in one and the app's own virtual displays (Control and Command held), "
           "displays 2 \"Norvik 27Q\", 3 \"Helmar S24\" and 4 \"Tevra TV\", is left out by its setting" + setting},
      {{"defaults write videoKeyboardControlTarget -int 9"}, 0, "hold brightnessDown 0.6",
       "no display takes brightnessDown: " + took +
           "every display, displays 1 \"Color LCD\", 2 \"Norvik 27Q\", 3 \"Helmar S24\" and 4 \"Tevra TV\", is left "
           "out by its setting" + setting},
  };
  for (const auto& c : cases) {
    for (const auto& line : c.before) step(line);
    if (c.leftOut) leaveOut(c.leftOut);
    const auto lines = step(c.command);
    ASSERT_FALSE(lines.empty()) << c.command;
    EXPECT_EQ(lines.back(), c.answer) << c.command << ": " << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end() - 1, isEventLine)) << ::testing::PrintToString(lines);
  }
}

// One display left out of three the key aims at: the others take it and
// nothing is explained.
TEST_F(KeyAnswers, AKeyOtherDisplaysTakeSaysNothingOfTheOneLeftOut) {
  step("wait 1.1");
  step("defaults write videoKeyboardControlTarget -int 9");
  leaveOut(2);
  const auto lines = step("media brightnessDown");
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("no display takes"); }))
      << ::testing::PrintToString(lines);
  EXPECT_EQ(startingWith(lines, "1.100 media ").size(), 2u) << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace orvane_test
