// What the console answers for the commands that change the machine, on the
// default machine after the app's first pass: each command form's line read
// back after it ran; the other displays a change of the arrangement moved,
// a line each, and what a shortcut that changes it moved; the displays whose
// monitor takes none of a key's, a slide's or a scroll's writes, with the
// reason; and the small answers (a mistyped command's help,
// the Option-only brightness key, a resolution shortcut under the guard).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/console_fixture.h"
#include "platform/core/paths.h"

namespace orvane_test {
namespace {

// One command (after its set-up lines) and every line it prints.
struct Transcript {
  std::vector<std::string> setUp;
  std::string command;
  std::vector<std::string> answer;
};

class ChangeAnswers : public FirstPassConsoleTest {
 protected:
  // Runs the cases in order on one machine: each sees what the ones before it left.
  void expectTranscripts(const std::vector<Transcript>& cases) {
    for (const auto& c : cases) {
      for (const auto& line : c.setUp) step(line);
      EXPECT_EQ(step(c.command), c.answer) << c.command;
    }
  }
  // Boots the default machine in a home whose settings folder is a plain
  // file, so that the run cannot save the settings; answers why, as the
  // answers say it.
  std::string bootWhereSettingsCannotBeSaved() {
    const auto home = home_.path() / "file";
    std::filesystem::create_directories(home / "Library");
    { std::ofstream(home / "Library" / "Preferences") << "not a folder"; }
    boot(defaultMachine(), /*echoLog=*/false, "file");
    return "the settings file " + (home / "Library/Preferences/app.orvane.Orvane.plist").string() +
           " could not be opened (cannot open the folder " + (home / "Library/Preferences").string() +
           ": Not a directory)";
  }
};

// Each command form that changes the machine answers one line, read back
// from the simulated Mac after it ran.
TEST_F(ChangeAnswers, EveryChangingFormAnswersWhatItLeft) {
  expectTranscripts({
                        {{}, "action setAsMainDisplay: 3",
                         {"sent setAsMainDisplay: with tag 3; display 3 is the main display", "display 1 is at 1920,0",
                          "display 2 is at 3456,0", "display 3 is at 0,0", "display 4 is at 1920,-1080"}},
                        {{"wait 1.1"}, "action moreOptionsClicked: 2",
                         {"sent moreOptionsClicked: with tag 2; settings changed: "
                          "isMoreOptions@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-"}},
                        {{}, "action prefsClicked:", {"sent prefsClicked:; window \"General\" opened"}},
                        {{}, "action prefsClicked:",
                         {"sent prefsClicked:; the main display, the arrangement, the windows and the settings are "
                          "as they were"}},
                        {{"virtuals add Sidecar 1920x1080"}, "virtuals end 16384",
                         {"virtual 16384 \"Sidecar\" ended: no longer listed; live 1 (1 ended but not released by its "
                          "owner)"}},
                        {{}, "virtuals remove 16384", {"virtual 16384 removed: no longer listed; live 0"}},
                        {{"virtuals add Pad 1280x720"}, "virtuals remove 16385",
                         {"virtual 16385 \"Pad\" removed: no longer listed; live 0"}},
                        {{}, "defaults write showSliderLabels -bool true", {"stored showSliderLabels = 1"}},
                        {{}, "defaults write zz.list -array -int 7 -string a", {"stored zz.list = (7, a)"}},
                        {{}, "defaults delete showSliderLabels", {"deleted showSliderLabels: no value stored"}},
                    });
}

// After a change of the arrangement, a line for each other display whose
// place changed: the one the command names answers first.
TEST_F(ChangeAnswers, AChangeOfTheArrangementNamesEveryOtherDisplayThatMoved) {
  expectTranscripts({
          {{}, "move 4 below left", {"display 4 is at 0,960", "display 2 is at 1536,-120"}},
          {{"wait 1.1"}, "move 4 above left", {"display 4 is at 0,-1080", "display 2 is at 1536,0"}},
          {{"wait 1.1", "press \"Tevra TV\" > moreOptionsClicked:"},
           "click \"Tevra TV\" > Move Next to > \"Color LCD\" > Left - Align Top",
           {"clicked \"Tevra TV\" > \"Move Next to\" > \"Color LCD\" > \"Left - Align Top\"", "display 3 is at -3840,0",
            "display 4 is at -1920,0"}},
          {{"wait 1.1"}, "main 2",
           {"display 2 is the main display", "display 1 is at -1536,0", "display 3 is at -5376,0",
            "display 4 is at -3456,0"}},
          {{"wait 1.1"}, "mirror 3 2", {"display 3 mirrors display 2"}},
          {{"wait 1.1"}, "unplug 4", {"unplugged display 4 \"tevra\""}},
          {{"wait 1.1"}, "plug norvik27b", {"plugged in display 5 \"norvik27b\""}},
      });
}

const std::string kTelevisionTakesNoWrites =
    "display 4 \"Tevra TV\" takes none of the key's writes: it has no DDC/CI monitor, so its bezel and slider moved "
    "while the display did not";

// A key, a held key or a slide that steps a display whose monitor takes none
// of its writes names it with the reason; a monitor that takes them is not
// named.
TEST_F(ChangeAnswers, AStepNoMonitorHearsNamesTheDisplayAndWhy) {
  // The tap takes the volume keys too: the built-in speakers' own volume does
  // not keep them. The app makes its tap with its first pass.
  boot(defaultMachine(), /*echoLog=*/false, "audio keys");
  step("@launch defaults write audioMediaKeyAssumeControlMode -int 2");
  step("wait 1.1");
  const std::string norvik = "display 2 \"Norvik 27Q\" takes none of the ";
  struct Case {
    std::vector<std::string> setUp;
    std::string command;
    std::string unheard;  // the line naming the display, or empty for none
  };
  const std::vector<Case> cases = {
      {{"shortcut brightnessDown control+F1", "mouse 960 -540"}, "key F1 control", kTelevisionTakesNoWrites},
      {{}, "hold F1 0.5 control", kTelevisionTakesNoWrites},
      {{}, "media brightnessDown", kTelevisionTakesNoWrites},
      {{"mouse 2496 540"}, "media volumeDown",
       norvik + "key's writes: its monitor does not support code 0x62, so its bezel and slider moved while its "
                "monitor did not"},
      {{}, "hold volumeDown 0.5",
       norvik + "key's writes: its monitor does not support code 0x62, so its bezel and slider moved while its "
                "monitor did not"},
      {{}, "slide 2 volume 0.3",
       norvik + "slide's writes: its monitor does not support code 0x62, so its slider moved while its monitor did "
                "not"},
      {{}, "scroll 2 volume -3",
       norvik + "scroll's writes: its monitor does not support code 0x62, so its slider moved while its monitor did "
                "not"},
      {{}, "media brightnessDown", ""},
      {{}, "slide 2 hardwareContrast 0.4", ""},
      {{"monitor 2 set 0xD6 4"}, "slide 2 hardwareContrast 0.6",
       norvik + "slide's writes: its monitor is powered off, so its slider moved while its monitor did not"},
      {{}, "slide 2 hardwareContrast 0.5 hold 0.2",
       norvik + "slide's writes: its monitor is powered off, so its slider moved while its monitor did not"},
      {{"wait 1"}, "media brightnessDown",
       norvik + "key's writes: its monitor is powered off, so its bezel and slider moved while its monitor did not"},
      {{"mouse -960 600"}, "media volumeDown", ""},
  };
  for (const auto& c : cases) {
    for (const auto& line : c.setUp) step(line);
    // The line, when there is one, ends the answer: after the key's events
    // or what the slider shows.
    const auto lines = step(c.command);
    const auto named = startingWith(lines, "display ");
    EXPECT_EQ(named, c.unheard.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.unheard})
        << c.command << ": " << ::testing::PrintToString(lines);
    if (!c.unheard.empty() && !lines.empty()) {
      EXPECT_EQ(lines.back(), c.unheard) << c.command;
    }
  }
}

// A shortcut that changes the arrangement answers as `action` does: the new
// main display, each display turned and each that moved; pressed where it
// changes nothing, it says so and for which display.
TEST_F(ChangeAnswers, AShortcutThatChangesTheArrangementNamesWhatItMoved) {
  const auto events = [](const std::string& time, const std::string& key) {
    return std::vector<std::string>{time + " key down " + key + " control+option: hot key (1 handlers)",
                                    time + " key up " + key + " control+option: hot key (0 handlers)"};
  };
  const auto with = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const std::string unchanged = " changed nothing for the display under the pointer, display 2 \"Norvik 27Q\": the "
                                "main display and the arrangement are as they were";
  expectTranscripts({
      {{"shortcut setMainScreen control+option+m", "mouse 2496 540"}, "key m control+option",
       with(events("1.100", "m"), {"display 2 is the main display", "display 1 is at -1536,0", "display 2 is at 0,0",
                                   "display 3 is at -3456,0", "display 4 is at -1536,-1080"})},
      {{"wait 1.1", "mouse 960 540"}, "key m control+option",
       with(events("2.200", "m"), {"the shortcut setMainScreen" + unchanged})},
      {{"shortcut rotate90 control+option+r"}, "key r control+option",
       with(events("2.200", "r"), {"display 2 is turned by 90 degrees"})},
      {{"wait 1.1"}, "key r control+option", with(events("3.300", "r"), {"the shortcut rotate90" + unchanged})},
  });
  const auto norvik = systemDisplay(2);
  EXPECT_TRUE(norvik.main);
  EXPECT_EQ(norvik.rotation, 90);
}

// The key-down and key-up lines of a shortcut pressed with Control and Option.
std::vector<std::string> shortcutEvents(const std::string& time, const std::string& key) {
  return {time + " key down " + key + " control+option: hot key (1 handlers)",
          time + " key up " + key + " control+option: hot key (0 handlers)"};
}

std::vector<std::string> followedBy(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// A resolution shortcut answers as the arrangement's do: the display's new
// mode and every display that made way. Native over the laptop grows it to
// 3072x1920, and the 27" beside it moves out to 3072,0; pressed again it
// changes nothing, and says so.
TEST_F(ChangeAnswers, AResolutionShortcutNamesTheNewModeAndEveryDisplayThatMoved) {
  expectTranscripts({
      {{"shortcut resolutionNative control+option+n", "mouse 700 400"}, "key n control+option",
       followedBy(shortcutEvents("1.100", "n"), {"display 1 is in mode 3072x1920@60", "display 2 is at 3072,0"})},
      {{"wait 1.1", "mouse 700 400"}, "key n control+option",
       followedBy(shortcutEvents("2.200", "n"),
                  {"the shortcut resolutionNative changed nothing for the display under the pointer, display 1 "
                   "\"Color LCD\": its mode and the arrangement are as they were"})},
  });
  EXPECT_NE(firstRecorded(startingWith(step("displays"), "display 2 "), "display 2").find(" bounds=3072,0,"),
            std::string::npos);
}

// A shortcut that changes the arrangement and changed nothing says why: the
// laptop's display cannot turn, no two displays of the default machine are
// identical, and no display is under a pointer outside the screens.
TEST_F(ChangeAnswers, AShortcutThatChangedNothingSaysWhy) {
  const std::string laptop = "the display under the pointer, display 1 \"Color LCD\"";
  expectTranscripts({
      {{"shortcut rotate90 control+option+r", "mouse 700 400"}, "key r control+option",
       followedBy(shortcutEvents("1.100", "r"),
                  {"the shortcut rotate90 changed nothing for " + laptop +
                   ": display 1 cannot turn: its capabilities lack orientation changes, so the arrangement is as it "
                   "was"})},
      {{"shortcut swapIdenticalDisplays control+option+s"}, "key s control+option",
       followedBy(shortcutEvents("1.100", "s"),
                  {"the shortcut swapIdenticalDisplays changed nothing: no two displays are identical (of one make "
                   "and model), so none are swapped"})},
      {{"shortcut resolutionNative control+option+n", "mouse -3000 500"}, "key n control+option",
       followedBy(shortcutEvents("1.100", "n"),
                  {"the shortcut resolutionNative changed nothing: no display is under the pointer (mouse -3000 500 "
                   "is outside the screens; move it with mouse X Y)"})},
  });
}

// A shortcut the app ran that changed nothing on the displays it aims at
// says why, the first reason that holds: the display is left out by its
// setting, it has no such control, Night Shift is off for a step of its
// strength, or (the display-connection shortcuts) it does nothing by design.
// One that changed something says nothing more than its keys.
TEST_F(ChangeAnswers, AShortcutThatChangedNothingOnItsDisplaysSaysWhy) {
  step("defaults write disableKeyboardControl@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403- -bool true");
  const std::string helmar = "the display under the pointer, display 3 \"Helmar S24\"";
  const std::string laptop = "the display under the pointer, display 1 \"Color LCD\"";
  struct Case {
    std::string mouse;
    std::string shortcut;
    std::string why;  // empty: the answer is the key's events alone
  };
  for (const auto& c : std::vector<Case>{
           {"-960 600", "brightnessDown",
            "changed nothing: " + helmar +
                ", is left out by its setting \"Keyboard control affects this display\" (off in the settings' "
                "Displays pane)"},
           {"700 400", "volumeDown", "changed nothing for " + laptop + ": it has no volume control"},
           {"700 400", "ddcInput1", "changed nothing for " + laptop + ": it has no DDC/CI input source control"},
           {"700 400", "backlightOff", "changed nothing for " + laptop + ": it has no DDC/CI backlight control"},
           {"700 400", "toggleHDR", "changed nothing for " + laptop + ": it has no HDR"},
           {"700 400", "blueLightUp",
            "changed nothing: Night Shift is off, and its strength steps only while it is on (`nightshift` shows "
            "it)"},
           {"700 400", "connectAllDisplays", "changed nothing: it does nothing by design (the app only logs its key)"},
           {"2496 540", "brightnessDown", ""},
           {"2496 540", "ddcInput1", ""},
       }) {
    step("mouse " + c.mouse);
    step("shortcut " + c.shortcut + " control+F1");
    const auto answer = step("key F1 control");
    ASSERT_FALSE(answer.empty()) << c.shortcut;
    if (c.why.empty())
      EXPECT_NE(answer.back().find(" key up F1 control: hot key ("), std::string::npos) << c.shortcut << ": " << answer.back();
    else
      EXPECT_EQ(answer.back(), "the shortcut " + c.shortcut + " " + c.why) << c.mouse;
    step("shortcut " + c.shortcut + " none");
  }
  // A held key's answer says it once, after its events.
  step("mouse -960 600");
  step("shortcut brightnessDown control+F1");
  const auto held = step("hold F1 0.5 control");
  EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const auto& l) { return l.find("changed nothing") != std::string::npos; }), 1);
  EXPECT_TRUE(held.back().starts_with("the shortcut brightnessDown changed nothing: " + helmar)) << held.back();
}

