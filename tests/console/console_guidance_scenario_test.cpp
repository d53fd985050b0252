// The console as a new user meets it on the default machine: one coordinate
// system for points, the hint before the app's first pass, one line of answer
// for what the person did, keys named, errors that name their way out,
// readable sliders and menu entries, and where panel paths go.
#include <fstream>
#include <regex>

#include "console/command_table.h"
#include "console_fixture.h"
#include "platform/core/paths.h"
#include "platform/input/events.h"
#include "platform/sim/input.h"

namespace orvane_test {
namespace {

using orvane::console::findCommand;

std::string usageOf(const std::string& command) { return findCommand(command)->usageLine(); }

// The bounds `displays` prints, by display ID.
std::map<std::uint32_t, std::array<double, 4>> displayBounds(const std::vector<std::string>& lines) {
  std::map<std::uint32_t, std::array<double, 4>> out;
  const std::regex pattern(R"(^display (\d+) .* bounds=(-?[\d.]+),(-?[\d.]+),([\d.]+),([\d.]+) )");
  for (const auto& line : lines) {
    std::smatch m;
    if (std::regex_search(line, m, pattern))
      out[static_cast<std::uint32_t>(std::stoul(m[1]))] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                                                            std::stod(m[5])};
  }
  return out;
}

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A Mac's pointer is on a screen from the start: the first brightness key acts
// on the display under it and shows its bezel.
TEST_F(ConsoleTest, ThePointerStartsOnTheMainDisplaySoTheFirstBrightnessKeyShowsABezel) {
  boot(defaultMachine(), /*echoLog=*/false);
  EXPECT_TRUE(step("wait 1.1").empty());
  EXPECT_EQ(step("mouse"), std::vector<std::string>{"mouse 768 480 on display 1"});
  const auto pressed = step("media brightnessDown");
  EXPECT_EQ(pressed, (std::vector<std::string>{"1.100 media down brightnessDown: swallowed by tap 1",
                                               "1.100 media up brightnessDown: swallowed by tap 1"}));
  const auto bezels = step("osd 1");
  ASSERT_EQ(bezels.size(), 1u);
  EXPECT_TRUE(bezels[0].starts_with("bezel display 1 brightness ")) << bezels[0];
}

// `mouse` takes and prints the coordinates `displays` prints, and says the
// display the app itself finds under the pointer; windows and OSD windows
// are placed in the same coordinates.
TEST_F(FirstPassConsoleTest, EveryPointIsInTheCoordinatesDisplaysPrints) {
  const auto bounds = displayBounds(step("displays"));
  ASSERT_EQ(bounds.size(), 4u);
  for (const auto& [id, b] : bounds) {
    const std::string centre = number(b[0] + b[2] / 2) + " " + number(b[1] + b[3] / 2);
    EXPECT_EQ(step("mouse " + centre), std::vector<std::string>{"mouse " + centre + " on display " + std::to_string(id)});
    EXPECT_EQ(step("mouse"), std::vector<std::string>{"mouse " + centre + " on display " + std::to_string(id)});
    // The top-left corner is in; the right and bottom edges are the next display's or nobody's.
    const std::string corner = number(b[0]) + " " + number(b[1]);
    EXPECT_EQ(step("mouse " + corner), std::vector<std::string>{"mouse " + corner + " on display " + std::to_string(id)});
  }
  const std::vector<std::pair<std::string, std::string>> edges = {
      {"mouse 100 -500", "mouse 100 -500 on display 4"},   // the TV above the laptop
      {"mouse 1000 1000", "mouse 1000 1000 outside the screens"},
      {"mouse 1535 959", "mouse 1535 959 on display 1"},   // the laptop's last pixel
      {"mouse 1536 959", "mouse 1536 959 on display 2"},   // the monitor to its right
      {"mouse 100 960", "mouse 100 960 outside the screens"},
  };
  for (const auto& [command, answer] : edges) EXPECT_EQ(step(command), std::vector<std::string>{answer}) << command;
  // Where the console says the pointer is, the app steps the brightness: the TV above.
  step("mouse 960 -540");
  step("media brightnessDown");
  EXPECT_EQ(step("osd 1"), std::vector<std::string>{"bezel display 4 brightness 6000/6400"});
  // A window the app made at AppKit's origin (the main screen's bottom-left) is a 1x1 frame at its bottom row.
  const auto windows = step("windows");
  ASSERT_FALSE(windows.empty());
  EXPECT_NE(windows[0].find(" \"Color Enforcer Window\" kind=window level=1000 frame=0,959,1,1 "), std::string::npos)
      << windows[0];
}

TEST_F(ConsoleTest, CommandsBeforeTheFirstPassSayToWait) {
  boot(defaultMachine(), /*echoLog=*/false);
  const std::string hint = "the app configures its displays 1.0 s after launch: `wait 1.1` first";
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"devices", {"no devices", hint}},
      {"sliders 2", {"error: the app has no display 2 yet: " + hint, usageOf("sliders")}},
      {"modes 2", {"error: the app has no display 2 yet: " + hint, usageOf("modes")}},
      {"menu Norvik 27Q", {"error: the menu has no entry \"Norvik 27Q\" yet: " + hint, usageOf("menu")}},
      {"media brightnessUp",
       {"0.000 media down brightnessUp: handled by the system", "0.000 media up brightnessUp: handled by the system",
        "no display takes brightnessUp: the system keeps the key: the app has no media-key tap yet", hint}},
      {"action showDisplayPipWindow: 3", {"error: the app has no device with tag 3 yet: " + hint, usageOf("action")}},
  };
  for (const auto& [command, answer] : cases) EXPECT_EQ(step(command), answer) << command;
  EXPECT_EQ(lastRecorded(step("menu"), "the output"), hint);
  // After the pass the same commands answer without it.
  step("wait 1.1");
  EXPECT_FALSE(contains(step("devices"), hint));
  EXPECT_FALSE(contains(step("menu"), hint));
  EXPECT_FALSE(contains(step("sliders 2"), hint));
  step("action showDisplayPipWindow: 3");
  EXPECT_TRUE(contains(step("streams"), "running on display 3: 1"));
}

