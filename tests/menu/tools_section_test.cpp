// The tools section: its items by settings, the presets of "Create New Dummy"
// with the displays they match, "Manage Dummies" by the state of the virtual
// displays, and "System Colors" with its warnings.
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "controls/blue_light.h"
#include "menu/tools_section.h"
#include "menu/tools_submenus.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "submenu_fixture.h"
#include "ui/controller_slider.h"
#include "virtual/dummy.h"
#include "virtual/dummy_definitions.h"
#include "virtual/dummy_services.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using Lines = std::vector<std::string>;

// Only stores the value under the key's prefs name. The tests below call orvane::updateMenu()
// afterwards so the menu is rebuilt from it.
void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }
// Levels are stored as std::int64_t, the same type SubmenuTest::SetUp writes.
void setLevel(PrefKey key, std::int64_t level) { orvane::prefs().set(orvane::prefsKey(key), level); }

// On the status menu's machine: 1 the laptop panel (3072x1920), 2 a monitor
// (3840x2160), 4 a television (1920x1080).
class ToolsSection : public SubmenuTest {
 protected:
  // The titles of the section's items shown below its header; its more-options row as "(more)".
  static Lines toolsTitles() {
    Lines out;
    // Hidden items are skipped, so items that a level of 2 folds away do not appear until the
    // more-options setting shows them.
    for (auto& item : entryItems("Tools")) {
      if (item->isHidden) continue;
      // A row counts as the more-options row if any of its button subviews has the action
      // "moreOptionsClicked:". The || keeps the flag set once a later button fails to match.
      bool more = false;
      if (item->view())
        for (auto& sub : item->view()->subviews())
          if (auto button = std::dynamic_pointer_cast<platform::Button>(sub))
            more = more || button->action == "moreOptionsClicked:";
      out.push_back(more ? "(more)" : item->displayedTitle());
    }
    return out;
  }
  // The file and line defaults are forwarded, so a failed lookup reports the calling test's line
  // rather than this helper's.
  static std::shared_ptr<platform::MenuItem> toolsItem(const std::string& title, const char* file = __builtin_FILE(),
                                                       int line = __builtin_LINE()) {
    return entryItem("Tools", title, file, line);
  }
  // findEntryItem gives null on absence instead of failing the test, so absence can be asserted.
  static bool hasToolsItem(const std::string& title) { return findEntryItem("Tools", title) != nullptr; }
};

TEST_F(ToolsSection, ItemsFollowTheirLevelsTheIconRowAndTheAccessibilityTrust) {
  // First launch: every tools level is 1 and the tools fold into the icon row.
  EXPECT_EQ(toolsTitles(), (Lines{"Create New Dummy", "System Colors", "Set Up Accessibility", "Check for Updates"}));
  // The identifiers are compared exactly as they stand. "Set Up Accessibility" has none because it
  // is not part of the icon row.
  for (const char* title : {"Create New Dummy", "System Colors", "Check for Updates"})
    EXPECT_EQ(toolsItem(title)->identifier, "l,0") << title;
  EXPECT_EQ(toolsItem("Set Up Accessibility")->identifier, std::nullopt);
  EXPECT_EQ(toolsItem("Set Up Accessibility")->action, "checkAccessibilityPrivileges:");
  EXPECT_EQ(imageOf(*toolsItem("Set Up Accessibility")), "keyboard.badge.ellipsis");
  EXPECT_EQ(imageOf(*toolsItem("Check for Updates")), "arrow.triangle.2.circlepath");

  // "Check for Updates" reaches the updater: the person sees a check.
  const int checks = platform::sim::updaterRecord().userChecks;
  // The menu is popped up first because selectItem acts as the person does, the same order
  // chooseInEntry uses.
  orvane::statusItem->popUpMenu();
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::selectItem(toolsItem("Check for Updates"))));
  EXPECT_EQ(platform::sim::updaterRecord().userChecks, checks + 1);

  // Trusted, or with neither media-key kind taken, nothing to set up.
  platform::sim::setAccessibilityTrusted(true);
  orvane::updateMenu();
  EXPECT_FALSE(hasToolsItem("Set Up Accessibility"));
  // Trust is reset before the two media-key modes are set, so the second absence comes from the
  // modes alone.
  platform::sim::setAccessibilityTrusted(false);
  orvane::prefs().set(orvane::prefsKey(PrefKey::videoMediaKeyAssumeControlMode), std::int64_t{1});
  orvane::prefs().set(orvane::prefsKey(PrefKey::audioMediaKeyAssumeControlMode), std::int64_t{1});
  orvane::updateMenu();
  EXPECT_FALSE(hasToolsItem("Set Up Accessibility"));

  // Level 3 builds no item; level 2 folds it away behind the section's more-options row.
  setLevel(PrefKey::menuLevelCreateNewDummy, 3);
  setLevel(PrefKey::menuLevelBlueLight, 2);
  orvane::updateMenu();
  // Create New Dummy is gone at level 3. System Colors is at level 2 and is hidden, so toolsTitles
  // skips it and only the update check and the more-options row are left.
  EXPECT_EQ(toolsTitles(), (Lines{"Check for Updates", "(more)"}));
  // The folded item still exists in the menu and can be found; only its identifier differs.
  EXPECT_EQ(toolsItem("System Colors")->identifier, "m,0");
  setBool(PrefKey::isToolsMoreOptions, true);
  orvane::updateMenu();
  // With more options shown, the level-2 item reappears above the update check.
  EXPECT_EQ(toolsTitles(), (Lines{"System Colors", "Check for Updates", "(more)"}));

  // Without the icon row the bottom row offers the update check instead.
  setBool(PrefKey::collapseToolsMenuToIconRow, false);
  orvane::updateMenu();
  // Turning the icon row off drops "Check for Updates" from the section, leaving System Colors and
  // the more-options row.
  EXPECT_EQ(toolsTitles(), (Lines{"System Colors", "(more)"}));
}

