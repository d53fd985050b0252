// The settings window from the console on the default machine: opening it,
// switching panes, working its controls by identifier, title, row label or
// action, closing it with Command-W, and its picture.
#include "console_fixture.h"
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/core/paths.h"
#include "platform/sim/widgets.h"

namespace orvane_test {
namespace {

// Each test starts from a fresh boot of the default machine, so settings changed in one test never
// reach another; the helper below finds the settings window in the `windows` listing.
class SettingsCommands : public ConsoleTest {
 protected:
  // The boot runs with its log echo off, and a second of waiting must print nothing, so any stray
  // output at startup fails the fixture before a test runs.
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
  // Returns the first `windows` line for an ordinary window at level 0, which these tests compare
  // against the settings window; an empty string means no such window is open, which is how a
  // close is checked.
  std::string settingsWindowLine() {
    auto lines = startingWith(step("windows"), "window ");
    for (auto& line : lines)
      if (line.find("kind=window level=0") != std::string::npos) return line;
    return "";
  }
};

TEST_F(SettingsCommands, SettingsOpensGeneralAndTheMenuPaneSetsALevelUntilCommandWClosesTheWindow) {
  auto shown = step("settings");
  ASSERT_FALSE(shown.empty());
  // The window is number 3, and the General pane's name and title are the same here; they differ
  // for the Menu pane below.
  EXPECT_EQ(shown[0], "settings window 3 pane \"General\" title \"General\"");
  EXPECT_TRUE(contains(shown, "row 3 \"Updates & privacy:\" | checkbox \"Automatically check for updates\" on "
                              "id=UpdaterEnableAutomaticChecks action=togglePreference:"));
  // The whole line is compared, so any change to the frame, the flags or the title-bar buttons
  // fails the test.
  EXPECT_EQ(settingsWindowLine(), "window 3 \"General\" kind=window level=0 frame=358.5,222,819,342 alpha=1 visible key "
                                 "collection=0 shadow=yes titlebar=yes buttons=close,minimise");

  // The command accepts the pane's title "Menu", but the answer names the pane "App Menu".
  shown = step("settings Menu");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "settings window 3 pane \"App Menu\" title \"Menu\"");
  // Opens the status menu, counts lines indented exactly four spaces that show the contrast image,
  // then closes the menu so that later steps do not run with it open; deeper rows have more
  // leading spaces and so fail the `starts_with` check.
  auto contrastSliders = [&] {
    std::size_t n = 0;
    // The entries' own sliders: their rows are one level deep, those of submenus deeper.
    for (auto& line : step("menu")) n += line.starts_with("    clickThruImageView") && line.ends_with("image=circle.righthalf.fill");
    step("menu close");
    return n;
  };
  // Before any choice, the level setting hides these sliders, so the count is zero.
  EXPECT_EQ(contrastSliders(), 0u);
  // Choosing "Show" by the setting's identifier stores 1, as the next line reads back.
  EXPECT_TRUE(carriedOut(step("choose menuLevelContrast Show")));
  EXPECT_EQ(step("defaults menuLevelContrast"), std::vector<std::string>{"menuLevelContrast = 1"});
  EXPECT_GT(contrastSliders(), 0u);

