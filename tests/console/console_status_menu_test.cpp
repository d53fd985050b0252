// The status menu of the default machine through the console: the whole
// dump (kept as a golden file), collapsing an entry by pressing inside it,
// scoped and ambiguous paths, and deleting a setting.
#include <fstream>
#include <sstream>

#include "console_fixture.h"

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

TEST_F(StatusMenuCommands, MenuDumpMatchesTheGoldenFile) {
  std::ifstream golden(std::string(ORVANE_TEST_DATA_DIR) + "/golden/status_menu_default.txt");
  ASSERT_TRUE(golden);
  std::stringstream text;
  text << golden.rdbuf();
  EXPECT_EQ(step("menu"), splitLines(text.str()));
}

TEST_F(StatusMenuCommands, PressingAnEntrysCollapseButtonLeavesItsHeader) {
  EXPECT_TRUE(step("press \"Helmar S24\" > collapsibleClicked:").empty());
  const auto dump = step("menu");
  const auto helmar = headerLines(dump, "Helmar S24");
  ASSERT_FALSE(helmar.empty());
  EXPECT_EQ(helmar[0], "  menuViewHeader 0,0,251,37");
  // The entry shows only its header: the next line of the dump is Norvik's header item.
  const auto at = std::find(dump.begin(), dump.end(), helmar.back());
  ASSERT_NE(at, dump.end());
  EXPECT_EQ(*(at + 1), "\"\" view disabled");
  EXPECT_EQ(*(at + 2), "  menuViewHeader 0,0,251,34");  // Norvik 27Q: 10 lower, no upper border
  EXPECT_EQ(headerLines(dump, "Norvik 27Q").front(), "  menuViewHeader 0,0,251,34");
  EXPECT_EQ(step("defaults isMenuCollapsed"),
            std::vector<std::string>{"isMenuCollapsed@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403- = 1"});
  const auto picture = (home_.path() / "menu.png").string();
  const auto shown = step("snapshot " + picture + " menu");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].starts_with("snapshot " + picture + " 251x")) << shown[0];

  // Deleting the setting brings the entry back with the next rebuild.
  EXPECT_TRUE(step("defaults delete isMenuCollapsed@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403-").empty());
  EXPECT_TRUE(step("defaults isMenuCollapsed").empty());
  EXPECT_EQ(step("defaults delete isMenuCollapsed"), std::vector<std::string>{"error: no setting \"isMenuCollapsed\""});
  EXPECT_TRUE(step("press \"Helmar S24\" > collapsibleClicked:").empty());
  EXPECT_TRUE(step("press \"Helmar S24\" > collapsibleClicked:").empty());
  EXPECT_EQ(headerLines(step("menu"), "Helmar S24").front(), "  menuViewHeader 0,0,251,44");
}

TEST_F(StatusMenuCommands, AmbiguousButtonsAndPathsNameTheirMatches) {
  step("menu");
  const auto ambiguous = step("press collapsibleClicked:");
  ASSERT_EQ(ambiguous.size(), 1u);
  EXPECT_TRUE(ambiguous[0].starts_with("error: \"collapsibleClicked:\" names 6 buttons: \"Color LCD\" > button tag=1 "
                                       "action=collapsibleClicked:, \"Helmar S24\" > button tag=3"))
      << ambiguous[0];
  EXPECT_EQ(step("press Nowhere > collapsibleClicked:"),
            std::vector<std::string>{"error: the menu has no entry \"Nowhere\""});
  EXPECT_EQ(step("click \"Color LCD\" > Set Resolution"),
            std::vector<std::string>{"error: the menu has no item \"\\\"Color LCD\\\" > Set Resolution\""});
  // The bottom row's buttons are found by their action.
  EXPECT_TRUE(step("press prefsClicked:").empty());
}

}  // namespace
}  // namespace orvane_test