// press, click, choose and type each answer in one line: what was done, the
// state a toggle took, and what opened (a window, an alert, a panel). A press
// in a window is followed by the rows it added, removed or changed, and by
// nothing else.
TEST_F(FirstPassConsoleTest, WhatThePersonDidIsAnsweredInOneLine) {
  struct Case {
    std::string command, answer, row;  // row: one of the row lines that must follow
  };
  const std::vector<Case> cases = {
      {"press \"Norvik 27Q\" > moreOptionsClicked:",
       "pressed \"Norvik 27Q\" > button image=chevron.compact.down tag=2 action=moreOptionsClicked:; more options shown",
       ""},
      {"click \"Norvik 27Q\" > DDC Input Source > HDMI 1", "clicked \"Norvik 27Q\" > \"DDC Input Source\" > \"HDMI 1\"", ""},
      {"click System Colors > Enable Dark Mode", "clicked \"Tools\" > \"System Colors\" > \"Enable Dark Mode\"; on", ""},
      {"menu", "", ""},
      {"press prefsClicked:", "pressed button image=gearshape.circle action=prefsClicked:; window \"General\" opened", ""},
      {"settings Displays", "", ""},
      {"press \"Norvik 27Q\"", "pressed \"Displays\" > button image=display tag=2 action=selectDevice:",
       "row added: row 0 \"Name:\" | text \"Norvik 27Q\""},
      {"press \"Retrieve display EDID (Extended Display Identification Data)\"",
       "pressed \"Displays\" > button id=showDisplayEDIDInfo title=\"Retrieve display EDID (Extended Display "
       "Identification Data)\" tag=2 action=toggleDisplayPreference:; open",
       "row added: row 7 \"\" | button \"Retrieve EDID Data\" tag=2 action=retrieveEDID:"},
      {"press \"Retrieve EDID Data\"", "pressed \"Displays\" > button title=\"Retrieve EDID Data\" tag=2 action=retrieveEDID:",
       "row added: row 10 \"Operations:\" | button \"Export EDID Binary...\" tag=2 action=saveEDID:"},
      {"choose displayEDIDFormat \"Show data in HEX editor style\"",
       "chose \"Show data in HEX editor style\" in \"displayEDIDFormat\"", ""},
      {"press \"Retrieve display EDID (Extended Display Identification Data)\"",
       "pressed \"Displays\" > button id=showDisplayEDIDInfo title=\"Retrieve display EDID (Extended Display "
       "Identification Data)\" tag=2 action=toggleDisplayPreference:; closed",
       "row removed: row 7 \"\" | button \"Retrieve EDID Data\" tag=2 action=retrieveEDID:"},
  };
  for (const auto& c : cases) {
    const auto printed = step(c.command);
    if (c.answer.empty()) continue;
    ASSERT_FALSE(printed.empty()) << c.command;
    EXPECT_EQ(printed.front(), c.answer) << c.command;
    const std::vector<std::string> rest(printed.begin() + 1, printed.end());
    EXPECT_EQ(startingWith(rest, "row "), rest) << c.command;
    if (!c.row.empty()) {
      EXPECT_TRUE(contains(rest, c.row)) << c.command << "\n" << ::testing::PrintToString(rest);
    }
  }
}