  // Command-W prints two lines, one for the key down and one for the key up.
  EXPECT_EQ(step("key w command").size(), 2u);  // down and up, each where it ended
  EXPECT_EQ(settingsWindowLine(), "");
  // An unknown pane gives an error that lists the panes by title, yet the command still leaves the
  // window open, as the check after it shows.
  EXPECT_EQ(firstRecorded(step("settings Nowhere"), "the output"),
            "error: the settings window has no pane \"Nowhere\" (its panes: \"General\", \"Displays\", \"Menu\", "
            "\"Keyboard\", \"Advanced\", \"About\")");
  EXPECT_NE(settingsWindowLine().find("window 3 \"Menu\""), std::string::npos);  // the button opened it again
  step("key w command");
  // A bare `settings` after a close reopens on the last pane shown, not on General.
  shown = step("settings");
  EXPECT_EQ(shown[0], "settings window 3 pane \"App Menu\" title \"Menu\"");
  EXPECT_NE(settingsWindowLine().find("window 3 \"Menu\""), std::string::npos);
  // The window's own close button closes it too.
  EXPECT_EQ(step("press close"), std::vector<std::string>{"pressed the close button of \"Menu\"; window \"Menu\" closed"});
  EXPECT_EQ(settingsWindowLine(), "");
}

TEST_F(SettingsCommands, TheKeyWindowsControlsAreFoundByIdentifierTitleRowLabelOrAction) {
  // A pane name that contains a space is taken from the rest of the line.
  step("settings App Menu");
  EXPECT_TRUE(carriedOut(step("choose Contrast Show when expanded")));  // the row's label
  // "Show when expanded" stores 2, where "Show" stored 1 in the previous test.
  EXPECT_EQ(step("defaults menuLevelContrast"), std::vector<std::string>{"menuLevelContrast = 2"});
  EXPECT_TRUE(carriedOut(step("press Show slider labels")));  // the title
  EXPECT_EQ(step("defaults showSliderLabels"), std::vector<std::string>{"showSliderLabels = 1"});
  EXPECT_TRUE(carriedOut(step("press showAdvancedMenuCustomization")));  // the disclosure and its title act as one
  EXPECT_EQ(step("defaults showAdvancedMenuCustomization"), std::vector<std::string>{"showAdvancedMenuCustomization = 1"});
  // The volume row is hidden first so that the reset's effect can be seen in the value it leaves.
  EXPECT_TRUE(carriedOut(step("choose menuLevelVolume Hide")));
  EXPECT_TRUE(carriedOut(step("press resetLayout:")));  // the action
  EXPECT_EQ(step("defaults menuLevelVolume"), std::vector<std::string>{"menuLevelVolume = 1"});

  // Several controls of the kind asked for: an error that lists them.
  const auto ambiguous = step("press togglePreference:");
  // The ambiguity answer has two lines: the error, then the command's usage.
  ASSERT_EQ(ambiguous.size(), 2u);
  EXPECT_EQ(ambiguous[1], "usage: press [HEADER >] ID | close|minimise|zoom [WINDOW]");
  // `rfind(..., 0) == 0` is a prefix test, so only the count and the first of the five listed
  // controls are checked.
  EXPECT_EQ(ambiguous[0].rfind("error: \"togglePreference:\" names 5 controls of the key window: [button \"Show "
                               "advanced customization options\" id=showAdvancedMenuCustomization action=togglePreference:]",
                               0),
            0u)
      << ambiguous[0];
  EXPECT_TRUE(carriedOut(step("choose Tools: Hide")));  // a category labels its first row only
  // "Hide" stores 3 here, so the 1 read earlier for menuLevelVolume came from the layout reset and
  // not from the Hide choice.
  EXPECT_EQ(step("defaults menuLevelCreateNewDummy"), std::vector<std::string>{"menuLevelCreateNewDummy = 3"});
  // A name that matches nothing is refused, and the message lists the key window's title-bar
  // buttons as further names that could be used.
  EXPECT_EQ(step("press Nothing like it"),
            refusal("press Nothing like it", "no button \"Nothing like it\" in the open menu or the key window (its "
                                             "title bar has close, minimise)"));
}

TEST_F(SettingsCommands, APictureOfTheWindowShowsThePanesWholeDocument) {
  step("settings Menu");
  const std::string path = (home_.path() / "menu.png").string();
  // The last argument is the window's title, "Menu", which selects which window is drawn.
  const auto lines = step("snapshot " + path + " Menu");
  ASSERT_EQ(lines.size(), 1u);
  // The window is 819 x 624; the pane's document is taller than its 540 points on screen.
  ASSERT_EQ(lines[0].rfind("snapshot " + path + " 819x", 0), 0u) << lines[0];
  // Takes the number after the last 'x', which is the height in "819xH", because only digits
  // follow it.
  const int height = std::stoi(lines[0].substr(lines[0].rfind('x') + 1));
  // The height must exceed the 624-point window by more than 200 points, so the picture holds the
  // scrolled document and not only what is on screen.
  EXPECT_GT(height, 624 + 200);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(SettingsCommands, TheDisplaysPaneReadsAndExportsADisplaysEDID) {
  auto shown = step("settings Displays");
  ASSERT_GE(shown.size(), 5u);
  // The strip's content frame, the document width and the scroll offset are all checked exactly.
  EXPECT_EQ(shown[1], "strip content=124,0,580,78 document=828 scrolled=0");
  // The first entry is marked, and its button carries tag 1 and the selectDevice: action; only the
  // start of the line is pinned.
  EXPECT_EQ(shown[2].rfind("entry 0 x=44 marked | button \"\" image=laptopcomputer tag=1 action=selectDevice: ; text", 0),
            0u)
      << shown[2];
  // The strip lists four entries.
  EXPECT_EQ(startingWith(shown, "entry ").size(), 4u);

  EXPECT_TRUE(carriedOut(step("press \"Norvik 27Q\"")));  // the entry's title
  // These presses reveal the EDID controls, fetch the data and switch its view to the hex-editor
  // format; the pane is then listed again to see the updated row.
  EXPECT_TRUE(carriedOut(step("press \"Retrieve display EDID (Extended Display Identification Data)\"")));
  EXPECT_TRUE(carriedOut(step("press \"Retrieve EDID Data\"")));
  EXPECT_TRUE(carriedOut(step("choose displayEDIDFormat \"Show data in HEX editor style\"")));
  shown = step("settings Displays");
  const auto data = startingWith(shown, "row 8 \"EDID data:\" | text ");
  ASSERT_EQ(data.size(), 1u);
  // The console prints the line breaks inside a text as a literal backslash-n, so the search
  // string starts with an escaped "\\n".
  EXPECT_NE(data[0].find("\\n00 | 00 FF FF FF  FF FF FF 00  3A 56 27 41"), std::string::npos) << data[0];

  // The save panel is answered with a path; the file holds the EDID's 128 bytes.
  const std::string path = "/Users/Shared/norvik.bin";
  // The output length is noted first, so that only the lines printed by the script are compared.
  const auto before = output().size();
  // The first answer picks button 1 of the save panel with the path as its field; the second
  // dismisses the success alert, whose only button is OK; stopOnError makes any failing line
  // return nonzero.
  EXPECT_EQ(runScript("press \"Export EDID Binary...\"\nanswer 1 " + path + "\nanswer 1\n", true), 0);
  const auto all = output();
  // The cast to ptrdiff_t is needed for the iterator offset, because `before` is a size_t.
  const std::vector<std::string> printed(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  // Exactly two alerts appear, in this order; the save panel's own quotes are escaped inside the
  // alert's title.
  EXPECT_EQ(startingWith(printed, "alert "), (std::vector<std::string>{
                        "alert \"savePanel \\\"Select export location!\\\" label \\\"EDID file name\\\" name "
                        "\\\"Norvik 27Q_EDID.bin\\\"\" \"\" buttons: \"OK\" \"Cancel\" fields: path=\"\"",
                        "alert \"Export successful\" \"The EDID data file was created in the selected folder.\" "
                        "buttons: \"OK\""}));
  // hostPath maps the simulated machine's path onto the real file in the test's home.
  std::ifstream in(platform::hostPath(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 128u);
  // The expected string is built with an explicit length of 12, because it contains NUL bytes that
  // a plain C-string constructor would stop at.
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00\x3A\x56\x27\x41", 12));
  // The byte is cast to unsigned char first, because char may be signed and then could never equal
  // 0xCA.
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0xCA);
}

// A 40 MB file is no EDID: its upload is refused with the alert, the settings
// file stays small, and the next launch has what was stored before.
TEST_F(SettingsCommands, AHugeEDIDFileIsRefusedAndTheSettingsSurviveTheNextLaunch) {
  const std::string big = "/Users/Shared/big.bin";
  std::filesystem::create_directories(platform::hostPath("/Users/Shared"));
  // Creates an empty file, which is then grown to 40ull << 20 = 41,943,040 bytes without writing
  // any data.
  std::ofstream(platform::hostPath(big)).flush();
  std::filesystem::resize_file(platform::hostPath(big), 40ull << 20);
  // The script ends with quit after a wait, so the run saves its settings before the second boot
  // reads them.
  ASSERT_EQ(runScript("defaults write ddcRestoreMode -int 1\n"
                      "settings Displays\n"
                      "press \"Norvik 27Q\"\n"
                      "press \"Edit the system configuration of this display\"\n"
                      "press \"EDID (Extended Display Identification) override\"\n"
                      "press \"Enable EDID override with custom EDID data\"\n"
                      "press \"Upload EDID Binary...\"\n"
                      "answer 1 " + big + "\n"
                      "answer 1\n"
                      "wait 2\n"
                      "quit\n",
                      /*stopOnError=*/true),
            0);
  EXPECT_TRUE(contains(output(), "alert \"Unable to read the selected file!\" \"\" buttons: \"OK\""));
  // 64u << 10 is 65,536 bytes, far below the 40 MB file, so none of the refused file's contents
  // went into the settings.
  EXPECT_LT(std::filesystem::file_size(home_.path() / "home/Library/Preferences/app.orvane.Orvane.plist"), 64u << 10);
  // A second boot reads the settings file left by the first run.
  boot(defaultMachine(), /*echoLog=*/false);
  EXPECT_EQ(step("defaults ddcRestoreMode"), std::vector<std::string>{"ddcRestoreMode = 1"});
  // "no settings" is the answer when no key matches.
  EXPECT_EQ(step("defaults EDIDOverrideData"), std::vector<std::string>{"no settings"});
}

TEST_F(SettingsCommands, ARecorderTakesTheNextKeyAndTheResetForgetsIt) {
  step("mouse 2000 500");  // on the 27-inch monitor
  step("slide 2 combinedBrightness 0.5");
  step("wait 1");
  step("settings Keyboard");
  // Pressing a recorder by its identifier starts recording, which the next listing shows as
  // "recording".
  EXPECT_TRUE(carriedOut(step("press brightnessUp")));
  // The machine trusts the app: no accessibility rows above the shortcuts.
  EXPECT_TRUE(contains(step("settings Keyboard"), "row 16 \"Custom shortcuts - video:\" | text \"Increase brightness\" ; "
                                                  "recorder \"Type Shortcut\" recording id=brightnessUp"));
  // The slide's DDC writes ran at once, taking their 30 ms on the bus.
  EXPECT_EQ(step("key b control+option"), (std::vector<std::string>{"2.130 key down b control+option: reached the app",
                                                                     "2.130 key up b control+option: reached the app",
                                                                     "recorded \u2303\u2325B for brightnessUp"}));
  // A key prefix lists every setting that starts with it; the recorded shortcut is stored as JSON.
  EXPECT_EQ(step("defaults GlobalShortcut_"),
            std::vector<std::string>{R"(GlobalShortcut_brightnessUp = {"carbonKeyCode":11,"carbonModifiers":6144})"});
  // Once recorded, the recorder shows the shortcut in its symbols instead of "Type Shortcut".
  EXPECT_TRUE(contains(step("settings Keyboard"), "row 16 \"Custom shortcuts - video:\" | text \"Increase brightness\" ; "
                                                  "recorder \"\u2303\u2325B\" id=brightnessUp"));
  const auto pressed = step("key b control+option");
  ASSERT_FALSE(pressed.empty());
  // The same keys now go to the registered hot key instead of reaching the app.
  EXPECT_EQ(pressed[0], "2.130 key down b control+option: hot key (1 handlers)");
  step("wait 1");
  const auto bus = step("bus 2 1");
  ASSERT_EQ(bus.size(), 1u);
  // After the wait, the last entry on the monitor's bus is a Set VCP write, which shows the hot
  // key acted on the display.
  EXPECT_NE(bus[0].find("| set 0x10 = "), std::string::npos) << bus[0];

  // The reset's question is answered from the script, as the person would at the console.
  const auto before = output().size();
  // "answer 2" picks the second button of the reset question; the script then lists the shortcuts
  // and presses the keys again.
  EXPECT_EQ(runScript("settings Advanced\npress \"Reset App Settings\"\nanswer 2\ndefaults GlobalShortcut_\n"
                      "key b control+option\n"),
            0);
  const auto all = output();
  const std::vector<std::string> after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_EQ(startingWith(after, "alert \"Are sure you want to reset app settings?\"").size(), 1u);
  EXPECT_TRUE(startingWith(after, "GlobalShortcut_").empty());
  std::vector<std::string> downs;
  // Keeps each line from its first space onward, dropping the time prefix so that the comparison
  // does not depend on the clock.
  for (auto& line : after)
    if (line.find(" key down b control+option: ") != std::string::npos) downs.push_back(line.substr(line.find(' ')));
  // A single key-down that reaches the app means the hot key is no longer registered after the
  // reset.
  EXPECT_EQ(downs, std::vector<std::string>{" key down b control+option: reached the app"});
}

TEST_F(SettingsCommands, TheKeyboardPanesPopUpsAndRecordersAreFoundAsThePersonNamesThem) {
  step("settings Keyboard");
  // The "2" names a control and the rest is the item to choose: the first choice picks the display
  // and the second its input.
  EXPECT_TRUE(carriedOut(step("choose 2 Norvik 27Q")));
  EXPECT_TRUE(carriedOut(step("choose 2 HDMI 1")));
  // All five ddcInput2 keys are listed, in the order shown, by the prefix query.
  EXPECT_EQ(step("defaults ddcInput2"),
            (std::vector<std::string>{"ddcInput2KeyboardDisplayName = Norvik 27Q",
                                      "ddcInput2KeyboardDisplayPrefsId = @1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-"
                                      "5E7B7C1A2701-",
                                      "ddcInput2KeyboardValue = 17", "ddcInput2KeyboardValueIcon = input_hdmi",
                                      "ddcInput2KeyboardValueText = HDMI 1"}));
  // A recorder by its row's label, and its clear button by its own identifier.
  EXPECT_TRUE(carriedOut(step("press Decrease contrast")));
  // F6 with no modifiers gives three lines: the key down, the key up and the recording.
  const auto recorded = step("key F6");
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[2], "recorded F6 for contrastsDown");
  EXPECT_EQ(step("defaults GlobalShortcut_"),
            std::vector<std::string>{R"(GlobalShortcut_contrastsDown = {"carbonKeyCode":97,"carbonModifiers":0})"});
  // The clear button's identifier is the recorder's plus ".clear"; pressing it removes the only
  // stored shortcut.
  EXPECT_TRUE(carriedOut(step("press contrastsDown.clear")));
  EXPECT_EQ(step("defaults GlobalShortcut_"), std::vector<std::string>{"no settings"});

  // "Nowhere" matches no item, so the answer falls back to the ambiguity of the "2", which names
  // two controls, followed by the usage line.
  const auto neither = step("choose 2 Nowhere");
  ASSERT_EQ(neither.size(), 2u);
  EXPECT_EQ(neither[0].rfind("error: \"2\" names 2 controls of the key window:", 0), 0u) << neither[0];
}

TEST_F(SettingsCommands, ATypedCodeListSendsBrightnessToEveryCodeWithOneValue) {
  step("mouse 2000 500");  // on the 27-inch monitor
  step("slide 2 combinedBrightness 0.5");
  step("wait 1");
  step("settings Displays");
  EXPECT_TRUE(carriedOut(step("press \"Norvik 27Q\"")));
  EXPECT_TRUE(carriedOut(step("press \"Show DDC control settings\"")));
  // The field's identifier joins the control and the display identifiers.
  const std::string field = "ddcControlCodeList@2:hardwareBrightness-Quillet.DDC@1:Quillet.Display:9C2B6A61-0F3C-4E5A-"
                            "8D21-5E7B7C1A2701--";
  // The typed "10, 1A" is stored lowercased, as "10, 1a".
  EXPECT_TRUE(carriedOut(step("type " + field + " 10, 1A")));
  EXPECT_EQ(step("defaults ddcControlCodeList"), std::vector<std::string>{field + " = 10, 1a"});
  const std::string row = "text \"Override control code with\" ; field \"10, 1a\" id=" + field +
                          " tag=2 action=controlSaveCustomDDCCommands: ; text \" (comma delimited hex values)\"";
  const auto shown = step("settings Displays");
  // The row must appear exactly once in the pane's listing.
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](auto& l) { return l.find(row) != std::string::npos; }), 1);
  // What the key sends, after the time it was pressed.
  const auto pressed = step("media brightnessUp");
  ASSERT_FALSE(pressed.empty());
  // stod reads the leading time of the first line and stops at the first character that is not
  // part of a number.
  const double pressedAt = std::stod(pressed[0]);
  step("wait 1");
  // Smoothing steps the brightness up; every value goes to both codes.
  std::map<std::string, std::set<std::string>> codesOfValue;
  for (auto& line : step("bus 2 40")) {
    const auto at = line.find("| set 0x");
    // Skips two leading characters to reach the time; entries written before the key press are
    // ignored.
    if (at == std::string::npos || std::stod(line.substr(2)) < pressedAt) continue;
    // For "| set 0x1A = 55", the text "55" is the map's key and the four characters at at+6,
    // "0x1A", are added to its set of codes.
    codesOfValue[line.substr(line.find(" = ", at) + 3)].insert(line.substr(at + 6, 4));
  }
  ASSERT_FALSE(codesOfValue.empty());
  // Each value must go to exactly the two typed codes and to no other code.
  for (auto& [value, codes] : codesOfValue) EXPECT_EQ(codes, (std::set<std::string>{"0x10", "0x1A"})) << value;
}

