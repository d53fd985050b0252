// The answers that name what a command, or the time it let pass, changed,
// on the default machine after the app's first pass: the mode an action
// switched a display to; a monitor that ignored the input a click or an
// action chose; the state a toggle of the menu took; the main-display
// protection putting the laptop back during a `wait`; an input shortcut whose
// display is unplugged; and a monitor's value set in a home whose machine
// state is not saved. Each beside the same command where there is nothing
// to name. And `defaults write` and `delete`, which answer from the one key.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/console_fixture.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/monitor.h"

namespace orvane_test {
namespace {

using NamedChanges = FirstPassConsoleTest;

// The 24" (display 3) and the 27" (display 2) as the settings name them.
const std::string kHelmarPrefsId = "@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403-";
const std::string k27PrefsId = "@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-";

// A resolution sent as an action names the mode it switched the 27" to, as
// a resolution shortcut does; sent again, it switches nothing and says
// everything is as it was.
TEST_F(NamedChanges, AResolutionActionNamesTheNewMode) {
  EXPECT_EQ(step("action displayResolution: 2:4"),
            std::vector<std::string>{"sent displayResolution: with tag 2:4; display 2 is in mode 2560x1440@60 hidpi"});
  EXPECT_NE(firstRecorded(startingWith(step("displays"), "display 2 "), "display 2").find(" mode=2560x1440@60 hidpi "),
            std::string::npos);
  step("wait 1.1");
  EXPECT_EQ(step("action displayResolution: 2:4"),
            std::vector<std::string>{"sent displayResolution: with tag 2:4; the main display, the arrangement, the "
                                     "windows and the settings are as they were"});
}

// The 24" has no VGA input: a click or an action that chooses it is answered
// with the monitor ignoring the write, as `bus 3` shows it, and the monitor
// stays on its input. An input it has is taken, and named by nothing more.
// VGA is among the inputs the submenu folds away: the refusal names the
// submenu's own button that shows it.
TEST_F(NamedChanges, AMonitorThatIgnoredTheInputChosenIsNamed) {
  step("press \"Helmar S24\" > moreOptionsClicked:");
  const std::string vga = "click \"Helmar S24\" > DDC Input Source > VGA 1";
  EXPECT_EQ(step(vga), refusal(vga, "cannot click \"Helmar S24\" > \"DDC Input Source\" > \"VGA 1\": the item is "
                                    "hidden (press \"Helmar S24\" > ddcInputMoreClicked: to show more of its submenu)"));
  ASSERT_TRUE(carriedOut(step("press \"Helmar S24\" > ddcInputMoreClicked:")));
  const std::string ignored = "display 3 \"Helmar S24\" ignored the %s's write: set 0x60 = 1 (no such input)";
  auto ignoredBy = [&](const std::string& step) {
    std::string line = ignored;
    return line.replace(line.find("%s"), 2, step);
  };
  const auto input = platform::sim::monitorValue(3, 0x60);
  struct Case {
    std::string command;
    std::vector<std::string> answer;
  };
  for (const auto& c : std::vector<Case>{
           {vga, {"clicked \"Helmar S24\" > \"DDC Input Source\" > \"VGA 1\"", ignoredBy("click")}},
           {"action ddcInput: 3:1",
            {"sent ddcInput: with tag 3:1; the main display, the arrangement, the windows and the settings are as "
             "they were",
             ignoredBy("action")}},
       }) {
    EXPECT_EQ(step(c.command), c.answer) << c.command;
    EXPECT_EQ(platform::sim::monitorValue(3, 0x60), input) << c.command;
  }
  EXPECT_EQ(step("click \"Helmar S24\" > DDC Input Source > HDMI 1"),
            std::vector<std::string>{"clicked \"Helmar S24\" > \"DDC Input Source\" > \"HDMI 1\""});
  EXPECT_EQ(platform::sim::monitorValue(3, 0x60), 0x11);
}

// A toggle of the menu says the state the click left it in; a choice among
// several (a window priority) says nothing of it.
TEST_F(NamedChanges, AToggleOfTheMenuSaysOnOrOff) {
  step("press \"Norvik 27Q\" > moreOptionsClicked:");
  const std::string pip = "\"Norvik 27Q\" > \"Picture in Picture\" > ";
  for (const auto& [command, answer] : std::vector<std::pair<std::string, std::string>>{
           {"click \"Norvik 27Q\" > Picture in Picture > Start Automatically", pip + "\"Start Automatically\"; on"},
           {"click \"Norvik 27Q\" > Picture in Picture > Start Automatically", pip + "\"Start Automatically\"; off"},
           {"click \"Norvik 27Q\" > Picture in Picture > Keep Above Other Windows",
            pip + "\"Keep Above Other Windows\""},
       })
    EXPECT_EQ(step(command), std::vector<std::string>{"clicked " + answer}) << command;
  EXPECT_EQ(step("defaults isPipAutoStart"), std::vector<std::string>{"isPipAutoStart" + k27PrefsId + " = 0"});
}

// With the laptop's main status protected, the pass after `main 2` puts it
// back, and the `wait` that lets the pass run says so; unprotected, the 27"
// stays the main display and the wait says nothing.
TEST_F(NamedChanges, TheMainDisplayProtectionPuttingTheLaptopBackIsSaid) {
  const auto mainDisplay = [this] {
    for (const auto& line : startingWith(step("displays"), "display "))
      if (line.find(" main=yes ") != std::string::npos) return line.substr(0, line.find(' ', 8));
    return std::string("none");
  };
  step("main 2");
  EXPECT_EQ(step("wait 1.1"), std::vector<std::string>{});
  EXPECT_EQ(mainDisplay(), "display 2");
  step("main 1");
  step("wait 1.1");
  step("press \"Color LCD\" > moreOptionsClicked:");
  EXPECT_EQ(step("click \"Color LCD\" > Config Protection > Protect Main Status"),
            std::vector<std::string>{"clicked \"Color LCD\" > \"Config Protection\" > \"Protect Main Status\"; on"});
  step("main 2");
  EXPECT_EQ(step("wait 1.1"),
            std::vector<std::string>{"display 1 is the main display again: the app put it back, as its main status "
                                     "is protected (\"Color LCD\" > \"Config Protection\" > \"Protect Main Status\")"});
  EXPECT_EQ(mainDisplay(), "display 1");
  // The pass after the protection's own change finds the laptop main: nothing more to say.
  EXPECT_EQ(step("wait 1.1"), std::vector<std::string>{});
}

// An input shortcut stored for the 24" that is unplugged changes nothing,
// and says why; plugged in, it switches the monitor's input, with nothing
// more than its keys.
TEST_F(NamedChanges, AnInputShortcutForAnUnpluggedDisplaySaysSo) {
  step("defaults write ddcInput1KeyboardDisplayPrefsId -string " + kHelmarPrefsId);
  step("defaults write ddcInput1KeyboardValue -int 15");
  step("shortcut ddcInput1 control+F5");
  const auto plugged = step("key F5 control");
  ASSERT_FALSE(plugged.empty());
  EXPECT_NE(plugged.back().find(" key up F5 control: hot key ("), std::string::npos) << plugged.back();
  EXPECT_EQ(platform::sim::monitorValue(3, 0x60), 15);
  step("unplug 3");
  step("wait 1.1");
  const auto unplugged = step("key F5 control");
  ASSERT_FALSE(unplugged.empty());
  EXPECT_EQ(unplugged.back(), "the shortcut ddcInput1 changed nothing: the display stored for it, display 3 \"Helmar "
                              "S24\", is not connected");
}

// In a home whose machine state cannot be opened (a folder in its place), a
// monitor's value set says it holds for this run only, and why; a value set
// to what the monitor holds changes nothing to save, and says nothing of it.
TEST_F(NamedChanges, AMonitorsValueThisRunCannotKeepSaysSo) {
  const auto home = home_.path() / "kept";
  std::filesystem::create_directories(home / "machine-state.plist");
  boot(defaultMachine(), /*echoLog=*/false, "kept");
  step("wait 1.1");
  const std::string notSaved = "; not saved, it holds for this run only: " +
                               (home / "machine-state.plist").string() +
                               " could not be opened (it is a folder, not a regular file)";
  EXPECT_EQ(step("monitor 2 set 0x10 40"), std::vector<std::string>{"monitor 2 vcp 0x10 current=40 max=100" + notSaved});
  EXPECT_EQ(step("monitor 2 set 0x10 40"), std::vector<std::string>{"monitor 2 vcp 0x10 current=40 max=100"});
}

// `defaults write` and `delete` answer from the one key, in the app's own
// domain alone: a key the global domain holds too reads as the app's value,
// then as none once deleted, and a second delete finds no setting to remove.
TEST_F(NamedChanges, ADefaultsAnswerReadsTheKeyInTheAppsOwnDomain) {
  platform::UserDefaults::global().set("sharedKey", platform::Value(7));
  EXPECT_EQ(step("defaults write sharedKey -int 1"), std::vector<std::string>{"stored sharedKey = 1"});
  EXPECT_EQ(step("defaults delete sharedKey"), std::vector<std::string>{"deleted sharedKey: no value stored"});
  EXPECT_EQ(step("defaults delete sharedKey"), refusal("defaults delete sharedKey", "no setting \"sharedKey\""));
}

}  // namespace
}  // namespace orvane_test
