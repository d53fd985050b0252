// The status menu of the default machine through the console (its whole dump
// is a golden file, checked with the others): collapsing an entry by pressing
// inside it, scoped and ambiguous paths, and deleting a setting.
#include "console_fixture.h"
#include "support/png_pixels.h"

namespace orvane_test {
namespace {

class StatusMenuCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
  // The dump's lines of one header view: the header itself and its subviews.
  static std::vector<std::string> headerLines(const std::vector<std::string>& dump, const std::string& title) {
    for (std::size_t i = 0; i + 2 < dump.size(); ++i)
      if (dump[i].starts_with("  menuViewHeader") && dump[i + 2].find("text=\"" + title + "\"") != std::string::npos) {
        std::vector<std::string> out{dump[i]};
        for (std::size_t j = i + 1; j < dump.size() && dump[j].starts_with("    "); ++j) out.push_back(dump[j]);
        return out;
      }
    return {};
  }
};

TEST_F(StatusMenuCommands, PressingAnEntrysCollapseButtonLeavesItsHeader) {
  EXPECT_TRUE(carriedOut(step("press \"Helmar S24\" > collapsibleClicked:")));
  const auto dump = step("menu");
  const auto helmar = headerLines(dump, "Helmar S24");
  ASSERT_FALSE(helmar.empty());
  EXPECT_EQ(helmar[0], "  menuViewHeader 0,0,251,37");
  // The entry shows only its header: the next line of the dump is Norvik's header item.
  const auto at = std::find(dump.begin(), dump.end(), helmar.back());
  ASSERT_GE(dump.end() - at, 3) << "the header and two lines after it";
  EXPECT_EQ(*(at + 1), "\"\" view disabled");
  EXPECT_EQ(*(at + 2), "  menuViewHeader 0,0,251,34");  // Norvik 27Q: 10 lower, no upper border
  EXPECT_EQ(firstRecorded(headerLines(dump, "Norvik 27Q"), "the header of Norvik 27Q"), "  menuViewHeader 0,0,251,34");
  EXPECT_EQ(step("defaults isMenuCollapsed"),
            std::vector<std::string>{"isMenuCollapsed@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403- = 1"});
  const auto picture = (home_.path() / "menu.png").string();
  const auto shown = step("snapshot " + picture + " menu");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].starts_with("snapshot " + picture + " 251x")) << shown[0];

  // Deleting the setting brings the entry back with the next rebuild.
  EXPECT_EQ(step("defaults delete isMenuCollapsed@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403-"),
            std::vector<std::string>{
                "deleted isMenuCollapsed@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403-: no value stored"});
  EXPECT_EQ(step("defaults isMenuCollapsed"), std::vector<std::string>{"no settings"});
  EXPECT_EQ(step("defaults delete isMenuCollapsed"), refusal("defaults delete isMenuCollapsed", "no setting \"isMenuCollapsed\""));
  EXPECT_TRUE(carriedOut(step("press \"Helmar S24\" > collapsibleClicked:")));
  EXPECT_TRUE(carriedOut(step("press \"Helmar S24\" > collapsibleClicked:")));
  EXPECT_EQ(firstRecorded(headerLines(step("menu"), "Helmar S24"), "the header of Helmar S24"), "  menuViewHeader 0,0,251,44");
}

TEST_F(StatusMenuCommands, AmbiguousButtonsAndPathsNameTheirMatches) {
  step("menu");
  const auto ambiguous = step("press collapsibleClicked:");
  ASSERT_EQ(ambiguous.size(), 2u);
  EXPECT_TRUE(ambiguous[0].starts_with("error: \"collapsibleClicked:\" names 6 buttons: \"Color LCD\" > button tag=1 "
                                       "action=collapsibleClicked:, \"Helmar S24\" > button tag=3"))
      << ambiguous[0];
  EXPECT_EQ(step("press Nowhere > collapsibleClicked:"), refusal("press Nowhere > collapsibleClicked:", "the menu has no entry \"Nowhere\""));
  EXPECT_EQ(step("click \"Color LCD\" > Set Refresh"),
            refusal("click \"Color LCD\" > Set Refresh",
                    "the menu has no item \"Color LCD\" > \"Set Refresh\" (\"Color LCD\" holds \"Mirror Display\", "
                    "\"Stream Display\", \"Picture in Picture\", \"Set Resolution\", \"Image Adjustments\", "
                    "\"Move Next to\", \"Config Protection\", \"High Resolution (HiDPI)\", \"Set as Main "
                    "Display\", \"Auto Brightness\")"));
  // An item shown only while its entry is expanded cannot be clicked before.
  EXPECT_EQ(step("click \"Color LCD\" > Set Resolution"),
            refusal("click", "cannot click \"Color LCD\" > \"Set Resolution\": the item is hidden (press \"Color "
                             "LCD\" > moreOptionsClicked: to show the entry's more options)"));
  // The bottom row's buttons are found by their action.
  EXPECT_TRUE(carriedOut(step("press prefsClicked:")));
}

