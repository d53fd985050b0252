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

// What a menu must show whatever its golden file says: groups of fragments,
// each group on consecutive lines of the dump (a line holds its fragment; "…"
// in a fragment stands for any text), the groups in this order; and fragments
// no line may hold.
struct MenuFacts {
  std::vector<std::vector<std::string>> inOrder;
  std::vector<std::string> absent;
};

struct GoldenMenu {
  std::string name;  // the golden file, without ".txt"
  std::string machine;
  std::vector<std::string> lines;
  MenuFacts facts;
};

// A line holds a fragment when it holds the fragment's pieces between "…" in order.
bool holds(const std::string& line, const std::string& fragment) {
  static const std::string kAnyText = "…";
  std::size_t at = 0, from = 0;
  while (true) {
    const auto gap = fragment.find(kAnyText, from);
    const std::string piece = fragment.substr(from, gap == std::string::npos ? std::string::npos : gap - from);
    const auto found = line.find(piece, at);
    if (found == std::string::npos) return false;
    if (gap == std::string::npos) return true;
    at = found + piece.size();
    from = gap + kAnyText.size();
  }
}

::testing::AssertionResult showsFacts(const std::vector<std::string>& dump, const MenuFacts& facts) {
  std::size_t from = 0;
  for (const auto& group : facts.inOrder) {
    bool found = false;
    for (std::size_t start = from; !found && start + group.size() <= dump.size(); ++start) {
      std::size_t k = 0;
      while (k < group.size() && holds(dump[start + k], group[k])) ++k;
      if (k == group.size()) {
        found = true;
        from = start + group.size();
      }
    }
    if (!found)
      return ::testing::AssertionFailure() << "after line " << from << " no lines in a row hold "
                                           << ::testing::PrintToString(group);
  }
  for (const auto& fragment : facts.absent)
    for (std::size_t i = 0; i < dump.size(); ++i)
      if (holds(dump[i], fragment))
        return ::testing::AssertionFailure() << "line " << i + 1 << " holds " << fragment << ": " << dump[i];
  return ::testing::AssertionSuccess();
}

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
      // The default machine: the entries by name; the laptop's mirror and stream
      // submenus offer the others in the device list's order, each tagged with
      // its tag number and the laptop's; the 24" monitor's resolutions; the
      // tools with the presets matching displays and a creation per display,
      // and no accessibility set-up (the machine trusts the app).
      {"status_menu_default",
       defaultMachine(),
       {"wait 1.1"},
       {{{R"-(text="Color LCD")-"},
         {R"-("Mirror Display" id=m,1 image=rectangle.on.rectangle submenu hidden)-",
          R"-(  "Norvik 27Q (Extended)" tag=16777218 action=mirrorDisplay:)-",
          R"-(  "Helmar S24 (Extended)" tag=16777219 action=mirrorDisplay:)-",
          R"-(  "Tevra TV (Extended)" tag=16777220 action=mirrorDisplay:)-", "  ---",
          R"-(  [on] "Stop Mirroring" tag=16777216 action=mirrorDisplay:)-",
          R"-("Stream Display" id=m,1 image=macwindow.on.rectangle submenu hidden)-",
          R"-(  "Norvik 27Q (Extended)" tag=16777218 action=fullScreenStreamDisplay:)-",
          R"-(  "Helmar S24 (Extended)" tag=16777219 action=fullScreenStreamDisplay:)-",
          R"-(  "Tevra TV (Extended)" tag=16777220 action=fullScreenStreamDisplay:)-",
          R"-(  [on] "Stop Streaming" tag=16777216 action=fullScreenStreamDisplay:)-"},
         {R"-(text="Helmar S24")-"},
         {R"-(  "Color LCD (Main)" tag=50331649 action=mirrorDisplay:)-",
          R"-(  "Norvik 27Q (Extended)" tag=50331650 action=mirrorDisplay:)-",
          R"-(  "Tevra TV (Extended)" tag=50331652 action=mirrorDisplay:)-"},
         {R"-(  "Default Resolution LoDPI" tag=16777219 action=displayResolution: image=d.circle.fill)-",
          R"-(  "Native Halved HiDPI" tag=100663299 action=displayResolution: image=h.circle)-", "  ---",
          R"-(  [on] "1920x1200, Default, Native" tag=16777219)-", R"-(  "1920x1080" tag=117440515)-",
          R"-(  "1680x1050" tag=50331651)-", R"-(  "1440x900" tag=67108867)-", R"-(  "1280x800" tag=83886083)-",
          R"-(  "More Resolutions" image=ellipsis.circle submenu)-", R"-(    "1920x1200 LoDPI, 60Hz, 10 bpc…tag=33554435)-",
          R"-(    "960x600 HiDPI, 60Hz, 8 bpc" tag=100663299)-",
          R"-("Color Depth" id=m,3 image=paintpalette submenu hidden)-", R"-(  "10 bpc" tag=33554435)-",
          R"-(  [on] "8 bpc" tag=16777219)-"},
         {R"-(text="Norvik 27Q")-"},
         {R"-(text="Tevra TV")-"},
         {R"-(text="Tools")-"},
         {R"-("Create New Dummy" id=l,0 image=plus.rectangle.on.rectangle submenu)-",
          R"-(  "16:9 - HD/4K/5K/6K - Matches Tevra TV and More" tag=10 action=createDummy: image=rectangle)-",
          R"-(  "16:10 - W*XGA - Matches Helmar S24 and More" tag=20 action=createDummy: image=rectangle)-",
          R"-(  "4:3 - VGA" tag=30 action=createDummy: image=rectangle)-"},
         {R"-(  "9:16 (HD/4K/5K/6K - Portrait) - Matches Tevra TV and More Rotated" tag=110 action=createDummy:)-",
          R"-(  "10:16 (W*XGA - Portrait) - Matches Helmar S24 and More Rotated" tag=120 action=createDummy:)-"},
         {R"-(  "Create and Associate to Color LCD" tag=1 action=createDummyForDisplay: image=wand.and.stars)-",
          R"-(  "Create and Associate to Norvik 27Q" tag=2 action=createDummyForDisplay:)-",
          R"-(  "Create and Associate to Helmar S24" tag=3 action=createDummyForDisplay:)-",
          R"-(  "Create and Associate to Tevra TV" tag=4 action=createDummyForDisplay:)-"},
         {R"-(  "Enable Dark Mode" action=toggleDarkMode: image=circle)-",
          R"-("Check for Updates" id=l,0 action=checkForUpdates: image=arrow.triangle.2.circlepath)-"}},
        // The machine trusts the app for accessibility: nothing to set up.
        {R"-("Set Up Accessibility")-"}}},
      // One display with headers off: the hidden first item, the spacer, no
      // header over the display's entry, the laptop's resolutions, and the
      // tools under their own header.
      {"status_menu_one_display_no_headers",
       testMachine("laptop_alone.json"),
       {"@launch defaults write hideHeaderWithOneDevice -bool true", "wait 1.1"},
       {{{R"-("" action="" image=rectangle.and.pencil.and.ellipsis…hidden)-", R"-("" view)-", "  view 0,0,1,5"},
         {R"-("Set Resolution" id=m,1 image=rectangle.stack submenu hidden)-", R"-(  "Favorites")-",
          R"-(  "Set Current As" image=plus.circle submenu)-"},
         {R"-(  "Default Resolution HiDPI" tag=16777217 action=displayResolution: image=d.circle.fill)-",
          R"-(  "Native Resolution LoDPI" tag=134217729 action=displayResolution: image=n.circle)-", "  ---",
          R"-(  "HiDPI, 60Hz, 8 bpc")-", R"-(  "1792x1120" tag=117440513)-", R"-(  "1680x1050" tag=100663297)-",
          R"-(  [on] "1536x960, Default" tag=16777217)-", R"-(  "1344x840" tag=83886081)-",
          R"-(  "1280x800" tag=67108865)-", R"-(  "1152x720" tag=50331649)-", "  ---", R"-(  "LoDPI, 60Hz, 8 bpc")-",
          R"-(  "3072x1920, Native" tag=134217729)-", R"-(  "2048x1280" tag=184549377)-",
          R"-(  "1920x1200" tag=167772161)-", R"-(  "1536x960" tag=150994945)-", "  ---",
          R"-(  "More Resolutions" image=ellipsis.circle submenu)-", R"-(    "1024x640 HiDPI, 60Hz, 8 bpc" tag=33554433)-"},
         {R"-(text="Tools")-"},
         {R"-("Create New Dummy" id=l,0 image=plus.rectangle.on.rectangle submenu)-"},
         {R"-("System Colors" id=l,0 image=cloud.moon submenu)-"},
         {R"-("Set Up Accessibility" action=checkAccessibilityPrivileges: image=keyboard.badge.ellipsis)-",
          R"-("Check for Updates" id=l,0 action=checkForUpdates: image=arrow.triangle.2.circlepath)-"}},
        {R"-(text="Color LCD")-"}}},
      // The monitor mirrors the laptop: the status lines of both headers, the
      // laptop's mirror item of its target on and tagged with the target alone,
      // and no mirror, stream or resolution submenu for the target.
      {"status_menu_mirror",
       testMachine("laptop_and_monitor.json"),
       {"wait 1.1", "mirror 2 1", "wait 1.5"},
       {{{R"-(text="Color LCD")-", R"-(text="Mirrored to Wide Monitor")-"},
         {R"-("Mirror Display" id=m,1 image=rectangle.on.rectangle submenu hidden)-",
          R"-(  [on] "Wide Monitor (Extended, Mirror Target)" tag=2 action=mirrorDisplay:)-",
          R"-(  "Stop Mirroring" tag=16777216 action=mirrorDisplay:)-",
          R"-("Stream Display" id=m,1 image=macwindow.on.rectangle submenu hidden)-",
          R"-(  "Wide Monitor (Extended)" tag=16777218 action=fullScreenStreamDisplay:)-",
          R"-(  [on] "Stop Streaming" tag=16777216 action=fullScreenStreamDisplay:)-"},
         {R"-(text="Wide Monitor")-", R"-(text="Mirror of Color LCD")-"}},
        {R"-("Mirror Display" id=m,2)-", R"-("Stream Display" id=m,2)-", R"-("Set Resolution" id=m,2)-"}}},
      // Two dummies, the first connected: the connected one's entry is its
      // display's, after the real displays, with the dummy's submenus and
      // toggles tagged with the dummy; the other comes last, without
      // "Reconnect Dummy"; the tools manage both.
      {"status_menu_virtual_displays",
       testMachine("laptop_alone.json"),
       {"wait 1.1", "click Tools > Create New Dummy > 16:9 - HD/4K/5K/6K", "answer 1", "wait 1.5",
        "click Tools > Create New Dummy > 4:3 - VGA", "answer 2", "wait 1.5"},
       {{{R"-(text="Color LCD")-"},
         {R"-("Mirror Display" id=m,1 image=rectangle.on.rectangle submenu hidden)-",
          R"-(  "Dummy 16:9 (Extended, Dummy)" tag=16777219 action=mirrorDisplay:)-"},
         {R"-(text="Dummy 16:9")-"},
         {R"-("Mirror Dummy" id=m,3 image=rectangle.on.rectangle submenu hidden)-",
          R"-(  "Color LCD (Main)" tag=50331649 action=mirrorDisplay:)-"},
         {R"-("Stream Dummy" id=m,3 image=macwindow.on.rectangle submenu hidden)-"},
         {R"-("Set up Association" id=m,3 image=link.badge.plus submenu hidden)-",
          R"-(  "Color LCD" tag=2 id=@1:Quillet.Display:37D8832A-2D66-02CA-B9F7-8F30A301B230- action=associateDummy:)-",
          R"-(  [on] "None (Disassociated)" tag=2 action=disassociateDummyAllDisplays:)-", "  ---",
          R"-(  "Disable Dummy Auto-Connect" tag=2 action=isDisableEnforceAssociatedConnect:)-",
          R"-(  "Enforce Dummy as Mirror Main" tag=2 action=isEnforceAssociatedMirror:)-",
          R"-(  "Autostart Full Screen Streaming" tag=2 action=isActivateFullScreenStream:)-",
          R"-(  "Dummy Follows Display Rotation" tag=2 action=isFollowAssociatedOrientation:)-",
          R"-(  "Allow Multiple Display Association" tag=2 action=allowMultipleAssociatedDisplays:)-",
          R"-("Manage Dummy" id=m,3 image=gearshape.2 submenu hidden)-",
          R"-(  "Reconnect Dummy" tag=2 action=cycleReconnectDummy:)-", R"-(  "Rename Dummy" tag=2 action=renameDummy:)-",
          R"-(  "Resize Dummy" tag=2 action=resizeDummy:)-", R"-(  "Discard Dummy" tag=2 action=discardDummy:)-",
          R"-(--- hidden)-", R"-("Portrait Orientation" tag=2 id=m,3 action=aspectFlipped:)-",
          R"-("High Resolution (HiDPI)" tag=3 id=m,3 action=highResolution:)-",
          R"-("Set as Main Display" tag=3 id=m,3 action=setAsMainDisplay:)-"},
         {R"-(text="Dummy 16:12")-"},
         {R"-("Set up Association" id=m,4 image=link.badge.plus submenu hidden)-"},
         {R"-("Manage Dummy" id=m,4 image=gearshape.2 submenu hidden)-", R"-(  "Rename Dummy" tag=4 action=renameDummy:)-",
          R"-(  "Resize Dummy" tag=4 action=resizeDummy:)-", R"-(  "Discard Dummy" tag=4 action=discardDummy:)-",
          R"-(--- hidden)-", R"-("Portrait Orientation" tag=4 id=m,4 action=aspectFlipped:)-"},
         {R"-(text="Tools")-"},
         {R"-("Manage Dummies" id=l,0…submenu)-", R"-(  "Connect All Dummies" action=connectAllDummies: image=power)-",
          R"-(  "Disconnect All Dummies" action=disconnectAllDummies: image=power.dotted)-",
          R"-(  "Reconnect Connected Dummies" action=reconnectAllDummies:)-",
          R"-(  "Discard All Dummies" action=discardAllDummies: image=trash)-"}},
        {R"-("Connect Dummy")-", R"-("Disconnect Dummy")-"}}},
      // Every level at 2: each optional item is marked "m" with its owner's tag
      // and folded (a slider to height 0, any other item hidden), and each owner
      // ends with a more-options row pointing down.
      {"status_menu_levels_2",
       defaultMachine(),
       everyLevelAtTwo(),
       {{{R"-(text="Color LCD")-"},
         {"id=m,1,37.0", "  view 12,8,251,0"},
         {R"-("Mirror Display" id=m,1 image=rectangle.on.rectangle submenu hidden)-"},
         {"tag=1 image=chevron.compact.down action=moreOptionsClicked:"},
         {R"-(text="Helmar S24")-"},
         {"id=m,3,37.0", "  view 12,8,251,0"},
         {R"-("Config Protection" id=m,3…hidden)-"},
         {R"-(--- hidden)-", R"-("Set as Main Display" tag=3 id=m,3 action=setAsMainDisplay:…hidden)-"},
         {"tag=3 image=chevron.compact.down action=moreOptionsClicked:"},
         {R"-(text="Tools")-"},
         {R"-("Create New Dummy" id=m,0…hidden)-"},
         {R"-("Check for Updates" id=m,0…hidden)-"},
         {"image=chevron.compact.down action=moreOptionsClicked:"}},
        {R"-("Set Up Accessibility")-"}}},
      // The same with the 24" monitor expanded: its items show, sliders at full
      // height, the separator before its toggles follows a shown item, and its
      // row points up; the others stay folded.
      {"status_menu_levels_2_expanded",
       defaultMachine(),
       withLines(everyLevelAtTwo(), {"press \"Helmar S24\" > moreOptionsClicked:"}),
       {{{R"-(text="Color LCD")-"},
         {"id=m,1,37.0", "  view 12,8,251,0"},
         {"tag=1 image=chevron.compact.down action=moreOptionsClicked:"},
         {R"-(text="Helmar S24")-"},
         {"id=m,3,37.0", "  view 12,8,251,37"},
         {R"-("Mirror Display" id=m,3 image=rectangle.on.rectangle submenu)-"},
         {R"-("Config Protection" id=m,3 image=shield.lefthalf.fill submenu)-"},
         {R"-(---)-", R"-("Set as Main Display" tag=3 id=m,3 action=setAsMainDisplay: image=circle)-"},
         {"tag=3 image=chevron.compact.up action=moreOptionsClicked:"},
         {R"-(text="Norvik 27Q")-"},
         {"id=m,2,37.0", "  view 12,8,251,0"}},
        {R"-("Mirror Display" id=m,3…hidden)-", R"-("Config Protection" id=m,3…hidden)-",
         R"-("Set as Main Display" tag=3 id=m,3…hidden)-"}}},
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
  // The facts the menu must show, in the dump and in the file.
  EXPECT_TRUE(showsFacts(dump, golden.facts)) << "the dump";
  EXPECT_TRUE(showsFacts(expected, golden.facts)) << golden.name << ".txt";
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