// Keys by their names, and that no shortcut is recorded for a key nothing
// took; a brightness or volume key no display takes says why.
TEST_F(FirstPassConsoleTest, KeysAreNamedAndAnUntakenBrightnessKeySaysWhy) {
  EXPECT_EQ(step("key b"), (std::vector<std::string>{"1.100 key down b: reached the app",
                                                     "1.100 key up b: reached the app", "no shortcut is recorded for b"}));
  EXPECT_EQ(step("key Return command"), (std::vector<std::string>{"1.100 key down Return command: reached the app",
                                                                  "1.100 key up Return command: reached the app",
                                                                  "no shortcut is recorded for command+Return"}));
  step("mouse 1000 1000");
  EXPECT_EQ(step("media brightnessDown"),
            (std::vector<std::string>{"1.100 media down brightnessDown: swallowed by tap 1",
                                      "1.100 media up brightnessDown: swallowed by tap 1",
                                      "no display takes brightnessDown: no display is under the pointer (mouse 1000 "
                                      "1000 is outside the screens; move it with mouse X Y)"}));
  EXPECT_EQ(lastRecorded(step("hold brightnessUp 0.4"), "the output"),
            "no display takes brightnessUp: no display is under the pointer (mouse 1000 1000 is outside the screens; "
            "move it with mouse X Y)");
  // No display's volume is the system's output, so the app leaves the volume keys to the system.
  EXPECT_EQ(lastRecorded(step("media volumeUp"), "the output"),
            "no display takes volumeUp: the system keeps the key: the app's media-key tap lets it pass (the Keyboard "
            "pane's \"Apple keyboard audio keys:\" choice \"When there is at least one controllable display "
            "connected\" makes the tap take it)");
  // Playback keys are not a display's: nothing to explain.
  EXPECT_EQ(step("media play").size(), 2u);
  // On a display the key shows its bezel and needs no explanation.
  step("mouse 2496 540");
  EXPECT_EQ(step("media brightnessDown").size(), 2u);
  // When the app leaves the brightness keys to the system (its setting), it
  // has no media-key tap: the system keeps them, and the setting that makes
  // one is named.
  step("defaults write videoMediaKeyAssumeControlMode -int 1");
  step("wait 1.1");
  step("unplug 3");
  step("wait 1.1");
  const auto taps = platform::sim::eventTaps();
  EXPECT_TRUE(std::none_of(taps.begin(), taps.end(), [](const auto& tap) { return tap.valid && tap.enabled; }));
  EXPECT_EQ(lastRecorded(step("media brightnessUp"), "the output"),
            "no display takes brightnessUp: the system keeps the key: the app has no media-key tap (the Keyboard "
            "pane's \"Apple keyboard brightness keys:\" choice \"Listen to Apple keyboard brightess keys\" makes one)");
  // The console keeps no events of its own behind a command: a held key's
  // repeats are printed and forgotten.
  step("hold F2 30");
  EXPECT_TRUE(platform::sim::eventDeliveries().empty());
}

