// Whole scenarios on the default machine, run as scripts on the virtual clock.
#include <map>
#include <regex>

#include "console_fixture.h"

namespace orvane_test {
namespace {

using Script = ConsoleTest;

// The `devices` lines of a script's output between two marks, by tag.
std::map<int, std::string> devicesBetween(const std::vector<std::string>& lines, const std::string& from,
                                          const std::string& to) {
  std::map<int, std::string> byTag;
  auto it = std::find(lines.begin(), lines.end(), from);
  auto end = std::find(it, lines.end(), to);
  // `static` makes the pattern compile once, on the first call.
  static const std::regex device(R"(device (\d+) .*)");
  // Lines between `from` and the first `to` after it.
  for (; it != end; ++it) {
    std::smatch m;
    // `regex_match` needs the whole line to match; group 1 is the tag's digits.
    if (std::regex_match(*it, m, device)) byTag[std::stoi(m[1])] = *it;
  }
  return byTag;
}

TEST_F(Script, DisplaysKeepTheirTagWhenUnpluggedAndPluggedBack) {
  // `alert` prints "no alert" here: a mark between the steps of the script.
  EXPECT_EQ(runScript("wait 1.1\n"
                      "devices\n"
                      "alert # after start\n"
                      "unplug 3\n"
                      "wait 1.1\n"
                      "devices\n"
                      "alert # after unplug\n"
                      "plug helmar24\n"
                      "wait 1.1\n"
                      "devices\n"
                      "alert # after plug\n"),
            0);
  // All output lines of the script.
  const auto lines = output();
  // One "no alert" mark after each `devices`.
  ASSERT_EQ(startingWith(lines, "no alert").size(), 3u);
  // Device lines printed after the first configuration finished.
  auto atStart = devicesBetween(lines, "log: Configure with token 1 finished ", "no alert");
  ASSERT_EQ(atStart.size(), 4u);
  const std::map<int, std::string> idOf = {{1, "id=1 "}, {2, "id=2 "}, {3, "id=3 "}, {4, "id=4 "}};
  // At start each device's id equals its tag, and none is a memento.
  for (auto& [tag, id] : idOf) {
    EXPECT_NE(atStart[tag].find(" Display "), std::string::npos) << atStart[tag];
    EXPECT_NE(atStart[tag].find(id), std::string::npos) << atStart[tag];
    EXPECT_EQ(atStart[tag].find("memento"), std::string::npos) << atStart[tag];
  }

  auto firstMark = std::find(lines.begin(), lines.end(), "no alert");
  // Cutting off the first mark lets the next search find the second one.
  std::vector<std::string> rest(firstMark + 1, lines.end());
  ASSERT_FALSE(startingWith(rest, "log: Configure request received").empty())
      << "unplugging a display requests a reconfiguration";
  // `rest.front()` is the line right after the first mark.
  auto afterUnplug = devicesBetween(rest, rest.front(), "no alert");
  ASSERT_EQ(afterUnplug.size(), 4u);
  // Unplugged, tag 3 stays listed as an offline memento, while tag 2 is unchanged.
  EXPECT_NE(afterUnplug[3].find(" memento"), std::string::npos) << afterUnplug[3];
  EXPECT_NE(afterUnplug[3].find(" offline"), std::string::npos) << afterUnplug[3];
  EXPECT_EQ(afterUnplug[2].find("memento"), std::string::npos) << afterUnplug[2];

  auto secondMark = std::find(rest.begin(), rest.end(), "no alert");
  std::vector<std::string> last(secondMark + 1, rest.end());
  // The section between the second and third marks.
  auto afterPlug = devicesBetween(last, last.front(), "no alert");
  ASSERT_EQ(afterPlug.size(), 4u) << "the monitor came back as itself, not as a new device";
  // The plugged monitor takes tag 3 and id 3 again and is online.
  EXPECT_NE(afterPlug[3].find("id=3 "), std::string::npos) << afterPlug[3];
  EXPECT_EQ(afterPlug[3].find("memento"), std::string::npos) << afterPlug[3];
  EXPECT_EQ(afterPlug[3].find("offline"), std::string::npos) << afterPlug[3];
}

TEST_F(Script, SafeModeLaunchShowsTheAlertAndEndsEightSecondsAfterTheAnswer) {
  // The `alert` at 7.9 s prints "no alert" before the 8-second timer ends during `wait 0.2`.
  EXPECT_EQ(runScript("# hold Shift while the app starts\n"
                      "@launch shift on\n"
                      "alert\n"
                      "answer 1\n"
                      "wait 7.9\n"
                      "alert\n"
                      "wait 0.2\n"
                      "quit\n"),
            0);
  const auto lines = output();
  const std::string alertLine =
      "alert \"Safe Mode Activated\" \"The SHIFT key was pressed during launch. The app started in safe mode. "
      "\\n\\nDummies are not connected automatically, brightness and other adjustments are not restored and "
      "reverted to defaults, custom EDIDs are not automatically applied.\" buttons: \"OK\"";
  // Index of the first equal line, or `lines.size()` when there is none.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  // The alert pops up during launching (printed once as it opens, once for `alert`).
  EXPECT_EQ(std::count(lines.begin(), lines.end(), alertLine), 2);
  EXPECT_LT(at("log: Initializing "), at(alertLine));
  EXPECT_LT(at(alertLine), at("log: Done initializing "));
  // 7.9 s after the answer safe mode still runs; at 8.0 s it ends.
  EXPECT_LT(at("log: Configure with token 1 finished "), at("no alert"));
  // The timer's line comes only after the 7.9 s mark.
  EXPECT_LT(at("no alert"), at("log: Safe mode timer is now ticking (8 seconds) "));
  EXPECT_LT(at("log: Safe mode timer is now ticking (8 seconds) "), at("log: Terminating "));
  EXPECT_LT(at("log: Terminating "), at("log: Done terminating "));
  // The termination pass's last line ends the output.
  EXPECT_EQ(at("log: Done terminating "), static_cast<long>(lines.size()) - 1);
}

TEST_F(Script, WhileAnAlertIsOpenOnlyLookingWaitingAndAnsweringWork) {
  // The launch opens the safe-mode alert, and the commands after it are tried while it is open.
  EXPECT_EQ(runScript("@launch shift on\n"
                      "displays\n"
                      "wait 5\n"
                      "sleep\n"
                      "help\n"
                      "monitor 2\n"
                      "defaults hideMenu\n"
                      "answer 2\n"
                      "answer 1\n"
                      "alert\n"),
            0);
  const auto lines = output();
  EXPECT_EQ(startingWith(lines, "display ").size(), 4u) << "the line that launched the app went to the alert";
  // Here the refusal text is just "error: an alert is open", without a hint.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: an alert is open"), 3);
  EXPECT_TRUE(contains(lines, "hideMenuIcon = 0"));
  // The alert has only button 1.
  EXPECT_TRUE(contains(lines, "error: \"2\" is not a button of the alert (1 to 1)"));
  EXPECT_TRUE(contains(lines, "no alert"));
}

TEST_F(Script, APassThatFallsDueWhileAnAlertIsOpenRunsBeforeTheAnswer) {
  // `reopen` opens an alert before the pass that the unplug asked for falls due.
  EXPECT_EQ(runScript("wait 1.1\n"
                      "unplug 4\n"
                      "wait 0.5 # the window server's change is requested; its pass is due in 1 s\n"
                      "reopen\n"
                      "wait 2\n"
                      "alert\n"
                      "answer 1\n"
                      "alert\n"),
            0);
  const auto lines = output();
  const auto opened = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.starts_with("alert \"The app is already running"); });
  ASSERT_NE(opened, lines.end());
  // The second copy comes from `alert` after `wait 2`, while the alert is still open.
  const auto stillOpen = std::find(opened + 1, lines.end(), *opened);
  const auto pass = std::find(lines.begin(), lines.end(), "log: Configure with token 2 finished ");
  const auto closed = std::find(lines.begin(), lines.end(), "no alert");
  EXPECT_LT(opened, pass);
  // The second pass was logged while the alert was still open.
  EXPECT_LT(pass, stillOpen) << "the pass ran inside the alert's modal loop";
  EXPECT_LT(stillOpen, closed);
}

TEST_F(Script, EndOfInputWithAnAlertOpenAnswersItAndStillTerminates) {
  // An exit of 0 means the open alert at the end of input was answered.
  EXPECT_EQ(runScript("@launch shift on\nalert\n"), 0);
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "log: Done initializing "));
  EXPECT_EQ(lines.back(), "log: Done terminating ");
}

TEST_F(Script, AFailingCommandEndsAScriptThroughTheTerminationPass) {
  // With `stopOnError`, the failing `unplug 9` gives exit code 1.
  EXPECT_EQ(runScript("displays\nunplug 9\ndevices\n", /*stopOnError=*/true), 1);
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "error: no display 9"));
  // `lastError()` holds the message without the "error: " prefix.
  EXPECT_EQ(console().lastError(), "no display 9");
  EXPECT_EQ(lines.back(), "log: Done terminating ");
  // Nothing after the failing line ran: the devices line would come after it.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "error: no display 9") + 1,
            std::find(lines.begin(), lines.end(), "log: Terminating "));
}

}  // namespace
}  // namespace orvane_test