// When the run cannot save the settings (their folder a link leading out
// of the home), a change of them says that it holds for this run only and
// why, the log being off; nothing is written outside the home.
TEST_F(ChangeAnswers, AChangeOfSettingsThisRunCannotSaveSaysSo) {
  TempDir outside;
  const auto home = home_.path() / "refused";
  std::filesystem::create_directories(home / "Library");
  std::filesystem::create_directory_symlink(outside.path(), home / "Library" / "Preferences");
  boot(defaultMachine(), /*echoLog=*/false, "refused");
  step("wait 1.1");
  const std::string notSaved = "; not saved, it holds for this run only: the settings file " +
                               (home / "Library/Preferences/app.orvane.Orvane.plist").string() +
                               " could not be opened (" + platform::kLeadsOutsideTheHome + ")";
  EXPECT_EQ(step("defaults write x -int 1"), std::vector<std::string>{"stored x = 1" + notSaved});
  EXPECT_EQ(step("defaults delete x"), std::vector<std::string>{"deleted x: no value stored" + notSaved});
  step("wait 2");
  console_.reset();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), {}), 0);
}

// When the settings folder is a plain file, the run cannot save the
// settings: `info` says so and why, and every answer that stored a setting
// ends with the same words (a pane's checkbox, a slide, a key, `defaults`);
// an answer that stored none (a slide to where the slider stands, a
// checkbox whose state the machine keeps) has no such end.
TEST_F(ChangeAnswers, EveryAnswerThatStoresASettingThisRunCannotSaveSaysSo) {
  const std::string why = bootWhereSettingsCannotBeSaved();
  const std::string notSaved = "; not saved, it holds for this run only: " + why;
  EXPECT_EQ(startingWith(step("info"), "settings "),
            std::vector<std::string>{"settings of app.orvane.Orvane not saved this run: " + why});
  step("wait 1.1");
  step("settings General");
  const std::string beta = "pressed \"General\" > checkbox id=isBetaChannel title=\"Receive beta updates\" "
                           "action=togglePreference:; on";
  EXPECT_EQ(step("press isBetaChannel").front(), beta + notSaved);
  EXPECT_EQ(step("press startAtLogin").front(),
            "pressed \"General\" > checkbox id=startAtLogin title=\"Automatically launch on login\" "
            "action=toggleStartAtLogin:; on");
  const std::string half = "slider combinedBrightness value=0.5 left=\"50% Min HW\" right=\"\" enabled";
  EXPECT_EQ(step("slide 2 combinedBrightness 0.5"), std::vector<std::string>{half + notSaved});
  EXPECT_EQ(step("slide 2 combinedBrightness 0.5"), std::vector<std::string>{half});
  // The shortcut recorder stores what it recorded.
  EXPECT_EQ(step("shortcut brightnessDown control+F1"),
            std::vector<std::string>{"shortcut brightnessDown: control+F1" + notSaved});
  step("mouse 2496 540");
  const auto key = step("key F1 control");
  ASSERT_FALSE(key.empty());
  EXPECT_TRUE(key.back().ends_with("key up F1 control: hot key (1 handlers)" + notSaved)) << key.back();
  EXPECT_EQ(step("defaults write x -int 1"), std::vector<std::string>{"stored x = 1" + notSaved});
}