// While the displays wait for their next pass the app holds no media-key
// tap: a brightness key says so, and the same key after the pass shows its bezel.
TEST_F(FirstPassConsoleTest, ABrightnessKeyBeforeTheNextPassSaysToWait) {
  step("mouse 2496 540");
  step("unplug 3");
  EXPECT_EQ(step("media brightnessUp").back(),
            "no display takes brightnessUp: the system keeps the key: the app has no media-key tap until its "
            "displays are configured again, 1.0 s after they changed (`wait 1.1` first), so the app does not step "
            "the display under the pointer, display 2 \"Norvik 27Q\"");
  step("wait 1.1");
  EXPECT_EQ(step("media brightnessUp").size(), 2u);
  EXPECT_NE(step("osd 1"), std::vector<std::string>{"no bezels"});
}

// Each refused command prints its error and then its usage line; the errors
// that have a way out name it.
TEST_F(FirstPassConsoleTest, RefusedCommandsNameTheirWayOut) {
  step("menu");
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"click \"Color LCD\" > Set Resolution",
       "cannot click \"Color LCD\" > \"Set Resolution\": the item is hidden (press \"Color LCD\" > "
       "moreOptionsClicked: to show the entry's more options)"},
      {"click \"Norvik 27Q\" > DDC Input Source > HDMI 1",
       "cannot click \"Norvik 27Q\" > \"DDC Input Source\" > \"HDMI 1\": the item is inside the hidden item \"DDC "
       "Input Source\" (press \"Norvik 27Q\" > moreOptionsClicked: to show the entry's more options)"},
      {"snapshot x.png Nowhere Window",
       "no open window \"Nowhere Window\" (see windows; a title is the rest of the line, or in quotes where it has "
       "blanks in a row)"},
      {"menu Nowhere",
       "the menu has no entry \"Nowhere\" (its entries: \"Color LCD\", \"Helmar S24\", \"Norvik 27Q\", \"Tevra TV\", "
       "\"Tools\")"},
      {"sliders 9", noDefaultDisplay("9")},
      {"mouse 1 y", "mouse needs X and Y as numbers"},
      {"screensaver pause", "screensaver needs start or stop"},
      {"key F99", noKeyNamed("F99")},
      {"windows 3", "windows takes no arguments"},
  };
  for (const auto& [command, why] : refused) {
    const std::string name = command.substr(0, command.find(' '));
    EXPECT_EQ(step(command), (std::vector<std::string>{"error: " + why, usageOf(name)})) << command;
  }
  // A word that is no command names the one a slip of a letter or two away
  // (one for every three letters), when there is one.
  const std::vector<std::pair<std::string, std::string>> unknown = {
      {"slid", " (did you mean slide? try help)"},
      {"dispalys 2", " (did you mean displays? try help)"},
      {"mointor 2", " (did you mean monitor? try help)"},
      {"bogus", " (try help)"},
      {"frobnicate", " (try help)"},
  };
  for (const auto& [command, hint] : unknown)
    EXPECT_EQ(step(command), std::vector<std::string>{"error: unknown command \"" +
                                                      command.substr(0, command.find(' ')) + "\"" + hint})
        << command;
  // A command with the wrong number of words prints the usage line as its error.
  EXPECT_EQ(step("sliders"), std::vector<std::string>{"error: " + usageOf("sliders")});
  // An open alert: the way out is the alert's, not the command's usage.
  step("press \"Norvik 27Q\" > moreOptionsClicked:");
  const auto before = output().size();
  ASSERT_EQ(runScript("click \"Norvik 27Q\" > DDC Control > Turn Display Off\nmenu\nalert\nanswer 2\n"), 0);
  const auto all = output();
  const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_TRUE(contains(lines, "error: an alert is open: `alert` shows it, `answer N` presses its button N"));
  EXPECT_FALSE(contains(lines, usageOf("menu")));
  EXPECT_TRUE(contains(lines, "clicked \"Norvik 27Q\" > \"DDC Control\" > \"Turn Display Off\"; alert \"DDC Power "
                              "Off\" opened"));
}