TEST_F(ToolsSection, ACollapsedSectionIsItsHeaderAlone) {
  setBool(PrefKey::collapseToolsMenuToIconRow, false);
  setBool(PrefKey::isToolsMenuCollapsed, true);
  orvane::updateMenu();
  EXPECT_TRUE(findHeader("Tools"));
  EXPECT_TRUE(entryItems("Tools").empty());

  // Both lists are emptied so that what makeToolsSection adds can be counted on its own.
  orvane::menuItems().clear();
  orvane::menuViews().clear();
  // True means the section is collapsed, and the header is then the only item built.
  EXPECT_TRUE(orvane::makeToolsSection(false));
  ASSERT_EQ(orvane::menuItems().size(), 1u);
  EXPECT_EQ(viewOf(orvane::menuItems()[0])->kind(), "menuViewHeader");
  setBool(PrefKey::isToolsMenuCollapsed, false);
  orvane::menuItems().clear();
  // Only menuItems is cleared here; the count check needs nothing more.
  EXPECT_FALSE(orvane::makeToolsSection(false));
  EXPECT_GT(orvane::menuItems().size(), 1u);
}

TEST_F(ToolsSection, PresetTitlesNameTheLastDisplayOfTheirShape) {
  struct Shown {
    std::string name;
    std::uint32_t pixelWidth, pixelHeight;
  };
  struct Case {
    std::vector<Shown> displays;
    std::int64_t preset;
    std::string title;
  };
  // For example, 2560x1440 is 1.78, which is 16/9, so preset 10 matches. Preset 110 matches the
  // same display turned to 1440x2560. Preset 20 is 16:10, or 1.6, so it matches nothing.
  const Case cases[] = {
      {{{"Studio", 2560, 1440}}, 10, "16:9 - HD/4K/5K/6K - Matches Studio"},
      {{{"Studio", 2560, 1440}}, 110, "9:16 (HD/4K/5K/6K - Portrait) - Matches Studio Rotated"},
      {{{"Studio", 2560, 1440}}, 20, "16:10 - W*XGA"},
      {{{"Studio", 2560, 1440}, {"Office", 3840, 2160}}, 10, "16:9 - HD/4K/5K/6K - Matches Office and More"},
      {{{"Studio", 2560, 1440}, {"Tall", 1440, 2560}}, 10,
       "16:9 - HD/4K/5K/6K - Matches Tall and More, Some Rotated"},
      // Turned displays are looked at after the upright ones, wherever they are listed.
      {{{"Tall", 1440, 2560}, {"Studio", 2560, 1440}}, 10,
       "16:9 - HD/4K/5K/6K - Matches Tall and More, Some Rotated"},
      {{{"Tall", 1440, 2560}, {"Taller", 2160, 3840}}, 10, "16:9 - HD/4K/5K/6K - Matches Taller and More Rotated"},
      // A square shape turned is itself: counted once.
      {{{"Cube", 1200, 1200}}, 100, "1:1 - Square - Matches Cube"},
      // 132.5 rounds away from zero to the 133 of 4:3.
      {{{"Half", 265, 200}}, 30, "4:3 - VGA - Matches Half"},
      {{{"Half", 265, 200}}, 340, "4:3 - iPad - Matches Half"},
      // A display without a height (or without any size) has no shape.
      {{{"Flat", 2560, 0}}, 10, "16:9 - HD/4K/5K/6K"},
      {{{"Flat", 2560, 0}}, 110, "9:16 (HD/4K/5K/6K - Portrait)"},
      {{{"Blank", 0, 0}}, 100, "1:1 - Square"},
      {{{"Flat", 2560, 0}, {"Studio", 2560, 1440}}, 10, "16:9 - HD/4K/5K/6K - Matches Studio"},
      {{}, 10, "16:9 - HD/4K/5K/6K"},
  };
  // The machine's display ids in order, so a case can list at most three displays.
  const std::uint32_t ids[] = {1, 2, 4};
  for (const auto& c : cases) {
    std::vector<std::shared_ptr<orvane::Display>> displays;
    for (std::size_t i = 0; i < c.displays.size(); ++i) {
      // The machine's display is reused with its name and current mode overwritten, so the case
      // alone decides the shape.
      auto d = display(ids[i]);
      d->name = c.displays[i].name;
      d->currentMode.pixelWidth = c.displays[i].pixelWidth;
      d->currentMode.pixelHeight = c.displays[i].pixelHeight;
      displays.push_back(d);
    }
    const auto preset = entryAt(orvane::dummyDefinitions(), c.preset, "dummy preset");
    // Only the displays of this case are passed; when two match, the title names the last one and
    // adds "and More".
    EXPECT_EQ(orvane::presetTitle(preset.description, preset.aspectWidth, preset.aspectHeight, displays), c.title);
  }
  // The shown name is the custom one when set; the app's own virtual displays never match.
  auto studio = display(1);
  studio->currentMode.pixelWidth = 2560;
  studio->currentMode.pixelHeight = 1440;
  // The custom name is stored under the display's own prefs key.
  orvane::prefs().set(studio->prefsKey(PrefKey::customDisplayedName), std::string("Desk"));
  const auto preset = entryAt(orvane::dummyDefinitions(), 10, "dummy preset");
  EXPECT_EQ(orvane::presetTitle(preset.description, 16, 9, {studio}), "16:9 - HD/4K/5K/6K - Matches Desk");
  // Marking the same display as a dummy removes the match, although its size is unchanged.
  studio->isDummy = true;
  EXPECT_EQ(orvane::presetTitle(preset.description, 16, 9, {studio}), "16:9 - HD/4K/5K/6K");
}

