// The console's small answers on the default machine: one command's help
// line, what plug takes and what plug and unplug did, a picture for a folder
// that is not there, a window title two windows share, the status menu the
// app opens after an alert, and a home on a way the run may not pass.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "console/console_fixture.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/window.h"
#include "support/as_ordinary_user.h"

namespace orvane_test {
namespace {

using SmallAnswers = FirstPassConsoleTest;

TEST_F(SmallAnswers, HelpWithACommandGivesItsLine) {
  for (const auto& command : orvane::console::commandTable())
    EXPECT_EQ(step("help " + std::string(command.name)), std::vector<std::string>{command.usage()}) << command.name;
  EXPECT_EQ(step("help nothing"), refusal("help nothing", "no command \"nothing\" (help lists them)"));
  // In a script it is no error: the script goes on.
  EXPECT_EQ(runScript("help plug\nhelp unplug\n", /*stopOnError=*/true), 0);
}

TEST_F(SmallAnswers, PlugAndUnplugAnswerTheDisplayAndPlugNamesWhatItTakes) {
  EXPECT_EQ(step("unplug 3"), std::vector<std::string>{"unplugged display 3 \"helmar24\""});
  EXPECT_EQ(step("plug nothing"),
            refusal("plug nothing", "the machine has no display named \"nothing\" (plug takes helmar24, norvik27b, "
                                    "appledisplay)"));
  for (const auto& [name, id] : std::vector<std::pair<std::string, int>>{{"helmar24", 3}, {"norvik27b", 5}, {"appledisplay", 6}})
    EXPECT_EQ(step("plug " + name),
              std::vector<std::string>{"plugged in display " + std::to_string(id) + " \"" + name + "\""});
  EXPECT_EQ(step("plug nothing"),
            refusal("plug nothing", "the machine has no display named \"nothing\" (every display it has is plugged in)"));
  EXPECT_EQ(startingWith(step("displays"), "display ").size(), 6u);
}

TEST_F(SmallAnswers, APictureForAFolderThatIsNotThereSaysSo) {
  const auto missing = (home_.path() / "missing").string();
  const auto file = (home_.path() / "file").string();
  std::ofstream(file) << "not a folder";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"snapshot " + missing + "/desk.png", "the folder \"" + missing + "\" does not exist"},
      {"snapshot " + missing + "/rows.png sliders 2", "the folder \"" + missing + "\" does not exist"},
      {"snapshot " + file + "/desk.png", "\"" + file + "\" is not a folder"},
  };
  for (const auto& [command, why] : cases) EXPECT_EQ(step(command), refusal(command, why)) << command;
  const auto written = step("snapshot " + (home_.path() / "desk.png").string());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written[0].starts_with("snapshot ")) << written[0];
}

// Two windows of one title: a command that takes a window by its title
// refuses it and lists both by number; a number names one.
TEST_F(SmallAnswers, ATitleTwoWindowsShareIsRefusedWithBothNumbers) {
  const auto titled = platform::WindowStyle::titled | platform::WindowStyle::closable;
  std::vector<std::shared_ptr<platform::Window>> twins;
  for (int i = 0; i < 2; ++i) {
    twins.push_back(platform::Window::create(platform::Rect::make(100 + 50 * i, 100, 300, 200), titled));
    twins.back()->title = "Twin";
    twins.back()->orderFrontRegardless();
  }
  const auto first = std::to_string(twins[0]->windowNumber()), second = std::to_string(twins[1]->windowNumber());
  const std::string why =
      "the title \"Twin\" names 2 windows: " + first + " and " + second + " (name one by its number, as windows lists it)";
  const auto picture = (home_.path() / "twin.png").string();
  for (const std::string& command : std::vector<std::string>{"press close Twin", "snapshot " + picture + " Twin"})
    EXPECT_EQ(step(command), refusal(command, why)) << command;
  EXPECT_FALSE(twins[0]->isClosed());
  EXPECT_FALSE(twins[1]->isClosed());
  EXPECT_EQ(step("press close " + second),
            std::vector<std::string>{"pressed the close button of \"Twin\"; window \"Twin\" closed"});
  EXPECT_FALSE(twins[0]->isClosed());
  EXPECT_TRUE(twins[1]->isClosed());
  // One left of that title: the title names it.
  EXPECT_EQ(step("press close Twin"),
            std::vector<std::string>{"pressed the close button of \"Twin\"; window \"Twin\" closed"});
  EXPECT_TRUE(twins[0]->isClosed());
}