// "Reset App Settings" changes what the run holds, not whether it can save:
// its answer says it is not saved, and so do `info` and the next answers.
TEST_F(ChangeAnswers, AResetThisRunCannotSaveSaysSo) {
  const std::string why = bootWhereSettingsCannotBeSaved();
  const std::string notSaved = "; not saved, it holds for this run only: " + why;
  ASSERT_EQ(runScript("wait 1.1\nsettings Advanced\npress \"Reset App Settings\"\nanswer 2\ninfo\n"
                      "defaults write x -int 2\n"),
            0);
  const auto lines = output();
  EXPECT_EQ(startingWith(lines, "answered "),
            std::vector<std::string>{"answered \"Reset\": alert \"Are sure you want to reset app settings?\" closed" +
                                     notSaved});
  EXPECT_EQ(startingWith(lines, "settings of "),
            std::vector<std::string>{"settings of app.orvane.Orvane not saved this run: " + why});
  EXPECT_EQ(startingWith(lines, "stored "), std::vector<std::string>{"stored x = 2" + notSaved});
}

// An alert's button that stores settings (Create New Dummy's "Connect",
// and "No", which stores the dummy as not connected) says so when the run
// does not save them, and so does the click that opened the alert, whose
// answer the alert prints before the click has returned.
TEST_F(ChangeAnswers, AnAlertThatStoresSettingsThisRunCannotSaveSaysSo) {
  const std::string notSaved = "; not saved, it holds for this run only: " + bootWhereSettingsCannotBeSaved();
  ASSERT_EQ(runScript("wait 1.1\nclick Tools > Create New Dummy > 4:3 - VGA\nanswer 1\n"
                      "click Tools > Create New Dummy > 4:3 - VGA\nanswer 2\n"),
            0);
  const auto lines = output();
  const std::string vga = "clicked \"Tools\" > \"Create New Dummy\" > \"4:3 - VGA\"; alert ";
  EXPECT_EQ(startingWith(lines, vga),
            (std::vector<std::string>{vga + "\"Dummy 16:12 was created!\" opened" + notSaved,
                                      vga + "\"Dummy 16:12 was created!\" opened" + notSaved}));
  EXPECT_EQ(startingWith(lines, "answered "),
            (std::vector<std::string>{"answered \"Connect\": alert \"Dummy 16:12 was created!\" closed" + notSaved,
                                      "answered \"No\": alert \"Dummy 16:12 was created!\" closed" + notSaved}));
}

