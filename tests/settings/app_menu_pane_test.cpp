// The App Menu pane: its menu-level rows and their defaults, the handlers'
// follow-ups and rebuilds, the rows that come and go with their settings,
// the system-gated rows, the menu-bar icon and the scroll position.
#include <gtest/gtest.h>

#include "menu/status_menu.h"
#include "settings_fixture.h"

namespace orvane_test {
namespace {

using namespace orvane;

// category is the group label, empty for all but a group's first row. key is both the stored
// preference and the pop-up's identifier.
struct Level {
  const char* category;
  const char* label;
  const char* key;
  int level;  // the default
};

// The 28 menu-level rows in pane order, with their default levels.
const std::vector<Level> kLevels = {
    {"Device sliders:", "Brightness", "menuLevelBrightness", 1},
    {"", "Contrast", "menuLevelContrast", 3},
    {"", "Volume", "menuLevelVolume", 1},
    {"", "Resolution", "menuLevelResolution", 1},
    {"Device submenus:", "Mirror Display", "menuLevelMirror", 2},
    {"", "Stream Display", "menuLevelStream", 2},
    {"", "Picture in Picture", "menuLevelPIP", 2},
    {"", "Set Resolution", "menuLevelResolutionMenu", 2},
    {"", "Refresh Rate", "menuLevelRefreshRate", 2},
    {"", "Color Depth", "menuLevelColorDepth", 2},
    {"", "Screen Rotation", "menuLevelRotation", 2},
    {"", "Image Adjustments", "menuLevelColortable", 2},
    {"", "DDC Control", "menuLevelDDCAdjustments", 2},
    {"", "DDC Input Source", "menuLevelDDCInput", 2},
    {"", "Arrangement (Move)", "menuLevelMove", 2},
    {"", "Config Protection", "menuLevelConfigProtection", 2},
    {"Dummy settings:", "Dummy Association", "menuLevelAssociation", 2},
    {"", "Manage Dummy", "menuLevelTools", 2},
    {"Device settings: ", "Connect Display", "menuLevelDisplayConnect", 1},
    {"", "Disconnect Display", "menuLevelDisplayDisconnect", 2},
    {"", "Connect Dummy", "menuLevelDummyConnect", 1},
    {"", "Disconnect Dummy", "menuLevelDummyDisconnect", 2},
    {"", "Other settings (toggles)", "menuLevelToggles", 2},
    {"Tools:", "Create New Dummy", "menuLevelCreateNewDummy", 1},
    {"", "Manage Displays", "menuLevelManageDisplays", 1},
    {"", "Manage Dummies", "menuLevelManageDummies", 1},
    {"", "System Colors", "menuLevelBlueLight", 1},
    {"", "Check For Updates", "menuLevelCheckForUpdates", 1},
};

// Maps a stored level to its pop-up title: 1 is Show, 2 is Show when expanded, and any other value
// is Hide.
const char* levelTitle(int level) { return level == 1 ? "Show" : level == 2 ? "Show when expanded" : "Hide"; }

class AppMenuPane : public SettingsTest {
 protected:
  // system is the OS major version the app launches under; it is 14 unless a test needs an older
  // one.
  void show(int system = 14) {
    launch(system);
    pressSettingsButton();
    ASSERT_TRUE(settingsWindowController()->selectPane("App Menu"));
  }
  AppMenuViewController& pane() { return *appMenuPane(); }
  // The menu-level rows as the dump shows them, without their row numbers.
  std::vector<std::string> levelRows() {
    std::vector<std::string> out;
    // Drops everything up to the first space at or after index 4. If there is no such space, npos
    // + 1 wraps to 0 and the whole line is kept.
    for (auto& line : linesWith(dump(pane()), "popUp")) out.push_back(line.substr(line.find(' ', 4) + 1));
    return out;
  }
  // findControl matches an identifier or a title in the live view tree, so has tells whether a row
  // is built right now.
  bool has(const std::string& idOrTitle) { return platform::sim::findControl(pane().view(), idOrTitle) != nullptr; }
};

TEST_F(AppMenuPane, AFreshStoreShowsClosedSectionsAndEveryDefaultLevel) {
  show();
  std::vector<std::string> expected;
  // Builds each expected row from the table: group label, row label, the selected title, all three
  // options, the key as identifier and the setMenuLevel: action.
  for (auto& row : kLevels)
    expected.push_back("\"" + std::string(row.category) + "\" | text \"" + row.label + "\" ; popUp \"" +
                       levelTitle(row.level) + "\" of Show|Show when expanded|Hide id=" + row.key +
                       " action=setMenuLevel:");
  EXPECT_EQ(levelRows(), expected);
  const auto lines = dump(pane());
  // Five disclosure sections, all closed on a fresh store.
  EXPECT_EQ(linesWith(lines, "disclosure closed").size(), 5u);
  EXPECT_EQ(linesWith(lines, "disclosure open").size(), 0u);
  // Closed sections draw no box.
  EXPECT_EQ(linesWith(lines, "box rows").size(), 0u);
}

TEST_F(AppMenuPane, ChoosingALevelStoresItAndRebuildsTheMenuButNotThePane) {
  show();
  // The contrast sliders of the status menu's entries (not those of their submenus), by their image.
  auto contrastSliders = [] {
    std::size_t n = 0;
    for (auto& line : platform::sim::menuDump(*statusMenu()))
      n += line.starts_with("    clickThruImageView") && line.ends_with("image=circle.righthalf.fill");
    return n;
  };
  // Contrast defaults to level 3, Hide, so the menu starts with no contrast slider.
  ASSERT_EQ(contrastSliders(), 0u);
  auto grid = pane().gridView;
  // Choosing Show stores 1 and rebuilds the status menu at once.
  ASSERT_TRUE(platform::sim::choose(*control<platform::PopUpButton>(pane(), "menuLevelContrast"), "Show"));
  EXPECT_EQ(storedInt(PrefKey::menuLevelContrast), 1);
  EXPECT_GT(contrastSliders(), 0u);
  ASSERT_TRUE(platform::sim::choose(*control<platform::PopUpButton>(pane(), "menuLevelContrast"), "Hide"));
  EXPECT_EQ(storedInt(PrefKey::menuLevelContrast), 3);
  EXPECT_EQ(contrastSliders(), 0u);
  // The same grid object, so the pane itself was not rebuilt.
  EXPECT_EQ(pane().gridView, grid);
  // The icon option flips its setting without a rebuild either.
  ASSERT_TRUE(click(pane(), "Show advanced customization options"));
  // The grid is read again after opening the advanced section, so only the icon click is compared.
  grid = pane().gridView;
  ASSERT_TRUE(click(pane(), "Match menu icon with main display icon"));
  EXPECT_TRUE(stored(PrefKey::matchMenuIconWithDisplay));
  EXPECT_EQ(pane().gridView, grid);
  EXPECT_EQ(control(pane(), "matchMenuIconWithDisplay")->state, platform::ControlState::on);
}

TEST_F(AppMenuPane, ResetPutsEveryLevelBackIncludingThoseWithoutAPopUp) {
  show();
  // With the Tools menu closable rather than collapsible, the Check For Updates row is not built.
  prefs().set(prefsKey(PrefKey::collapseToolsMenuToIconRow), false);
  refreshSettingsPanes();
  ASSERT_FALSE(has("menuLevelCheckForUpdates"));
  // Every key gets a level that is not its default: rows defaulting to Hide get 1, the rest get 3.
  // Volume is then removed to check an absent key.
  for (auto& row : kLevels) prefs().set(row.key, std::int64_t{row.level == 3 ? 1 : 3});
  prefs().remove("menuLevelVolume");

  ASSERT_TRUE(click(pane(), "Reset Display/Dummy Menu Layout"));
  // Reset writes the default for every key in the table, including the row that has no pop-up.
  for (auto& row : kLevels) EXPECT_EQ(prefs().integerForKey(row.key), row.level) << row.key;
  // Contrast defaults to 3, so its pop-up shows Hide again.
  EXPECT_EQ(control<platform::PopUpButton>(pane(), "menuLevelContrast")->titleOfSelectedItem(), "Hide");
}

TEST_F(AppMenuPane, RowsComeAndGoWithTheSettingsThatGateThem) {
  show();
  struct Case {
    const char* section;     // the disclosure that shows the checkbox
    const char* checkbox;
    PrefKey key;             // stored inverted: checking stores false
    const char* dependent;   // shown exactly while the key holds `shownWhen`
    bool shownWhen;
  };
  const std::vector<Case> cases = {
      {"Show advanced customization options", "Make Tools menu collapsible instead of closable",
       PrefKey::collapseToolsMenuToIconRow, "menuLevelCheckForUpdates", true},
      {"Show resolution slider settings", "Show percentage for scalable displays",
       PrefKey::doNotUsePercentageForResolutionSlider, "resolutionSliderAsMagnificationLevel", false},
      {"Show resolution slider settings", "Show and snap to slider markers for favorites and special resolutions",
       PrefKey::disableSliderDots, "showSliderDotsAlways", false},
  };
  for (auto& c : cases) {
    // Opens the section only if the checkbox is not built yet. The two slider cases share a
    // section, so the second case finds it open.
    if (!has(c.checkbox)) {
      ASSERT_TRUE(click(pane(), c.section)) << c.section;
    }
    // Two clicks check both directions and leave the key as it started.
    for (int i = 0; i < 2; ++i) {
      const bool before = stored(c.key);
      // The checkbox is inverted: it shows on while its key is false.
      EXPECT_EQ(control(pane(), c.checkbox)->state == platform::ControlState::on, !before) << c.checkbox;
      EXPECT_EQ(has(c.dependent), before == c.shownWhen) << c.dependent;
      ASSERT_TRUE(click(pane(), c.checkbox));
      EXPECT_EQ(stored(c.key), !before) << c.checkbox;
      EXPECT_EQ(has(c.dependent), !before == c.shownWhen) << c.dependent;
    }
  }
  // Both open sections are boxed now.
  EXPECT_EQ(linesWith(dump(pane()), "box rows").size(), 2u);
}

TEST_F(AppMenuPane, AnInvertedCheckboxIsOnWhileItsKeyIsFalse) {
  show();
  ASSERT_TRUE(click(pane(), "Show advanced customization options"));
  prefs().set(prefsKey(PrefKey::hideHeaderWithOneDevice), false);
  refreshSettingsPanes();
  // The stored false shows the box on.
  EXPECT_EQ(control(pane(), "hideHeaderWithOneDevice")->state, platform::ControlState::on);
  ASSERT_TRUE(click(pane(), "Show header when only one device is present"));
  // Clicking it stores true and turns it off.
  EXPECT_TRUE(stored(PrefKey::hideHeaderWithOneDevice));
  EXPECT_EQ(control(pane(), "hideHeaderWithOneDevice")->state, platform::ControlState::off);
}

TEST_F(AppMenuPane, TheSymbolNameFieldStoresWhatIsTypedAnEmptyTextToo) {
  show();
  // The default icon name, kept to check the fallback.
  const std::string appIcon = statusItem->button()->imageName();
  ASSERT_TRUE(click(pane(), "Show advanced customization options"));
  // The name field is built only once the symbol option is on.
  ASSERT_FALSE(has("appMenuIconSFSymbolName"));
  ASSERT_TRUE(click(pane(), "Custom SF Symbol app icon"));
  EXPECT_TRUE(stored(PrefKey::isAppMenuIconSFSymbol));
  auto field = [&] { return control<platform::TextField>(pane(), "appMenuIconSFSymbolName"); };
  ASSERT_TRUE(field());
  ASSERT_TRUE(platform::sim::typeInto(*field(), "face.smiling"));
  EXPECT_EQ(prefs().stringForKey("appMenuIconSFSymbolName"), "face.smiling");
  EXPECT_EQ(field()->stringValue, "face.smiling");
  EXPECT_EQ(statusItem->button()->imageName(), "face.smiling");
  // An empty text is stored as an empty string, not removed.
  ASSERT_TRUE(platform::sim::typeInto(*field(), ""));
  EXPECT_TRUE(prefsExists(PrefKey::appMenuIconSFSymbolName));
  EXPECT_EQ(prefs().stringForKey("appMenuIconSFSymbolName"), "");
  EXPECT_EQ(statusItem->button()->imageName(), appIcon);  // the icon falls back
}

TEST_F(AppMenuPane, TheHierarchicalRowsNeedMacOS13AndTheSymbolRowsMacOS11) {
  for (auto [system, hierarchical, symbol] : std::vector<std::tuple<int, bool, bool>>{
           {10, false, false}, {11, false, true}, {12, false, true}, {13, true, true}}) {
    // Each pass restarts the machine and the app's globals, so each version applies to a new
    // launch.
    startMachine();
    resetAppGlobals();
    show(system);
    // Both options are forced on, so only the system version can hide these rows.
    prefs().set(prefsKey(PrefKey::showAdvancedMenuCustomization), true);
    prefs().set(prefsKey(PrefKey::isAppMenuIconSFSymbol), true);
    refreshSettingsPanes();
    EXPECT_EQ(has("disableHeaderHierarchicalRendering"), hierarchical) << system;
    EXPECT_EQ(has("isHierarchicalRendering"), hierarchical) << system;
    EXPECT_EQ(has("isAppMenuIconSFSymbol"), symbol) << system;
    EXPECT_EQ(has("appMenuIconSFSymbolName"), symbol) << system;
  }
}

TEST_F(AppMenuPane, HidingTheMenuIconHidesAndShowsTheStatusItemAtOnce) {
  show();
  ASSERT_TRUE(statusItem->isVisible);
  ASSERT_TRUE(click(pane(), "Hide menu icon"));
  EXPECT_TRUE(stored(PrefKey::hideMenuIcon));
  // The status item hides at once, with no relaunch.
  EXPECT_FALSE(statusItem->isVisible);
  EXPECT_EQ(control(pane(), "hideMenuIcon")->state, platform::ControlState::on);
  ASSERT_TRUE(click(pane(), "Hide menu icon"));
  EXPECT_FALSE(stored(PrefKey::hideMenuIcon));
  EXPECT_TRUE(statusItem->isVisible);
}

TEST_F(AppMenuPane, ARebuildKeepsTheScrollPositionFromTheTop) {
  show();
  auto& scroll = *pane().scrollerView;
  auto fromTop = [&] {
    // Measures from the document's top to the top of the visible rect. y grows upward, so this is
    // the height minus maxY.
    return pane().scrolledView->frame().size.height - scroll.documentVisibleRect().maxY();
  };
  // For example, height 2000 with 600 visible scrolls to y 1100; maxY is then 1700, so fromTop is
  // 300.
  scroll.scrollTo({0, pane().scrolledView->frame().size.height - scroll.documentVisibleRect().size.height - 300});
  ASSERT_EQ(fromTop(), 300);
  const double before = pane().scrolledView->frame().size.height;
  ASSERT_TRUE(click(pane(), "Show resolution slider settings"));
  // Opening the section makes the document taller, yet the distance from the top is kept, not the
  // y offset.
  EXPECT_GT(pane().scrolledView->frame().size.height, before);
  EXPECT_EQ(fromTop(), 300);
  // A second rebuild, from a checkbox inside the opened section, keeps the same distance from the
  // top.
  ASSERT_TRUE(click(pane(), "Show slider labels"));
  EXPECT_EQ(fromTop(), 300);
}

}  // namespace
}  // namespace orvane_test
