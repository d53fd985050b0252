// The app's accessibility trust is the system's: taken back at run time, the
// app's next pass makes no media-key tap, the Keyboard pane and the menu offer
// to set it up and a media key goes to the system; granted again, the next
// pass brings all of it back.
#include "console_fixture.h"

namespace orvane_test {
namespace {

using TrustCommands = FirstPassConsoleTest;

// The displays change (the Mac sleeps and wakes) and the app's pass runs.
constexpr const char* kNextPass = "sleep\nwake\nwait 1.1\n";

bool swallowedByATap(const std::vector<std::string>& lines) {
  return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(": swallowed by tap ") != std::string::npos;
  });
}

TEST_F(TrustCommands, TakenBackTheNextPassMakesNoTapAndGrantedAgainItDoes) {
  const std::string notSetUp =
      "row 0 \"\" | text \"⚠️ Accessibility Permissions are not set up - native Apple keyboard control is disabled!\"";
  EXPECT_EQ(step("trust"), std::vector<std::string>{"trust on"});
  EXPECT_TRUE(swallowedByATap(step("media brightnessUp")));

  EXPECT_EQ(step("trust off"), std::vector<std::string>{"trust off"});
  // The tap made before stays until the app makes its next one.
  EXPECT_TRUE(swallowedByATap(step("media brightnessUp")));
  ASSERT_EQ(runScript(kNextPass), 0);
  EXPECT_EQ(step("media brightnessUp"),
            (std::vector<std::string>{"2.200 media down brightnessUp: handled by the system",
                                      "2.200 media up brightnessUp: handled by the system",
                                      "no display takes brightnessUp: the system keeps the key: the app has no "
                                      "media-key tap, since it is not trusted for accessibility (`trust on`, then its "
                                      "next pass makes one)"}));
  EXPECT_TRUE(contains(step("settings Keyboard"), notSetUp));
  EXPECT_FALSE(startingWith(step("menu"), "\"Set Up Accessibility\" action=checkAccessibilityPrivileges:").empty());
  // The pane's button shows the app's alert; fixing it now asks the system, which shows its prompt.
  const auto before = output().size();
  ASSERT_EQ(runScript("menu close\npress \"Set up Accessibility Permissions\"\nanswer 1\ntrust\n"), 0);
  const auto all = output();
  const std::vector<std::string> asked(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_FALSE(startingWith(asked, "alert \"Fix Accessibility Permissions\"").empty());
  EXPECT_EQ(asked.back(), "trust off, system prompts shown: 1");

  EXPECT_EQ(step("trust on"), std::vector<std::string>{"trust on, system prompts shown: 1"});
  ASSERT_EQ(runScript(kNextPass), 0);
  EXPECT_TRUE(swallowedByATap(step("media brightnessUp")));
  EXPECT_FALSE(contains(step("settings Keyboard"), notSetUp));
  EXPECT_TRUE(startingWith(step("menu"), "\"Set Up Accessibility\"").empty());
}

TEST_F(TrustCommands, TrustTakesOnOrOffAndMayBeSetBeforeTheAppStarts) {
  EXPECT_EQ(step("trust maybe"), refusal("trust maybe", "trust needs on or off"));
  boot(defaultMachine(), /*echoLog=*/false);
  ASSERT_EQ(runScript("@launch trust off\nwait 1.1\nmedia volumeUp\n"), 0);
  EXPECT_TRUE(contains(output(), "no display takes volumeUp: the system keeps the key: the app has no media-key tap, "
                                 "since it is not trusted for accessibility (`trust on`, then its next pass makes one)"));
}

}  // namespace
}  // namespace orvane_test
