// What the key commands answer on the default machine: the events a key, a
// held key or a media key made come first, then the app's log lines they
// caused (writes the monitor does not answer); and a brightness or volume key
// the app took for displays that are each left out by their "Keyboard control
// affects this display" names them; a held key comes up within its own
// answer.
#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "platform/sim/monitor.h"
#include "platform/sim/services.h"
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
  // The 27"'s framebuffer as the app found it: the registry's handles count
  // on across the simulated Macs of one process.
  std::string service;
  for (const auto& line : step("wait 1.1"))
    if (const auto m = regexSearch(line, R"(^log: Service port ([0-9]+) found for display with ID 2 )")) service = (*m)[1];
  ASSERT_FALSE(service.empty()) << "the app found no service for the 27\"";
  step("mouse 2496 540");  // on the 27" monitor
  step("shortcut brightnessDown F2");
  ASSERT_TRUE(platform::sim::setMonitorFault(2, platform::sim::MonitorFault::noAnswer, true));
  const std::string failed =
      "log: Request to interface 0 for framebuffer with ID " + service + " did not return success";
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

// The events of a key command's answer, without their times.
std::vector<std::string> eventsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    if (isEventLine(line)) out.push_back(line.substr(line.find(' ') + 1));
  return out;
}

// Whether a held key's answer starts with its whole course: its down, one
// repeat or more and its up, in that order, before any other line.
::testing::AssertionResult wholeCourse(const std::vector<std::string>& lines, const std::string& down,
                                       const std::string& repeat, const std::string& up) {
  const auto events = eventsOf(lines);
  std::vector<std::string> expected{down};
  expected.insert(expected.end(), std::max<std::size_t>(events.size(), 3) - 2, repeat);
  expected.push_back(up);
  const auto ownLines = static_cast<std::ptrdiff_t>(std::min(events.size(), lines.size()));
  if (events == expected && std::all_of(lines.begin(), lines.begin() + ownLines, isEventLine))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "answered " << ::testing::PrintToString(lines);
}

// Control+F1 (a brightness shortcut) held a second over the 27": each repeat
// writes to the monitor, so the repeats fall behind and the key comes up
// after its second. The hold's answer still ends with that release, the
// media keys after it carry no Control, and they step the display under the
// pointer, the 27", not the built-in display as Control+key would.
TEST_F(KeyAnswers, AHeldKeyOverAMonitorComesUpInItsOwnAnswerAndHoldsNothingAfter) {
  step("wait 1.1");
  step("mouse 2496 540");
  step("shortcut brightnessUp control+F1");
  step("slide 2 combinedBrightness 0.4");
  step("wait 1");
  EXPECT_TRUE(wholeCourse(step("hold F1 1 control"), "key down F1 control: hot key (1 handlers)",
                          "key repeat F1 control: hot key (0 handlers)", "key up F1 control: hot key (1 handlers)"));

  const double builtIn = systemDisplay(1).brightness;
  const auto bezelsBefore = platform::sim::osdShowCount();
  for (const std::string command : {"media brightnessDown", "wait 1", "media brightnessDown"}) {
    const auto lines = step(command);
    for (const auto& event : eventsOf(lines))
      EXPECT_EQ(event.find("control"), std::string::npos) << command << ": " << event;
  }
  const auto bezels = platform::sim::osdShows();
  ASSERT_EQ(bezels.size(), bezelsBefore + 2);
  for (std::size_t i = bezelsBefore; i < bezels.size(); ++i) EXPECT_EQ(bezels[i].displayID, 2u) << "bezel " << i;
  EXPECT_EQ(systemDisplay(1).brightness, builtIn) << "the built-in display stepped";
}

// A media key held half a second over the 27": its down, its repeats and its
// up, in that order, all in its own answer, before what they caused.
TEST_F(KeyAnswers, AHeldMediaKeyOverAMonitorAnswersItsWholeCourse) {
  step("wait 1.1");
  step("mouse 2496 540");
  EXPECT_TRUE(wholeCourse(step("hold brightnessDown 0.5"), "media down brightnessDown: swallowed by tap 1",
                          "media repeat brightnessDown: swallowed by tap 1",
                          "media up brightnessDown: swallowed by tap 1"));
  EXPECT_TRUE(eventsOf(step("wait 1")).empty()) << "nothing of the key comes later";
}

// A recorded shortcut that steps the display under the pointer, pressed with
// the pointer outside every screen, says no display is under it, as a media
// key there does; a key that runs no shortcut says none is recorded for it,
// and which are recorded for the same key.
TEST_F(KeyAnswers, AShortcutThatActsOnNothingSaysWhy) {
  step("wait 1.1");
  step("shortcut brightnessDown control+F1");
  step("shortcut brightnessUp command+F1");
  step("mouse -3000 500");
  const std::string outside = "no display is under the pointer (mouse -3000 500 is outside the screens; move it with "
                              "mouse X Y)";
  EXPECT_EQ(step("key F1 control").back(), "no display takes the shortcut brightnessDown: " + outside);
  EXPECT_EQ(step("hold F1 0.3 control").back(), "no display takes the shortcut brightnessDown: " + outside);
  EXPECT_EQ(step("media brightnessDown").back(), "no display takes brightnessDown: " + outside);
  EXPECT_EQ(step("key F1").back(),
            "no shortcut is recorded for F1 (brightnessUp is recorded for ⌘F1 and brightnessDown is recorded for ⌃F1)");
  EXPECT_EQ(step("key g option").back(), "no shortcut is recorded for option+g");
  // With a window key, a key nothing took goes on to it: one that changed
  // nothing there still says none is recorded, one that closed it does not.
  step("settings General");
  EXPECT_EQ(step("key F1").back(),
            "no shortcut is recorded for F1 (brightnessUp is recorded for ⌘F1 and brightnessDown is recorded for ⌃F1)");
  const auto closing = step("key w command");
  EXPECT_TRUE(std::all_of(closing.begin(), closing.end(), isEventLine)) << ::testing::PrintToString(closing);
  step("mouse 2496 540");
  const auto taken = step("key F1 control");
  EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), isEventLine)) << ::testing::PrintToString(taken);
}

}  // namespace
}  // namespace orvane_test