// A window title with blanks is the rest of the snapshot line.
TEST_F(FirstPassConsoleTest, ASnapshotTakesAWindowTitleWithBlanks) {
  step("settings");
  step("press Displays");
  step("press \"Norvik 27Q\"");
  step("press \"Show display information\"");
  const auto path = (home_.path() / "pane.png").string();
  const auto shot = step("snapshot " + path + " Displays");
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_TRUE(shot[0].starts_with("snapshot " + path + " ")) << shot[0];
  step("menu");
  step("press \"Norvik 27Q\" > moreOptionsClicked:");
  step("click \"Norvik 27Q\" > Stream Display > Define Crop Area");
  const auto windows = step("windows");
  std::string title;
  for (const auto& w : windows)
    if (const auto at = w.find(" \""); at != std::string::npos && w.find(' ', at + 2) < w.find('"', at + 2))
      title = w.substr(at + 2, w.find('"', at + 2) - at - 2);
  ASSERT_NE(title.find(' '), std::string::npos) << "a window with blanks in its title is open";
  const auto blank = step("snapshot " + path + " " + title);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_TRUE(blank[0].starts_with("snapshot " + path + " ")) << blank[0];
}

// `sliders` marks the sliders the menu shows and a muted volume; `menu HEADER`
// prints that entry only, its slider rows naming their control.
TEST_F(FirstPassConsoleTest, SlidersAndMenuEntriesSayWhatTheMenuShows) {
  const auto sliders = step("sliders 2");
  EXPECT_TRUE(contains(sliders, "slider combinedBrightness value=1 min=0 max=1 left=\"100%\" right=\"\" enabled menu=yes"));
  EXPECT_TRUE(contains(sliders, "slider hardwareBrightness value=1 min=0 max=1 left=\"100%\" right=\"\" enabled menu=no"));
  EXPECT_TRUE(contains(sliders, "slider hardwareContrast value=0.75 min=0 max=1 left=\"75%\" right=\"\" enabled "
                                "menu=hidden "
                                "submenu=\"DDC Control\""));
  EXPECT_TRUE(contains(sliders, "slider resolution value=2 min=0 max=4 left=\"1920x1080\" right=\"\" enabled menu=yes"));
  // The slide to 0 mutes the 27", which has no mute code.
  EXPECT_EQ(step("slide 2 volume 0"),
            (std::vector<std::string>{"slider volume value=1 left=\"\" right=\"0%\" enabled muted",
                                      "display 2 \"Norvik 27Q\" takes none of the slide's writes: its monitor does "
                                      "not support code 0x8D, so its slider moved while its monitor did not"}));
  EXPECT_TRUE(contains(step("sliders 2"),
                       "slider volume value=1 min=0 max=1 left=\"\" right=\"0%\" enabled muted menu=yes"));
  step("press \"Norvik 27Q\" > moreOptionsClicked:");
  EXPECT_TRUE(contains(step("sliders 2"), "slider hardwareContrast value=0.75 min=0 max=1 left=\"75%\" right=\"\" enabled "
                                          "menu=yes submenu=\"DDC Control\""));

  const auto entry = step("menu \"Norvik 27Q\"");
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(entry[0], "menu entry \"Norvik 27Q\" 20 items");
  EXPECT_EQ(startingWith(entry, "\"\" id=l,2,37.0 view disabled control="),
            (std::vector<std::string>{"\"\" id=l,2,37.0 view disabled control=combinedBrightness",
                                      "\"\" id=l,2,37.0 view disabled control=volume",
                                      "\"\" id=l,2,37.0 view disabled control=resolution"}));
  // Only that entry: no other display's header, and far fewer lines than the whole menu.
  for (const char* other : {"Color LCD", "Helmar S24", "Tevra TV", "Tools"})
    EXPECT_FALSE(contains(entry, std::string("    textField 40,14,177,16 text=\"") + other + "\" alpha=0.8")) << other;
  EXPECT_LT(entry.size() * 3, step("menu").size());
  EXPECT_EQ(step("menu Norvik 27Q"), entry);  // the rest of the line is the header
}

