// The app's accessibility trust is the system's: taken back at run time, the
// app's next pass makes no media-key tap, the Keyboard pane and the menu offer
// to set it up and a media key goes to the system; granted again, the next
// pass brings all of it back. A key the system keeps says why.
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
  // No display's volume is the system's output: the volume keys are left to
  // the system by the Keyboard pane's choice, whatever the trust.
  EXPECT_TRUE(contains(output(), "no display takes volumeUp: the system keeps the key: the app has no media-key tap "
                                 "(the Keyboard pane's \"Apple keyboard audio keys:\" choice \"When there is at least "
                                 "one controllable display connected\" makes one, once the app is trusted for "
                                 "accessibility)"));
}

// A brightness key the system keeps names the true reason in every state of
// the trust, the Keyboard pane's choice and the tap the app made last: the
// choice when it leaves the key to the system (trusted or not), the trust when
// the choice takes the key, and the next pass when the trust or the choice came
// after the tap was made. The pointer is on the built-in display, which takes
// the key whenever the app's tap does.
TEST_F(ConsoleTest, AKeptBrightnessKeyNamesTheTrueReasonInEveryStateOfTrustChoiceAndTap) {
  const std::string choice =
      "the Keyboard pane's \"Apple keyboard brightness keys:\" choice \"Listen to Apple keyboard brightess keys\"";
  const std::string noTap = "no display takes brightnessUp: the system keeps the key: the app has no media-key tap";
  const std::string passes =
      "no display takes brightnessUp: the system keeps the key: the app's media-key tap lets it pass";
  // Brightness keys left to the system, the volume keys taken: the tap watches those alone.
  const std::string audioOnly =
      "@launch defaults write videoMediaKeyAssumeControlMode -int 1\n"
      "@launch defaults write audioMediaKeyAssumeControlMode -int 2\n";
  const std::string bothLeft =
      "@launch defaults write videoMediaKeyAssumeControlMode -int 1\n"
      "@launch defaults write audioMediaKeyAssumeControlMode -int 1\n";
  struct Case {
    const char* name;
    std::string script;
    std::string reason;  // empty: the tap takes the key
  };
  const Case cases[] = {
      {"trusted, taken, tap made", "wait 1.1\n", ""},
      {"trusted, taken, no tap: trusted since it was made", "@launch trust off\nwait 1.1\ntrust on\n",
       noTap + " yet: it was not trusted for accessibility when it last made one, and its next pass makes one"},
      // The pass after both were left stopped the tap it had and made none.
      {"trusted, taken, no tap: chosen since",
       "wait 1.1\ndefaults write videoMediaKeyAssumeControlMode -int 1\n"
       "defaults write audioMediaKeyAssumeControlMode -int 1\nunplug 3\nwait 1.1\n"
       "defaults write videoMediaKeyAssumeControlMode -int 0\n",
       noTap + " yet: it made none since " + choice + " was chosen, and its next pass makes one that takes the key"},
      {"trusted, taken, a tap made before the choice",
       audioOnly + "wait 1.1\ndefaults write videoMediaKeyAssumeControlMode -int 0\n",
       passes + ": it was made before " + choice + " was chosen, and its next pass makes one that takes the key"},
      {"trusted, left, tap made", audioOnly + "wait 1.1\n", passes + " (" + choice + " makes the tap take it)"},
      {"trusted, left, no tap", bothLeft + "wait 1.1\n", noTap + " (" + choice + " makes one)"},
      {"untrusted, taken, tap made", "wait 1.1\ntrust off\n", ""},
      {"untrusted, taken, no tap", "@launch trust off\nwait 1.1\n",
       noTap + ", since it is not trusted for accessibility (`trust on`, then its next pass makes one)"},
      {"untrusted, taken, a tap made before the choice",
       audioOnly + "wait 1.1\ndefaults write videoMediaKeyAssumeControlMode -int 0\ntrust off\n",
       passes + ", since it is not trusted for accessibility (`trust on`, then its next pass makes one that takes it)"},
      {"untrusted, left, tap made", audioOnly + "wait 1.1\ntrust off\n",
       passes + " (" + choice + " makes the tap take it, once the app is trusted for accessibility)"},
      // Both left by the accessibility alert's "Disable These Features!".
      {"untrusted, left, no tap",
       "@launch trust off\nwait 1.1\nsettings Keyboard\npress \"Set up Accessibility Permissions\"\nanswer 3\n",
       noTap + " (" + choice + " makes one, once the app is trusted for accessibility)"},
      {"asleep", "wait 1.1\nsleep\n",
       noTap + " while the Mac sleeps (its pass after waking makes one), so the app does not step the display under "
               "the pointer, display 1 \"Color LCD\""},
  };
  int home = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boot(defaultMachine(), /*echoLog=*/false, "home" + std::to_string(++home));
    ASSERT_EQ(runScript(c.script, /*stopOnError=*/true), 0) << ::testing::PrintToString(output());
    const auto answer = step("media brightnessUp");
    if (c.reason.empty()) {
      EXPECT_TRUE(swallowedByATap(answer)) << ::testing::PrintToString(answer);
    } else {
      EXPECT_EQ(lastRecorded(answer, "the answer"), c.reason);
    }
  }
}

}  // namespace
}  // namespace orvane_test