TEST_F(ToolsSection, CreateNewDummyListsThePresetsCustomAndEveryRealDisplay) {
  auto holder = toolsItem("Create New Dummy");
  ASSERT_TRUE(holder);
  EXPECT_EQ(imageOf(*holder), "plus.rectangle.on.rectangle");
  // The holder has no action of its own; only its submenu's items act.
  EXPECT_EQ(holder->action, std::nullopt);
  // The monitor and the television are both 16:9, so the 16:9 rows name the last one and add "and
  // More". The 3072x1920 panel is 16:10 and matches its rows alone.
  const Lines presets{"16:9 - HD/4K/5K/6K - Matches Tevra TV and More",
                      "16:10 - W*XGA - Matches Color LCD",
                      "4:3 - VGA",
                      "17:9 - 4K-DCI",
                      "---",
                      "21.3:9 - UW-HD/4K/5K",
                      "21.5:9 - UW-QHD",
                      "24:10 - UW-QHD+",
                      "32:10 - D-W*XGA",
                      "32:9 - D-HD/QHD",
                      "---",
                      "1:1 - Square",
                      "---",
                      "9:16 (HD/4K/5K/6K - Portrait) - Matches Tevra TV and More Rotated",
                      "10:16 (W*XGA - Portrait) - Matches Color LCD Rotated",
                      "12:16 (VGA - Portrait)",
                      "9:17 (4K-DCI - Portrait)",
                      "---",
                      "3:2 - Photography",
                      "5:4 - Photography",
                      "---",
                      "4:3 - iPad",
                      "15.2:10 - iPad Mini 2021",
                      "14.4:10 - iPad Air 2020",
                      "14.3:10 - iPad Pro 11\"",
                      "---",
                      "Custom Aspect Ratio",
                      "---"};
  Lines expected = presets;
  // After the final separator there is one association row per display of the machine.
  for (const char* name : {"Color LCD", "Norvik 27Q", "Tevra TV"})
    expected.push_back(std::string("Create and Associate to ") + name);
  EXPECT_EQ(titles(holder), expected);

  const std::pair<std::int64_t, const char*> images[] = {{10, "rectangle"},           {100, "square"},
                                                         {110, "rectangle.portrait"}, {370, "ipad.landscape"}};
  for (auto [key, image] : images) {
    std::shared_ptr<platform::MenuItem> item;
    // Items are found by tag, because their titles change with the matches; if tags repeated, the
    // last item would win.
    for (auto& i : submenuOf(holder)->items())
      if (i->tag == key) item = i;
    ASSERT_TRUE(item) << key;
    EXPECT_EQ(item->action, "createDummy:");
    EXPECT_EQ(imageOf(*item), image);
  }
  auto custom = itemTitled(holder, "Custom Aspect Ratio");
  EXPECT_EQ(custom->action, "createCustomDummy:");
  // The custom row carries tag 0.
  EXPECT_EQ(custom->tag, 0);
  EXPECT_EQ(imageOf(*custom), "rectangle.expand.vertical");
  for (std::uint32_t id : {1u, 2u, 4u}) {
    auto item = itemTitled(holder, "Create and Associate to " + display(id)->displayedName());
    // The tag is the display's tagNumber, which links the row to its display.
    EXPECT_EQ(item->tag, display(id)->tagNumber);
    EXPECT_EQ(item->action, "createDummyForDisplay:");
    EXPECT_EQ(imageOf(*item), "wand.and.stars");
  }

  // No display present: no match and nothing to associate with.
  for (std::uint32_t id : {1u, 2u, 4u}) display(id)->isMemento = true;
  orvane::updateMenu();
  Lines bare;
  // find gives npos when a title has no match, and substr(0, npos) keeps the whole title.
  // Separators therefore stay, including the trailing one, even though no association rows follow
  // it.
  for (const auto& title : presets) bare.push_back(title.substr(0, title.find(" - Matches")));
  EXPECT_EQ(titles(toolsItem("Create New Dummy")), bare);

  // Hidden menu icons: no image on the item or in its submenu.
  setBool(PrefKey::hideMenuIcons, true);
  orvane::updateMenu();
  // Fetched again after the rebuild, so the checks read the items that were just built.
  holder = toolsItem("Create New Dummy");
  EXPECT_EQ(imageOf(*holder), "");
  for (auto& item : submenuOf(holder)->items()) EXPECT_EQ(imageOf(*item), "") << item->title;
}