// A path typed into a save panel is the simulated Mac's: answer says where in
// the home it lies, in its one line.
TEST_F(FirstPassConsoleTest, AnswerSaysWhereAPanelsPathLies) {
  step("settings Displays");
  step("press \"Norvik 27Q\"");
  step("press \"Retrieve display EDID (Extended Display Identification Data)\"");
  step("press \"Retrieve EDID Data\"");
  ASSERT_EQ(runScript("press \"Export EDID Binary...\"\nanswer 1 /Users/Shared/norvik.bin\nanswer 1\n", true), 0);
  const auto host = platform::hostPath("/Users/Shared/norvik.bin");
  EXPECT_EQ(host, home_.path() / "home" / "root" / "Users" / "Shared" / "norvik.bin");
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "answered \"OK\": savePanel \"Select export location!\" closed; path "
                              "\"/Users/Shared/norvik.bin\" is " + host.string() +
                                  "; alert \"Export successful\" opened"));
  EXPECT_TRUE(std::filesystem::exists(host));
}

// The lines of the README's example block that follows the line holding
// `marker`, without the block's indent of 4; none when no line holds it.
std::vector<std::string> readmeExample(const std::string& marker) {
  std::ifstream readme(std::string(ORVANE_SOURCE_DIR) + "/README.md");
  std::string line;
  std::vector<std::string> block;
  bool inExample = false;
  while (std::getline(readme, line)) {
    if (!inExample) {
      inExample = line.find(marker) != std::string::npos;
      continue;
    }
    if (line.empty() && !block.empty()) break;
    if (line.starts_with("    ")) block.push_back(line.substr(4));
  }
  return block;
}

// The README's examples run as they are, and start by letting the first pass run.
TEST_F(ConsoleTest, TheReadmeExamplesRunAndStartWithWait) {
  boot(defaultMachine(), /*echoLog=*/false);
  std::string script;
  for (auto& line : readmeExample("So a session starts with `wait 1.1`:")) script += line + "\n";
  EXPECT_TRUE(script.starts_with("wait 1.1\n")) << script;
  EXPECT_EQ(runScript(script, /*stopOnError=*/true), 0) << out_.str();
  EXPECT_TRUE(contains(output(), "clicked \"Norvik 27Q\" > \"DDC Input Source\" > \"HDMI 1\""));
  EXPECT_FALSE(startingWith(output(), "bezel display 2 ").empty());
}

// The README's example of paths `click` prints answers as it shows when
// typed after the first pass on a fresh home: its commands in turn, the
// other lines what they print (a line indented further continues the one
// before, broken there to fit).
TEST_F(ConsoleTest, TheReadmeClickExampleAnswersAsShown) {
  boot(defaultMachine(), /*echoLog=*/false);
  std::vector<std::string> commands, expected;
  for (auto& line : readmeExample("are written this way and can be typed back as they are:")) {
    if (line.starts_with("  ") && !expected.empty())
      expected.back() += " " + line.substr(2);
    else if (findCommand(line.substr(0, line.find(' '))))
      commands.push_back(line);
    else
      expected.push_back(line);
  }
  ASSERT_FALSE(commands.empty()) << "the README's click example";
  ASSERT_TRUE(step("wait 1.1").empty());
  std::vector<std::string> printed;
  for (const auto& command : commands)
    for (auto& said : step(command)) printed.push_back(said);
  EXPECT_EQ(printed, expected);
}

}  // namespace
}  // namespace orvane_test