// The app opens its status menu once the person has answered the alert of
// a reopened app: the answer says so.
TEST_F(SmallAnswers, TheAnswerToTheReopenAlertSaysTheStatusMenuOpened) {
  const auto before = output().size();
  EXPECT_EQ(runScript("reopen\nanswer 1\n"), 0);
  const auto lines = output();
  ASSERT_EQ(lines.size(), before + 2) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[before].starts_with("alert \"The app is already running")) << lines[before];
  EXPECT_EQ(lines[before + 1], "answered \"OK\": alert \"The app is already running\u2026\" closed; the status menu opened");
  EXPECT_TRUE(firstRecorded(platform::sim::statusItems(), "the status item")->menu->isOpen());
}

// A home whose folder on the way the run may not pass through (search) is
// refused naming that folder, though the home itself is there.
// The app's own Quit (the status menu's button, or its quit shortcut) ends
// the run as quit does, and the console says so: no line after it runs.
TEST_F(SmallAnswers, TheAppsOwnQuitSaysTheConsoleEnds) {
  const std::string ended = "the app quit: the console ends here and carries out no further line";
  for (const std::string quitting : {"menu\npress terminate:\n", "shortcut quitApp control+q\nkey q control\n"}) {
    boot(defaultMachine(), /*echoLog=*/false, "quit" + std::to_string(quitting.size()));
    out_.str({});
    EXPECT_EQ(runScript("wait 1.1\n" + quitting + "displays\n"), 0);
    const auto lines = output();
    ASSERT_FALSE(lines.empty()) << quitting;
    EXPECT_EQ(lines.back(), ended) << quitting;
    EXPECT_TRUE(startingWith(lines, "display ").empty()) << quitting;
    EXPECT_TRUE(console().quitRequested());
  }
}

// A menu entry the app adds at its displays' next pass (a dummy just made
// and connected) is not there before the pass, and the answer says when it
// comes; after the wait it is.
TEST_F(SmallAnswers, AnEntryTheNextPassAddsSaysToWait) {
  const std::string yet =
      " yet: the app builds its menu anew once its displays are configured again, 1.0 s after they changed (`wait "
      "1.1` first)";
  ASSERT_EQ(runScript("action createDummy: 30\nanswer 1\npress \"Dummy 16:12\" > moreOptionsClicked:\n"
                      "menu Dummy 16:12\nclick Dummy 16:12 > Disconnect\nwait 1.1\n"
                      "press \"Dummy 16:12\" > moreOptionsClicked:\n"),
            0);
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "error: the menu has no entry \"Dummy 16:12\"" + yet)) << ::testing::PrintToString(lines);
  EXPECT_FALSE(startingWith(lines, "error: the menu has no entry \"Dummy 16:12\"" + yet + " (its entries: ").empty());
  EXPECT_FALSE(startingWith(lines, "error: the menu has no item \"Dummy 16:12\" > \"Disconnect\"" + yet + " (").empty());
  EXPECT_FALSE(startingWith(lines, "pressed \"Dummy 16:12\" > ").empty()) << ::testing::PrintToString(lines);
}

// A resolution shortcut pressed while an earlier resolution step's switch is
// still to come says so, and when; the step's switch then says what it did.
TEST_F(SmallAnswers, AResolutionKeyBeforeAStepsSwitchSaysTheSwitchIsToCome) {
  step("shortcut resolutionUp control+F1");
  step("shortcut resolutionNative control+F2");
  step("mouse 2496 540");
  step("key F1 control");
  step("wait 0.5");
  EXPECT_EQ(step("key F2 control").back(),
            "the switch of an earlier resolution step is still to come, 0.5 s from now: it then steps the display "
            "under the pointer from the mode it has at that moment (`wait 0.6` to see it)");
  EXPECT_TRUE(contains(step("wait 0.6"),
                       "the shortcut resolutionUp changed nothing for the display under the pointer, display 2 "
                       "\"Norvik 27Q\": its mode and the arrangement are as they were"));
}

TEST_F(SmallAnswers, AHomeBehindAFolderTheRunMayNotPassThroughNamesThatFolder) {
  console_.reset();
  const auto blocked = home_.path() / "blocked";
  std::filesystem::create_directories(blocked / "home");
  ASSERT_EQ(::chmod(blocked.c_str(), 0600), 0);
  std::ostringstream out;
  orvane::console::Console console(out);
  orvane::console::ConsoleOptions options;
  options.machine = defaultMachine();
  options.home = blocked / "home";
  options.virtualClock = true;
  platform::Result<void> refused;
  {
    AsOrdinaryUser user;
    refused = console.boot(options);
  }
  ASSERT_EQ(::chmod(blocked.c_str(), 0700), 0);
  ASSERT_FALSE(refused);
  EXPECT_NE(reasonOf(refused).find("cannot open the folder " + options.home.string() + ": the folder " +
                                   blocked.string() + " on its way may not be passed through (Permission denied)"),
            std::string::npos)
      << reasonOf(refused);
}

}  // namespace
}  // namespace orvane_test