TEST_F(SettingsCommands, SlideWithTwoArgumentsDragsTheKeyWindowsSliderOfThatIdentifier) {
  step("settings Displays");
  step("press \"Norvik 27Q\"");
  step("press \"Show DDC control settings\"");
  const std::string skew = "ddcControlSkew@2:volume-Quillet.DDC@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701--";
  EXPECT_EQ(step("slide " + skew + " 3"), std::vector<std::string>{"slider " + skew + " value=3"});
  EXPECT_EQ(step("defaults ddcControlSkew"), std::vector<std::string>{skew + " = 3"});
  // Beyond the slider's range: held at its end, and the answer says so.
  EXPECT_EQ(step("slide " + skew + " -12"),
            (std::vector<std::string>{"slider " + skew + " value=-10",
                                      "-12 is outside the range of " + skew + " (-10 to 10): held at -10"}));
  EXPECT_EQ(step("defaults ddcControlSkew"), std::vector<std::string>{skew + " = -10"});
  // With two arguments the first names a slider of the key window, not a display, so "nowhere" is
  // looked up there.
  EXPECT_EQ(step("slide nowhere 3"), refusal("slide nowhere 3", "no slider \"nowhere\" in the key window"));
  // The calibration slider, then Done: the display's upscale peak override.
  step("press \"Show upscale peak calibration\"");
  // Starting the calibration shows the slider that is dragged next.
  EXPECT_TRUE(carriedOut(step("press \"Start Calibration\"")));
  EXPECT_EQ(step("slide upscalePeakOverride 2.5"), std::vector<std::string>{"slider upscalePeakOverride value=2.5"});
  // Done stores the value under a key tied to the display's identifier.
  EXPECT_TRUE(carriedOut(step("press Done")));
  EXPECT_EQ(step("defaults upscalePeakOverride"),
            std::vector<std::string>{"upscalePeakOverride@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701- = 2.5"});
  // The three-argument form still drags a display's menu slider.
  EXPECT_EQ(firstRecorded(step("slide 2 combinedBrightness 0.5"), "the output").rfind("slider combinedBrightness value=0.5", 0), 0u);
}

