// A person edits the override configuration of the two identical 27-inch
// monitors of the default machine in the settings window, applies it at the
// administrator prompt and finds the installed file; the Mac, restarted,
// shows its displays as their override files say; and copies text to the
// pasteboard.
#include <filesystem>
#include <fstream>

#include "console_fixture.h"
#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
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

const std::string kHelmarFile = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-218d/DisplayProductID-2401";
const std::string kNorvikFile = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-3a56/DisplayProductID-4127";

// A file put in place before the Mac starts (as an administrator would) is
// read at boot: the 24" monitor is renamed and is a television.
TEST_F(OverrideCommands, AFileInPlaceAtBootRenamesTheMonitorAndMakesItATelevision) {
  std::filesystem::create_directories(platform::hostPath(kHelmarFile).parent_path());
  ASSERT_TRUE(platform::writeDictionaryToFile(
      {{"DisplayProductName", platform::Value("Renamed Helmar")}, {"DisplayIsTV", platform::Value(true)}}, kHelmarFile,
      platform::WriteMode::direct));
  boot(defaultMachine(), /*echoLog=*/false);
  ASSERT_EQ(runScript("wait 1.1\ninfo\ndevices\ndisplays\n", /*stopOnError=*/true), 0);
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "override " + kHelmarFile + " applied to display 3: DisplayProductName, DisplayIsTV"));
  EXPECT_EQ(startingWith(lines, "device 3 ").front(),
            "device 3 Display \"Renamed Helmar\" id=3 prefsId=@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403-");
  EXPECT_EQ(startingWith(lines, "display 3 ").front().rfind("display 3 \"helmar24\" television online ", 0), 0u);
}

// The 27" monitor's EDID, exported from the information pane and uploaded as
// the 24" monitor's custom EDID, is what the system records for the 24" once
// the configuration is applied and the Mac restarted: the registry names the
// display after that EDID and it keeps its own vendor and model. The monitor
// still serves its own EDID on its bus, so the pane's I2C retrieval reads the
// 24"'s, as on a Mac; and the installed file is still root's.
TEST_F(OverrideCommands, ACustomEDIDRenamesTheMonitorAfterARestartWhileItsBusServesItsOwn) {
  ASSERT_EQ(runScript("wait 1.1\n"
                      "settings Displays\n"
                      "press \"Norvik 27Q\"\n"
                      "press \"Retrieve display EDID (Extended Display Identification Data)\"\n"
                      "press \"Retrieve EDID Data\"\n"
                      "press \"Export EDID Binary...\"\n"
                      "answer 1 /Users/Shared/norvik.bin\n"
                      "answer 1\n"
                      "press \"Helmar S24\"\n"
                      "press \"Edit the system configuration of this display\"\n"
                      "press \"EDID (Extended Display Identification) override\"\n"
                      "press \"Enable EDID override with custom EDID data\"\n"
                      "press \"Upload EDID Binary...\"\n"
                      "answer 1 /Users/Shared/norvik.bin\n"
                      "press \"Apply Changes\"\n"
                      "answer 1\n"
                      "monitor 3\n"
                      "quit\n",
                      /*stopOnError=*/true),
            0);
  const auto first = output();
  const std::string helmar = "edid 128 bytes: manufacturer HLM, product 0x2401, serial 0x00A1B2C3, name \"Helmar S24\"";
  const std::string norvik = "edid 128 bytes: manufacturer NRV, product 0x4127, serial 0x30325A31, name \"Norvik 27Q\"";
  EXPECT_TRUE(contains(first, helmar)) << "before the restart the monitor has its own";

  boot(defaultMachine(), /*echoLog=*/false);
  ASSERT_EQ(runScript("wait 1.1\n"
                      "info\n"
                      "devices\n"
                      "monitor 3\n"
                      "overrides\n"
                      "settings Displays\n"
                      "press \"Norvik 27Q (2)\"\n"
                      "press \"Show display information\"\n"
                      "press \"Retrieve display EDID (Extended Display Identification Data)\"\n"
                      "press \"I2C communication (for debugging only)\"\n"
                      "press \"Retrieve EDID Data\"\n"
                      "choose displayEDIDFormat \"Show data as hexadecimal numbers\"\n"
                      "settings\n",
                      /*stopOnError=*/true),
            0);
  const auto all = output();
  ASSERT_GE(all.size(), first.size());
  const std::vector<std::string> second(all.begin() + static_cast<std::ptrdiff_t>(first.size()), all.end());
  EXPECT_TRUE(contains(second, "override " + kHelmarFile + " applied to display 3: IODisplayEDID"));
  EXPECT_TRUE(contains(second, helmar)) << "the monitor serves its own EDID";
  EXPECT_FALSE(contains(second, norvik));
  EXPECT_EQ(startingWith(second, "device 3 ").front().rfind("device 3 Display \"Norvik 27Q (2)\" id=3 ", 0), 0u);
  EXPECT_TRUE(contains(second, "file " + kHelmarFile + " owner=root:wheel mode=644"));
  const auto identifiers = startingWith(second, "row 3 \"Identifiers:\"");
  ASSERT_FALSE(identifiers.empty());
  EXPECT_NE(identifiers.back().find("vendor: 218D, model: 2401"), std::string::npos) << identifiers.back();
  EXPECT_TRUE(std::any_of(second.begin(), second.end(), [](const std::string& line) {
    return line.find("\"EDID data:\" | text \"00 FF FF FF FF FF FF 00 21 8D 01 24 ") != std::string::npos;
  })) << "the pane reads the 24\" monitor's own EDID over I2C";
}

// A file the Mac cannot take changes nothing; its log line names it, when a
// display of its model connects as at boot, and `info` lists it.
TEST_F(OverrideCommands, AMalformedFileIsPassedOverWithItsLogLine) {
  std::filesystem::create_directories(platform::hostPath(kNorvikFile).parent_path());
  std::ofstream(platform::hostPath(kNorvikFile)) << "DisplayProductName = Renamed\n";
  boot(defaultMachine());
  ASSERT_EQ(runScript("wait 1.1\nplug norvik27b\nwait 1.1\ninfo\ndevices\n", /*stopOnError=*/true), 0);
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "log: Display override file " + kNorvikFile + " was passed over: not a property list"));
  EXPECT_EQ(startingWith(lines, "override "),
            (std::vector<std::string>{"override " + kNorvikFile + " passed over for display 2: not a property list",
                                      "override " + kNorvikFile + " passed over for display 5: not a property list"}));
  EXPECT_EQ(startingWith(lines, "device 5 ").front().rfind("device 5 Display \"Norvik 27Q (2)\" id=5 ", 0), 0u);
}

TEST_F(OverrideCommands, PasteboardHoldsTheTextOrNothing) {
  EXPECT_EQ(step("pasteboard AP// ////"), std::vector<std::string>{"pasteboard holds 9 characters"});
  EXPECT_EQ(platform::Pasteboard::general().stringForType(), "AP// ////");
  EXPECT_EQ(step("pasteboard none"), std::vector<std::string>{"pasteboard empty"});
  EXPECT_EQ(platform::Pasteboard::general().stringForType(), std::nullopt);
}

}  // namespace
}  // namespace orvane_test