class ManageDummies : public ToolsSection {
 protected:
  std::shared_ptr<orvane::Dummy> addDummy(std::uint32_t serial, orvane::Dummy::InitialConnection connection) {
    // A 16:9 dummy with the given serial and initial connection, returned through addedDummy.
    return addedDummy(orvane::addDummy(16, 9, 0, serial, connection, std::nullopt));
  }
};

TEST_F(ManageDummies, OffersWhatTheConnectionsAndAssociationsAllow) {
  // With no dummies, the submenu is not built and the tools section has no entry for it.
  EXPECT_FALSE(orvane::makeManageDummiesSubmenu());
  EXPECT_FALSE(hasToolsItem("Manage Dummies"));

  using C = orvane::Dummy::InitialConnection;
  addDummy(71, C::connect);
  addDummy(72, C::connect);
  // Lets 1.1 seconds of simulated time pass after connecting, before the menu is read.
  advance(1.1);
  auto holder = toolsItem("Manage Dummies");
  ASSERT_TRUE(holder);
  EXPECT_EQ(imageOf(*holder), "rectangle.and.paperclip");
  // Two connected, unassociated dummies offer no connect row and no disassociate row.
  EXPECT_EQ(titles(holder), (Lines{"Disconnect All Dummies", "Reconnect Connected Dummies", "Discard All Dummies"}));

  // A disconnected dummy that has an association adds both the connect row and the disassociate
  // row.
  auto idle = addDummy(73, C::disconnected);
  idle->associateDisplay(*display(2));
  orvane::updateMenu();
  holder = toolsItem("Manage Dummies");
  EXPECT_EQ(titles(holder), (Lines{"Connect All Dummies", "Disconnect All Dummies", "Reconnect Connected Dummies",
                                   "Disassociate All Dummies", "Discard All Dummies"}));
  struct Expected {
    std::string title, action, image;
  };
  for (const auto& e : std::vector<Expected>{
           {"Connect All Dummies", "connectAllDummies:", "power"},
           {"Disconnect All Dummies", "disconnectAllDummies:", "power.dotted"},
           {"Reconnect Connected Dummies", "reconnectAllDummies:", "exclamationmark.arrow.triangle.2.circlepath"},
           {"Disassociate All Dummies", "disassociateAllDummies:", "link"},
           {"Discard All Dummies", "discardAllDummies:", "trash"}}) {
    auto item = itemTitled(holder, e.title);
    EXPECT_EQ(item->action, e.action) << e.title;
    EXPECT_EQ(item->tag, 0) << e.title;
    EXPECT_EQ(imageOf(*item), e.image) << e.title;
  }
  setSystem(11);
  // After system 11 is set, a freshly built submenu shows the disconnect row with the "power"
  // image.
  EXPECT_EQ(imageOf(*itemTitled(orvane::makeManageDummiesSubmenu(), "Disconnect All Dummies")), "power");

  // Disconnected ones alone: connect them or discard them. (Without its
  // association first, or the pass would connect the associated one again.)
  idle->disassociateDisplay(std::nullopt);
  orvane::statusItem->popUpMenu();
  // The holder is the one fetched before the system change; its disconnect row still carries the
  // action.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::selectItem(itemTitled(holder, "Disconnect All Dummies"))));
  advance(1.1);
  orvane::updateMenu();
  // All dummies are now disconnected and none is associated, so only connect and discard remain.
  EXPECT_EQ(titles(toolsItem("Manage Dummies")), (Lines{"Connect All Dummies", "Discard All Dummies"}));
}

