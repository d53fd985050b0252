// A person edits the override configuration of the two identical 27-inch
// monitors of the default machine in the settings window, applies it at the
// administrator prompt and finds the installed file; and copies text to the
// pasteboard.
#include "console_fixture.h"
#include "platform/widgets/pasteboard.h"

namespace orvane_test {
namespace {

class OverrideCommands : public ConsoleTest {
 protected:
  void SetUp() override { boot(defaultMachine(), /*echoLog=*/false); }
  static std::vector<std::string> banners(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (auto& line : lines)
      if (line.starts_with("banner ")) out.push_back(line.substr(line.find(" | ") + 3));
    return out;
  }
};

TEST_F(OverrideCommands, AnAddedScaledResolutionIsAppliedAtThePromptAndInstalled) {
  ASSERT_EQ(runScript("plug norvik27b\n"
                      "wait 2\n"
                      "settings Displays\n"
                      "press \"Norvik 27Q (1)\"\n"
                      "press \"Edit the system configuration of this display\"\n"
                      "press \"Add custom scaled resolutions\"\n"
                      "type addManualResolutionWidth 2560\n"
                      "type addManualResolutionHeight 1440\n"
                      "press overrideAddResolution:\n"
                      "settings\n"
                      "press \"Norvik 27Q (2)\"\n"
                      "settings\n"
                      "press \"Apply Changes\"\n"
                      "answer 1\n"
                      "settings\n"
                      "overrides\n",
                      /*stopOnError=*/true),
            0);
  const auto lines = output();
  const std::string red =
      "text \"⚠️ When done configuring, apply changes (the system will ask for your credentials)!\" ; button \"Apply "
      "Changes\" action=applyOverrides: ; button \"Undo\" action=cancelOverrides:";
  const std::string blue =
      "text \"✅ Configuration applied. Changes will become active after a reboot!\" ; button \"Activate Without "
      "Reboot\" action=activateOverride: ; button \"Dismiss\" action=dismissBanner:";
  EXPECT_EQ(banners(lines), (std::vector<std::string>{red, red, blue}));
  EXPECT_EQ(startingWith(lines, "alert \"Administrator credentials requested\"").size(), 1u);
  EXPECT_TRUE(contains(lines,
                       "file /Library/Displays/Contents/Resources/Overrides/DisplayVendorID-3a56/DisplayProductID-4127 "
                       "owner=root:wheel mode=644"));
  EXPECT_TRUE(contains(lines, "  scale-resolutions array 3 entries: 5120x2880 1 0x200000, 5120x2880, 2560x1440"));
}

TEST_F(OverrideCommands, PasteboardHoldsTheTextOrNothing) {
  EXPECT_EQ(step("pasteboard AP// ////"), std::vector<std::string>{"pasteboard holds 9 characters"});
  EXPECT_EQ(platform::Pasteboard::general().stringForType(), "AP// ////");
  EXPECT_EQ(step("pasteboard none"), std::vector<std::string>{"pasteboard empty"});
  EXPECT_EQ(platform::Pasteboard::general().stringForType(), std::nullopt);
}

}  // namespace
}  // namespace orvane_test