// The small answers: help's nearest command, the Option-only brightness key's
// reason, and a resolution or brightness shortcut the app drops under its guard.
TEST_F(ChangeAnswers, TheSmallAnswersSayWhy) {
  EXPECT_EQ(step("help slid"), refusal("help slid", "no command \"slid\" (did you mean slide? help lists them)"));

  step("mouse 2496 540");
  EXPECT_EQ(step("media brightnessUp option").back(),
            "no display takes brightnessUp: the app took the key and opened "
            "/System/Library/PreferencePanes/Displays.prefPane instead, as it does for the key with Option alone: a "
            "pane of the system's settings");

  step("shortcut resolutionNative control+F5");
  step("shortcut resolutionPrevious control+F6");
  const std::string dropped =
      "the app drops the shortcut resolutionPrevious for the display under the pointer, display 2 \"Norvik 27Q\": "
      "it takes no resolution shortcut until its displays are configured again, 1.0 s after they changed (`wait "
      "1.1` first)";
  const auto native = step("key F5 control");
  EXPECT_FALSE(contains(native, dropped)) << ::testing::PrintToString(native);
  EXPECT_EQ(step("key F6 control").back(), dropped);
  EXPECT_EQ(step("hold F6 0.3 control").back(), dropped);
  // A brightness step under the same guard is dropped as well, and says so.
  step("shortcut brightnessDown control+F1");
  EXPECT_EQ(step("key F1 control").back(),
            "the app drops the shortcut brightnessDown for the display under the pointer, display 2 \"Norvik "
            "27Q\": it takes no step of a shortcut until its displays are configured again, 1.0 s after they "
            "changed (`wait 1.1` first)");
  step("wait 1.1");
  const auto undone = step("key F6 control");
  EXPECT_FALSE(contains(undone, dropped)) << ::testing::PrintToString(undone);
  EXPECT_NE(firstRecorded(startingWith(step("displays"), "display 2 "), "display 2").find(" mode=1920x1080@60 "),
            std::string::npos);
}

}  // namespace
}  // namespace orvane_test