class SystemColors : public ToolsSection {
 protected:
  static std::shared_ptr<platform::MenuItem> systemColors() { return toolsItem("System Colors"); }
};

TEST_F(SystemColors, TheSliderThenTheSwitchesAsTheSystemReportsThem) {
  auto holder = systemColors();
  ASSERT_TRUE(holder);
  EXPECT_EQ(imageOf(*holder), "cloud.moon");
  const auto& items = submenuOf(holder)->items();
  ASSERT_FALSE(items.empty());
  // The night-shift strength slider first, and fitted to the menu with the others.
  auto slider = required(entryAt(orvane::app->controller, orvane::Control::blueLight, "the app's controller")
                             ->recordOf(orvane::Control::blueLight)
                             .slider,
                         "night-shift slider");
  // The first row of the submenu shows the controller's own night-shift slider view.
  EXPECT_EQ(items[0]->view(), slider->view);
  const auto& sliders = orvane::menuSliders();
  // The slider is also registered among the menu's sliders.
  EXPECT_NE(std::find(sliders.begin(), sliders.end(), slider), sliders.end());
  // Titles below the slider.
  auto switches = [](const std::shared_ptr<platform::MenuItem>& h) {
    // The first title belongs to the slider row and is dropped.
    Lines all = titles(h);
    return Lines(all.begin() + 1, all.end());
  };
  EXPECT_EQ(switches(holder),
            (Lines{"Enable Night Shift", "[on] Enable True Tone", "Disable Both In HDR Mode", "---",
                   "Enable Dark Mode"}));
  EXPECT_EQ(itemTitled(holder, "Enable Night Shift")->action, "toggleBlueLight:");
  EXPECT_EQ(itemTitled(holder, "Enable True Tone")->action, "toggleTrueTone:");
  EXPECT_EQ(itemTitled(holder, "Disable Both In HDR Mode")->action, "toggleTurnOffBlueLightOnHDR:");
  EXPECT_EQ(itemTitled(holder, "Enable Dark Mode")->action, "toggleDarkMode:");
  EXPECT_EQ(imageOf(*itemTitled(holder, "Enable True Tone")), "checkmark.circle");

  // Night shift on, true tone off and out of reach, the option on, a dark system.
  platform::sim::setNightShiftFromOutside(true);
  // The second argument makes true tone unavailable, which disables its row.
  platform::sim::setTrueToneFromOutside(false, false);
  setBool(PrefKey::turnOffBlueLightOnHDR, true);
  platform::sim::setSystemAppearance(platform::AppearanceName::darkAqua);
  // Gives the changes made from outside 0.1 seconds to reach the app before the menu is rebuilt.
  advance(0.1);
  orvane::updateMenu();
  holder = systemColors();
  EXPECT_EQ(switches(holder),
            (Lines{"[on] Enable Night Shift", "Enable True Tone", "[on] Disable Both In HDR Mode", "---",
                   "[on] Enable Dark Mode"}));
  EXPECT_FALSE(itemTitled(holder, "Enable True Tone")->isEnabled);
}

