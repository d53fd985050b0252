// The display submenus of the status menu on the default machine, through
// the console: a mode switch and its undo, placing a monitor beside another,
// a display that the system reports turned by 45 degrees, mirroring and its
// end, and making a display the main one.
#include "console_fixture.h"

namespace orvane_test {
namespace {

class DisplaySubmenuCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
    ASSERT_TRUE(carriedOut(step("press \"Norvik 27Q\" > moreOptionsClicked:")));
  }
  std::string displayLine(const std::string& id) {
    const auto lines = startingWith(step("displays"), "display " + id + " ");
    return lines.empty() ? std::string() : lines.front();
  }
  // The status lines under the header titled `title`, lowest first.
  std::vector<std::string> statusLines(const std::string& title) {
    const auto dump = step("menu");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < dump.size(); ++i) {
      const bool titleField = dump[i].find("textField ") != std::string::npos &&
                              dump[i].find("text=\"" + title + "\"") != std::string::npos;
      if (!titleField) continue;
      for (std::size_t j = i + 1; j < dump.size() && dump[j].starts_with("    textField "); ++j) {
        const auto from = dump[j].find("text=\"") + 6;
        out.push_back(dump[j].substr(from, dump[j].find('"', from) - from));
      }
      break;
    }
    return out;
  }
  // The menu dump's lines from the first one that starts with `from` (after
  // its indentation) to the next one indented as little.
  std::vector<std::string> dumpSection(const std::string& from) {
    const auto dump = step("menu");
    std::vector<std::string> out;
    std::size_t indent = 0;
    for (const auto& line : dump) {
      const std::size_t own = line.find_first_not_of(' ');
      if (out.empty()) {
        if (line.compare(own, from.size(), from) != 0) continue;
        indent = own;
      } else if (own <= indent) {
        break;
      }
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(DisplaySubmenuCommands, NativeResolutionAndItsUndo) {
  EXPECT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Set Resolution > Native Resolution LoDPI")));
  EXPECT_NE(displayLine("2").find(" mode=3840x2160@60 rotation=0 "), std::string::npos) << displayLine("2");
  step("wait 1.1");
  EXPECT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Set Resolution > Undo Last Mode Change")));
  EXPECT_NE(displayLine("2").find(" mode=1920x1080@60 hidpi "), std::string::npos) << displayLine("2");
}

// Set Resolution lists 2560x1440 under its HiDPI and its LoDPI header. The
// bare title names both: the error prints each one's path as click takes it,
// and each path (or the header's first word, or the place) picks its own mode.
TEST_F(DisplaySubmenuCommands, ItemsThatShareATitleArePickedByTheirSectionOrTheirPlace) {
  const std::string hiDPI = "\"Norvik 27Q\" > \"Set Resolution\" > \"HiDPI, 60Hz, 8 bpc\" > \"2560x1440\"";
  const std::string loDPI = "\"Norvik 27Q\" > \"Set Resolution\" > \"LoDPI, 60Hz, 8 bpc\" > \"2560x1440\"";
  const std::string bare = "click \"Norvik 27Q\" > Set Resolution > 2560x1440";
  EXPECT_EQ(step(bare), refusal(bare, "the path \"Norvik 27Q\" > \"Set Resolution\" > \"2560x1440\" names 2 items: "
                                      "`click " + hiDPI + "` or `click " + loDPI + "`"));
  struct Case {
    std::string command, clicked, mode;
  };
  const std::vector<Case> cases = {
      {"click " + loDPI, loDPI, " mode=2560x1440@60 rotation="},
      {"click " + hiDPI, hiDPI, " mode=2560x1440@60 hidpi rotation="},
      {"click \"Norvik 27Q\" > Set Resolution > LoDPI > 2560x1440", loDPI, " mode=2560x1440@60 rotation="},
      {"click \"Norvik 27Q\" > \"Set Resolution\" > \"2560x1440\"#1", hiDPI, " mode=2560x1440@60 hidpi rotation="},
      {"click \"Norvik 27Q\" > Set Resolution > 2560x1440#2 # the second", loDPI, " mode=2560x1440@60 rotation="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(step(c.command), std::vector<std::string>{"clicked " + c.clicked}) << c.command;
    EXPECT_NE(displayLine("2").find(c.mode), std::string::npos) << c.command << "\n" << displayLine("2");
  }
  const std::string third = "click \"Norvik 27Q\" > Set Resolution > 2560x1440#3";
  // The refusal lists the items where the path broke: the submenu's, its sections' included.
  EXPECT_EQ(step(third),
            refusal(third, "the menu has no item \"Norvik 27Q\" > \"Set Resolution\" > \"2560x1440#3\" "
                           "(\"Norvik 27Q\" > \"Set Resolution\" holds \"Favorites\", \"Set Current As\", "
                           "\"Default Resolution HiDPI\", \"Native Resolution LoDPI\", \"Undo Last Mode Change\", "
                           "\"HiDPI, 60Hz, 8 bpc\", \"2560x1440\", \"1920x1080, Default\", \"1600x900\", \"1280x720\", "
                           "\"LoDPI, 60Hz, 8 bpc\", \"3840x2160, Native\", \"1920x1080\", \"More Resolutions\")"));
}

// A title in quotes keeps a " > " and, escaped, quotes: an entry renamed so
// is still reached by press and click.
TEST_F(DisplaySubmenuCommands, AQuotedTitleHoldsAnArrowAndQuotes) {
  step("settings Displays");
  ASSERT_TRUE(carriedOut(step("press \"Norvik 27Q\"")));
  ASSERT_TRUE(carriedOut(step("press \"Show additional settings\"")));
  ASSERT_TRUE(carriedOut(step("type \"Custom displayed name:\" \"Norvik \\\"Q\\\" > 27\"")));
  const std::string header = "\"Norvik \\\"Q\\\" > 27\"";
  EXPECT_EQ(step("press " + header + " > moreOptionsClicked:"),
            std::vector<std::string>{"pressed " + header + " > button image=chevron.compact.up tag=2 "
                                     "action=moreOptionsClicked:; more options hidden"});
  EXPECT_EQ(step("click " + header + " > Set Resolution > LoDPI > 2560x1440"),
            refusal("click", "cannot click " + header + " > \"Set Resolution\" > \"LoDPI\" > \"2560x1440\": the item "
                             "is inside the hidden item \"Set Resolution\" (press " + header +
                             " > moreOptionsClicked: to show the entry's more options)"));
  ASSERT_TRUE(carriedOut(step("press " + header + " > moreOptionsClicked:")));
  EXPECT_EQ(step("click " + header + " > Set Resolution > LoDPI > 2560x1440"),
            std::vector<std::string>{"clicked " + header + " > \"Set Resolution\" > \"LoDPI, 60Hz, 8 bpc\" > "
                                     "\"2560x1440\""});
}

TEST_F(DisplaySubmenuCommands, MoveNextToPlacesTheMonitorBesideTheOther) {
  // The answer names where the monitor went.
  EXPECT_EQ(step("click \"Norvik 27Q\" > Move Next to > Helmar S24 > Left - Align Top"),
            (std::vector<std::string>{"clicked \"Norvik 27Q\" > \"Move Next to\" > \"Helmar S24\" > \"Left - Align Top\"",
                                      "display 2 is at -3840,0"}));
  step("wait 1.1");
  // The 24-inch monitor is at (-1920, 0): the 27-inch one ends where it begins, top edges level.
  EXPECT_NE(displayLine("2").find(" bounds=-3840,0,1920,1080 "), std::string::npos) << displayLine("2");
  EXPECT_NE(displayLine("3").find(" bounds=-1920,0,1920,1200 "), std::string::npos) << displayLine("3");
  // One configuration, moving only the 27-inch monitor.
  const auto last = step("transactions 1");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_TRUE(last[0].ends_with(": origin 2 (-3840, 0); complete permanently")) << last[0];
}

TEST_F(DisplaySubmenuCommands, ADisplayReportedAt45DegreesChecksNoRotation) {
  const std::vector<std::string> quarterTurns{
      "\"Screen Rotation\" id=m,2 image=rotate.right submenu",
      "  [on] \"No Screen Rotation\" tag=2 action=displayOrientation: image=checkmark.circle",
      "  \"Rotate Screen by 90°\" tag=1509949442 action=displayOrientation: image=circle",
      "  \"Rotate Screen by 180°\" tag=3019898882 action=displayOrientation: image=circle",
      "  \"Rotate Screen by 270°\" tag=4529848322 action=displayOrientation: image=circle"};
  EXPECT_EQ(dumpSection("\"Screen Rotation\" id=m,2"), quarterTurns);
  EXPECT_EQ(step("angle 2 45"),
            std::vector<std::string>{"the system reports display 2 turned by 45 degrees (its own rotation: 0)"});
  step("wait 1.1");
  EXPECT_NE(displayLine("2").find(" rotation=0 reported=45 main=no "), std::string::npos) << displayLine("2");
  auto turned = quarterTurns;
  turned[1] = "  \"No Screen Rotation\" tag=2 action=displayOrientation: image=circle";
  EXPECT_EQ(dumpSection("\"Screen Rotation\" id=m,2"), turned);
  EXPECT_EQ(step("angle 2 off"), std::vector<std::string>{"the system reports display 2 turned by 0 degrees"});
  step("wait 1.1");
  EXPECT_EQ(dumpSection("\"Screen Rotation\" id=m,2"), quarterTurns);
  EXPECT_NE(displayLine("2").find(" rotation=0 main=no "), std::string::npos) << displayLine("2");
}

TEST_F(DisplaySubmenuCommands, MirrorDisplayAndStopMirroring) {
  EXPECT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Mirror Display > Helmar S24 (Extended)")));
  EXPECT_NE(displayLine("3").find(" mirrors=2 "), std::string::npos) << displayLine("3");
  step("wait 1.1");
  EXPECT_EQ(statusLines("Norvik 27Q"), std::vector<std::string>{"Mirrored to Helmar S24"});
  EXPECT_EQ(statusLines("Helmar S24"), std::vector<std::string>{"Mirror of Norvik 27Q"});
  // The 24-inch monitor shows another's picture: it has none to give.
  ASSERT_TRUE(carriedOut(step("press \"Helmar S24\" > moreOptionsClicked:")));
  EXPECT_EQ(step("click \"Helmar S24\" > Mirror Display"),
            refusal("click \"Helmar S24\" > Mirror Display",
                    "the menu has no item \"Helmar S24\" > \"Mirror Display\" (\"Helmar S24\" holds \"Screen "
                    "Rotation\", \"Image Adjustments\", \"DDC Control\", \"DDC Input Source\", \"Move Next to\", "
                    "\"Config Protection\")"));
  // Its item in the 27-inch monitor's submenu is checked.
  EXPECT_EQ(entryAt(dumpSection("\"Mirror Display\" id=m,2"), 2, "line of the mirror submenu"),
            "  [on] \"Helmar S24 (Extended, Mirror Target)\" tag=3 action=mirrorDisplay: image=checkmark.circle");

  EXPECT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Mirror Display > Stop Mirroring")));
  EXPECT_NE(displayLine("3").find(" mirrors=- "), std::string::npos) << displayLine("3");
  step("wait 1.1");
  EXPECT_TRUE(statusLines("Norvik 27Q").empty());
  EXPECT_TRUE(statusLines("Helmar S24").empty());
}

TEST_F(DisplaySubmenuCommands, SetAsMainDisplayMovesItToTheOrigin) {
  EXPECT_NE(displayLine("2").find(" bounds=1536,0,1920,1080 "), std::string::npos) << displayLine("2");
  EXPECT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Set as Main Display")));
  EXPECT_NE(displayLine("2").find(" bounds=0,0,1920,1080 "), std::string::npos) << displayLine("2");
  EXPECT_NE(displayLine("2").find(" main=yes "), std::string::npos) << displayLine("2");
  EXPECT_NE(displayLine("1").find(" bounds=-1536,0,1536,960 "), std::string::npos) << displayLine("1");
  step("wait 1.1");
  EXPECT_EQ(dumpSection("[on] \"Set as Main Display\" tag=2").size(), 1u);
}

}  // namespace
}  // namespace orvane_test
