// The modes command on the default machine, and a mode switch the app makes
// seen through the displays command.
#include "console_fixture.h"
#include "display/display.h"
#include "display/display_lookup.h"

namespace orvane_test {
namespace {

// Boots the default machine for each test and lets the app's first pass run before any command.
class ModesCommand : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    // The wait is asserted to print nothing, so each test starts from a machine where the first
    // pass named no change.
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

TEST_F(ModesCommand, ListsTheMonitorsModesInSliderOrderWithTheirMarks) {
  // Ten modes are listed. The current default sits at index 3 and the native one at index 8, so
  // reordering the list moves these expectations.
  auto lines = step("modes 2");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "mode 2 1280x720 hidpi \"60Hz\" 8bpc \"1280x720 HiDPI, 60Hz, 8 bpc\"");
  EXPECT_EQ(lines[1], "mode 10 1280x720 lodpi \"60Hz\" 8bpc \"1280x720 LoDPI, 60Hz, 8 bpc\"");
  EXPECT_EQ(lines[3], "mode 1 1920x1080 hidpi \"60Hz\" 8bpc \"1920x1080 HiDPI, 60Hz, 8 bpc, Default\" current default");
  EXPECT_EQ(lines[5], "mode 9 1920x1080 lodpi \"59.94Hz\" 8bpc \"1920x1080 LoDPI, 59.94Hz, 8 bpc\"");
  EXPECT_EQ(lines[8], "mode 5 3840x2160 lodpi \"60Hz\" 8bpc \"3840x2160 LoDPI, 60Hz, 8 bpc, Native\" native");
  // Display 9 does not exist, so the command is refused rather than answered with an empty list.
  EXPECT_EQ(step("modes 9"), refusal("modes 9", noDefaultDisplay("9")));
  EXPECT_EQ(step("modes"), refusal("modes", "usage: modes ID"));
}

TEST_F(ModesCommand, AModeTheAppSwitchesShowsInDisplaysAndSurvivesThePassThatFollows) {
  auto display = orvane::displayWithID(2);
  ASSERT_TRUE(display);
  // Mode 7 is set on the display object directly, not through a console command.
  display->setResolution(7);
  auto norvik = [&] { return firstRecorded(startingWith(step("displays"), "display 2 "), "the lines of display 2"); };
  // Checked before any wait, so the switch shows at once.
  EXPECT_NE(norvik().find(" mode=2560x1440@60 rotation=0 "), std::string::npos) << norvik();
  step("wait 2");  // the window server's callbacks and the pass they request
  // The pass that follows keeps the app's mode instead of restoring the earlier one.
  EXPECT_NE(norvik().find(" mode=2560x1440@60 rotation=0 "), std::string::npos) << norvik();
  auto lines = step("modes 2");
  EXPECT_TRUE(contains(lines, "mode 7 2560x1440 lodpi \"60Hz\" 8bpc \"2560x1440 LoDPI, 60Hz, 8 bpc\" current"));
}

}  // namespace
}  // namespace orvane_test