TEST_F(StatusMenuCommands, TheDDCSubmenusSelectAnInputAndPowerTheMonitorOff) {
  ASSERT_EQ(runScript("press \"Norvik 27Q\" > moreOptionsClicked:\n"
                      "click \"Norvik 27Q\" > DDC Input Source > HDMI 1\n"
                      "bus 2 1\n"
                      "monitor 2\n"
                      "click \"Norvik 27Q\" > DDC Control > Turn Display Off\n"
                      "answer 1\n"
                      "wait 0.5\n"
                      "bus 2 2\n",
                      /*stopOnError=*/true),
            0);
  const auto out = output();
  const auto bus = startingWith(out, "t=");
  ASSERT_EQ(bus.size(), 3u);
  EXPECT_NE(bus[0].find("write 0x6E 51 84 03 60 00 11 C9 -> ok | set 0x60 = 17"), std::string::npos) << bus[0];
  EXPECT_TRUE(contains(out, "vcp 0x60 current=17 max=18"));
  EXPECT_EQ(startingWith(out, "alert "),
            (std::vector<std::string>{
                "alert \"DDC Power Off\" \"If you power off your display, you will have to power it back on "
                "manually!\\n\\nNot all displays support DDC power operations. DDC power operations can cause "
                "(even serious) issues with some displays!\" buttons: \"OK\" \"Cancel\""}));
  EXPECT_NE(bus[1].find("51 84 03 D6 00 05"), std::string::npos) << bus[1];
}

TEST_F(StatusMenuCommands, ActionMarksADisplayAsDisconnectedAndBringsItBack) {
  EXPECT_TRUE(carriedOut(step("action connectAllDisplays:")));
  EXPECT_EQ(step("action connectDisconnectDisplay: 2:0 extra more"), refusal("action connectDisconnectDisplay: 2:0 extra more", "usage: action SELECTOR [TAG[:VALUE]] [IDENTIFIER]"));
  EXPECT_EQ(step("action connectDisconnectDisplay: 16777216"),
            refusal("action", "\"16777216\" is not a tag: a tag number below 2^24, then optionally : and a value "
                              "below 2^24"));
  EXPECT_EQ(step("action nothing:"), refusal("action nothing:", "the application delegate does not handle nothing:"));
  ASSERT_EQ(runScript("action connectDisconnectDisplay: 2\n"
                      "answer 1\n"
                      "wait 1.1\n"
                      "devices\n"
                      "action connectDisconnectDisplay: 2\n"
                      "wait 1.1\n"
                      "devices\n",
                      /*stopOnError=*/true),
            0);
  const auto norvik = startingWith(output(), "device 2 ");
  ASSERT_EQ(norvik.size(), 2u);
  EXPECT_TRUE(norvik[0].ends_with(" offline")) << norvik[0];
  EXPECT_FALSE(norvik[1].ends_with(" offline")) << norvik[1];
}

// The tools section as a person meets it: the presets that match the
// displays, and the dark appearance switched from "System Colors", which the
// picture of the menu then shows in its header bands.
TEST_F(StatusMenuCommands, ToolsOfferMatchingPresetsAndTurnTheSystemDark) {
  const auto dump = step("menu");
  EXPECT_TRUE(contains(dump, "  \"16:9 - HD/4K/5K/6K - Matches Tevra TV and More\" tag=10 action=createDummy: "
                             "image=rectangle"));
  EXPECT_TRUE(contains(dump, "  \"16:10 - W*XGA - Matches Helmar S24 and More\" tag=20 action=createDummy: "
                             "image=rectangle"));
  const auto light = (home_.path() / "light.png").string();
  const auto dark = (home_.path() / "dark.png").string();
  ASSERT_EQ(step("snapshot " + light + " menu").size(), 1u);

  EXPECT_TRUE(carriedOut(step("click System Colors > Enable Dark Mode")));
  EXPECT_TRUE(contains(step("menu"), "  [on] \"Enable Dark Mode\" action=toggleDarkMode: image=checkmark.circle"));
  ASSERT_EQ(step("snapshot " + dark + " menu").size(), 1u);
  Png before(light), after(dark);
  ASSERT_TRUE(before.valid() && after.valid());
  // A point of the first header's band, right of its title.
  EXPECT_GT(before.grey(200, 20), 200);
  EXPECT_LT(after.grey(200, 20), 100);
}

// A recorded brightness shortcut pressed while the menu is open, then after a
// display was plugged in (its pass rebuilt the open menu) and the menu closed:
// one bezel, one step higher, for each press.
TEST_F(StatusMenuCommands, ABrightnessShortcutStepsOncePerPressAcrossAPassWithTheMenuOpen) {
  ASSERT_EQ(runScript("shortcut brightnessUp F2\nmouse 100 100\nmenu\nkey F2\nplug norvik27b\nwait 1.5\n"
                      "menu close\nkey F2\nwait 0.5\nosd 5\n",
                      /*stopOnError=*/true),
            0);
  const auto lines = output();
  EXPECT_EQ(startingWith(lines, "bezel "), (std::vector<std::string>{"bezel display 1 brightness 5600/6400",
                                                                     "bezel display 1 brightness 6000/6400"}));
  EXPECT_EQ(startingWith(lines, "1.100 key down"),
            std::vector<std::string>{"1.100 key down F2: taken by the app's event handler"});
  EXPECT_EQ(startingWith(lines, "2.600 key down"), std::vector<std::string>{"2.600 key down F2: hot key (1 handlers)"});
}

}  // namespace
}  // namespace orvane_test