// A checkbox bound to no setting rebuilds its pane when pressed, and is found
// again by its identifier: the press answers the state it took, both ways.
TEST_F(SettingsCommands, ACheckboxOfNoSettingAnswersTheStateItTook) {
  step("settings Displays");
  step("press \"Norvik 27Q\"");
  step("press \"Show upscale peak calibration\"");
  // The expected line is this prefix followed by "; " and the state the checkbox took.
  const std::string pressed = "pressed \"Displays\" > checkbox id=calibrationDefaultEnvironment title=\"Calibrate in "
                              "a neutral environment\" action=toggleCalibrationDefaultEnvironment:";
  // The checkbox starts on, so the first press answers "off" and the second answers "on".
  for (const std::string state : {"off", "on"}) {
    const auto lines = step("press calibrationDefaultEnvironment");
    ASSERT_FALSE(lines.empty()) << state;
    EXPECT_EQ(lines[0], pressed + "; " + state);
    // After the pane is rebuilt, the row keeps the same number and shows the new state.
    EXPECT_TRUE(contains(lines, "row changed: row 31 \"\" | checkbox \"Calibrate in a neutral environment\" " + state +
                                    " id=calibrationDefaultEnvironment action=toggleCalibrationDefaultEnvironment:"))
        << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace orvane_test
