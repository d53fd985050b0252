// Whole status menus of a few machines, as the console's `menu` dumps them,
// kept as golden files under tests/data/golden and reviewed like code. Each
// case is a machine and the console lines that bring it to the state dumped;
// running those lines with `menu` at the end regenerates its file.
#include <fstream>
#include <sstream>

#include "base/pref_key.h"
#include "console_fixture.h"

namespace orvane_test {
namespace {

struct GoldenMenu {
  std::string name;  // the golden file, without ".txt"
  std::string machine;
  std::vector<std::string> lines;
};

// Named by its golden file in test names and messages.
void PrintTo(const GoldenMenu& menu, std::ostream* out) { *out << menu.name; }

std::string testMachine(const std::string& name) { return std::string(ORVANE_TEST_DATA_DIR) + "/machines/" + name; }

// Every menu level at 2: each optional item shows only while its owner is expanded.
std::vector<std::string> everyLevelAtTwo() {
  std::vector<std::string> lines;
  for (auto key : orvane::allCases<orvane::PrefKey>()) {
    const std::string name(orvane::rawValue(key));
    if (name.starts_with("menuLevel")) lines.push_back("@launch defaults write " + name + " -int 2");
  }
  lines.push_back("wait 1.1");
  return lines;
}

std::vector<std::string> withLines(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

const std::vector<GoldenMenu>& goldenMenus() {
  static const std::vector<GoldenMenu> menus = {
      {"status_menu_one_display_no_headers",
       testMachine("laptop_alone.json"),
       {"@launch defaults write hideHeaderWithOneDevice -bool true", "wait 1.1"}},
      {"status_menu_mirror", testMachine("laptop_and_monitor.json"), {"wait 1.1", "mirror 2 1", "wait 1.5"}},
      {"status_menu_virtual_displays",
       testMachine("laptop_alone.json"),
       {"wait 1.1", "click Tools > Create New Dummy > 16:9 - HD/4K/5K/6K", "answer 1", "wait 1.5",
        "click Tools > Create New Dummy > 4:3 - VGA", "answer 2", "wait 1.5"}},
      {"status_menu_levels_2", defaultMachine(), everyLevelAtTwo()},
      {"status_menu_levels_2_expanded", defaultMachine(),
       withLines(everyLevelAtTwo(), {"press \"Helmar S24\" > moreOptionsClicked:"})},
  };
  return menus;
}

class GoldenMenus : public ConsoleTest, public ::testing::WithParamInterface<GoldenMenu> {
 protected:
  void SetUp() override {}
};

TEST_P(GoldenMenus, MenuDumpMatchesItsGoldenFile) {
  const GoldenMenu& golden = GetParam();
  boot(golden.machine, /*echoLog=*/false);
  std::string script;
  for (const auto& line : golden.lines) script += line + "\n";
  ASSERT_EQ(runScript(script + "menu\n", /*stopOnError=*/true), 0) << ::testing::PrintToString(output());
  // The dump: from the menu's first line to the end.
  const auto printed = output();
  auto start = printed.end();
  for (auto it = printed.begin(); it != printed.end(); ++it)
    if (it->starts_with("menu ") && it->ends_with(" items")) start = it;
  ASSERT_NE(start, printed.end());
  const std::vector<std::string> dump(start, printed.end());

  const std::string path = std::string(ORVANE_TEST_DATA_DIR) + "/golden/" + golden.name + ".txt";
  std::ifstream file(path);
  ASSERT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  const auto expected = splitLines(text.str());
  // The first line that differs, rather than both whole dumps.
  for (std::size_t i = 0; i < std::max(dump.size(), expected.size()); ++i) {
    const std::string shown = i < dump.size() ? dump[i] : "(end)";
    const std::string kept = i < expected.size() ? expected[i] : "(end)";
    ASSERT_EQ(shown, kept) << golden.name << ".txt line " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Menus, GoldenMenus, ::testing::ValuesIn(goldenMenus()),
                         [](const ::testing::TestParamInfo<GoldenMenu>& info) { return info.param.name; });

}  // namespace
}  // namespace orvane_test
