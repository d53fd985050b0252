// The display submenus of the status menu on the default machine, through
// the console: a mode switch and its undo, placing a monitor beside another,
// and a display that the system reports turned by 45 degrees.
#include "console_fixture.h"

namespace orvane_test {
namespace {

class DisplaySubmenuCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
    ASSERT_TRUE(step("press \"Norvik 27Q\" > moreOptionsClicked:").empty());
  }
  std::string displayLine(const std::string& id) {
    const auto lines = startingWith(step("displays"), "display " + id + " ");
    return lines.empty() ? std::string() : lines.front();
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
  EXPECT_TRUE(step("click \"Norvik 27Q\" > Set Resolution > Native Resolution LoDPI").empty());
  EXPECT_NE(displayLine("2").find(" mode=3840x2160@60 rotation=0 "), std::string::npos) << displayLine("2");
  step("wait 1.1");
  EXPECT_TRUE(step("click \"Norvik 27Q\" > Set Resolution > Undo Last Mode Change").empty());
  EXPECT_NE(displayLine("2").find(" mode=1920x1080@60 hidpi "), std::string::npos) << displayLine("2");
}

TEST_F(DisplaySubmenuCommands, MoveNextToPlacesTheMonitorBesideTheOther) {
  EXPECT_TRUE(step("click \"Norvik 27Q\" > Move Next to > Helmar S24 > Left - Align Top").empty());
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
  EXPECT_TRUE(step("angle 2 45").empty());
  step("wait 1.1");
  EXPECT_NE(displayLine("2").find(" rotation=0 reported=45 main=no "), std::string::npos) << displayLine("2");
  auto turned = quarterTurns;
  turned[1] = "  \"No Screen Rotation\" tag=2 action=displayOrientation: image=circle";
  EXPECT_EQ(dumpSection("\"Screen Rotation\" id=m,2"), turned);
  EXPECT_TRUE(step("angle 2 off").empty());
  step("wait 1.1");
  EXPECT_EQ(dumpSection("\"Screen Rotation\" id=m,2"), quarterTurns);
  EXPECT_NE(displayLine("2").find(" rotation=0 main=no "), std::string::npos) << displayLine("2");
}

}  // namespace
}  // namespace orvane_test
