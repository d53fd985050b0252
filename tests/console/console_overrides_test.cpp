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
  // What the banner shows in each `settings` dump (`prefix` "banner fill="),
  // or what the presses said of it ("banner shown: ", "banner changed: ", ...).
  static std::vector<std::string> banners(const std::vector<std::string>& lines,
                                          const std::string& prefix = "banner fill=") {
    std::vector<std::string> out;
    for (auto& line : lines)
      if (line.starts_with(prefix)) out.push_back(line.substr(line.find(" | ") + 3));
    return out;
  }
  static constexpr const char* kRed =
      "text \"⚠️ When done configuring, apply changes (the system will ask for your credentials)!\" ; button \"Apply "
      "Changes\" action=applyOverrides: ; button \"Undo\" action=cancelOverrides:";
  static constexpr const char* kBlue =
      "text \"✅ Configuration applied. Changes will become active after a reboot!\" ; button \"Activate Without "
      "Reboot\" action=activateOverride: ; button \"Dismiss\" action=dismissBanner:";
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
  EXPECT_EQ(banners(lines), (std::vector<std::string>{kRed, kRed, kBlue}));
  // The press that made the first change said the red banner appeared; the
  // apply, once answered, that it turned blue.
  EXPECT_EQ(banners(lines, "banner shown: "), std::vector<std::string>{kRed});
  EXPECT_EQ(banners(lines, "banner changed: "), std::vector<std::string>{kBlue});
  EXPECT_EQ(startingWith(lines, "alert \"Administrator credentials requested\"").size(), 1u);
  EXPECT_TRUE(contains(lines,
                       "file /Library/Displays/Contents/Resources/Overrides/DisplayVendorID-3a56/DisplayProductID-4127 "
                       "owner=root:wheel mode=644"));
  EXPECT_TRUE(contains(lines, "  scale-resolutions array 3 entries: 5120x2880 1 0x200000, 5120x2880, 2560x1440"));
}

// The press that starts a pending change says the banner appeared, before
// the rows it added; the undo says it went. A name typed in a terminal not
// set to UTF-8 (Latin-1 "Caf\xE9") is echoed as the field received it.
TEST_F(OverrideCommands, APressSaysTheBannerAppearedAndTheTypedNameIsEchoedAsReceived) {
  ASSERT_TRUE(step("wait 1.1").empty());
  ASSERT_FALSE(step("settings Displays").empty());
  ASSERT_TRUE(carriedOut(step("press \"Norvik 27Q\"")));
  const auto edit = step("press \"Edit the system configuration of this display\"");
  ASSERT_GE(edit.size(), 3u);
  EXPECT_TRUE(edit[0].starts_with("pressed \"Displays\" > checkbox id=isOverrideEnabled ")) << edit[0];
  EXPECT_EQ(edit[1], "banner shown: banner fill=1 0.231 0.188 0.9 frame=0,0,828,35 | " + std::string(kRed));
  EXPECT_TRUE(edit[2].starts_with("row changed: ")) << edit[2];

  ASSERT_TRUE(carriedOut(step("press \"Edit raw display name\"")));
  const std::string replaced = "Caf\xEF\xBF\xBD TV";
  EXPECT_EQ(step("type overrideDisplayName Caf\xE9 TV"),
            std::vector<std::string>{"typed \"" + replaced + "\" into \"overrideDisplayName\""});
  EXPECT_TRUE(contains(step("settings"), "row 23 \"Raw display name:\" | field \"" + replaced +
                                            "\" id=overrideDisplayName tag=2 action=overrideSaveString: ; text "
                                            "\", currently Norvik 27Q\""));

  const auto undo = step("press Undo");
  ASSERT_GE(undo.size(), 2u);
  EXPECT_EQ(undo[1], "banner hidden: banner fill=1 0.231 0.188 0.9 frame=0,0,828,35 | " + std::string(kRed));
}

TEST_F(OverrideCommands, PasteboardHoldsTheTextOrNothing) {
  EXPECT_EQ(step("pasteboard AP// ////"), std::vector<std::string>{"pasteboard holds 9 characters"});
  EXPECT_EQ(platform::Pasteboard::general().stringForType(), "AP// ////");
  EXPECT_EQ(step("pasteboard none"), std::vector<std::string>{"pasteboard empty"});
  EXPECT_EQ(platform::Pasteboard::general().stringForType(), std::nullopt);
}

}  // namespace
}  // namespace orvane_test