TEST_F(SystemColors, AtMostOneWarningOfWhatTheHDRSwitchTurnedOff) {
  struct Case {
    bool nightShiftTurnedOff, trueToneTurnedOff, nightShiftOn, trueToneOn;
    std::string warning;  // empty: none
  };
  // A warning is given only for a switch the HDR toggle turned off and that is still off. With
  // both flags set and night shift back on, only the true-tone warning is left.
  const Case cases[] = {
      {true, true, false, false, "⚠ Both turned off by HDR toggle"},
      {true, true, true, false, "⚠ True Tone turned off by HDR toggle"},
      {true, true, false, true, "⚠ Night Shift turned off by HDR toggle"},
      {true, false, false, false, "⚠ Night Shift turned off by HDR toggle"},
      {true, false, true, false, ""},
      {false, true, false, false, "⚠ True Tone turned off by HDR toggle"},
      {false, true, false, true, ""},
      {false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    // The flags of different displays count together.
    display(2)->restoreState.blueLightWasTurnedOffByHDRSwitch = c.nightShiftTurnedOff;
    display(4)->restoreState.trueToneWasTurnedOffByHDRSwitch = c.trueToneTurnedOff;
    platform::sim::setNightShiftFromOutside(c.nightShiftOn);
    platform::sim::setTrueToneFromOutside(c.trueToneOn);
    advance(0.1);
    orvane::updateMenu();
    const auto holder = systemColors();
    ASSERT_TRUE(holder);
    const auto& items = submenuOf(holder)->items();
    // At least two items are needed, because the last two are read.
    ASSERT_GE(items.size(), 2u);
    Lines tail;
    for (auto it = items.end() - 2; it != items.end(); ++it)
      tail.push_back((*it)->isSeparatorItem() ? "---" : (*it)->displayedTitle());
    // Without a warning, the submenu ends at the dark-mode switch.
    if (c.warning.empty()) {
      EXPECT_EQ(tail.back(), "Enable Dark Mode") << c.nightShiftTurnedOff << c.trueToneTurnedOff;
      continue;
    }
    // The warning is always the last item, directly after a separator.
    EXPECT_EQ(tail, (Lines{"---", c.warning}));
    const auto& line = items.back();
    ASSERT_TRUE(line->attributedTitle);
    // The warning is drawn in 11-point type and has no image.
    EXPECT_EQ(line->attributedTitle->font->pointSize, 11);
    EXPECT_FALSE(line->image);
  }
}

// The same machine, on which the system offers no night shift.
class WithoutNightShift : public ToolsSection {
 protected:
  void SetUp() override {
    // Skips SubmenuTest::SetUp and StatusMenuTest::SetUp, so the machine booted is this edited one
    // and the submenu levels are left as they are on first launch.
    AppTest::SetUp();
    auto machine =
        platform::sim::loadMachineDescription(std::string(ORVANE_TEST_DATA_DIR) + "/machines/status_menu.json");
    ASSERT_TRUE(orvane_test::succeeded(machine));
    machine->nightShift.supported = false;
    machine->trueTone = {true, true, true};
    ASSERT_TRUE(orvane_test::succeeded(platform::sim::bootMachine(*machine)));
    // A dark system, so dark mode would be available to offer.
    platform::sim::setSystemAppearance(platform::AppearanceName::darkAqua);
    launchApp();
  }
};

TEST_F(WithoutNightShift, NoSystemColorsWhateverTrueToneAndDarkModeOffer) {
  EXPECT_FALSE(orvane::makeSystemColorsSubmenu());
  // Without night shift the whole System Colors item is dropped, while the other tools keep their
  // order.
  EXPECT_EQ(toolsTitles(), (Lines{"Create New Dummy", "Set Up Accessibility", "Check for Updates"}));
}

}  // namespace
}  // namespace orvane_test
