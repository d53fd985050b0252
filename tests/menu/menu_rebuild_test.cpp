// The whole rebuild of the status menu on a launched app: the entries and
// their order, headers with a single device, menu levels and the in-place
// unfolding of the items shown only when expanded, the tools section.
#include <gtest/gtest.h>

#include "base/prefs.h"
#include "menu/menu_bottom_icons.h"
#include "menu/menu_order.h"
#include "menu_fixture.h"
#include "platform/widgets/recording_context.h"
#include "ui/menu_view_more_options.h"
#include "virtual/dummy.h"
#include "support/recorded.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }
void setInt(PrefKey key, std::int64_t value) { orvane::prefs().set(orvane::prefsKey(key), value); }

using MenuRebuild = StatusMenuTest;

// The display submenus' levels at "not built": only the sliders are left.
void hideDisplaySubmenus() {
  for (PrefKey key : {PrefKey::menuLevelColortable, PrefKey::menuLevelDDCAdjustments, PrefKey::menuLevelDDCInput})
    setInt(key, 3);
}

TEST_F(MenuRebuild, EntriesInNameOrderThenToolsAndTheBottomRow) {
  hideEntrySubmenus();
  launchApp();
  hideDisplaySubmenus();
  orvane::updateMenu();
  const auto all = items();
  ASSERT_FALSE(all.empty());
  EXPECT_TRUE(all.front()->isHidden);
  EXPECT_EQ(imageOf(*all.front()), "rectangle.and.pencil.and.ellipsis");
  EXPECT_EQ(headerTitles(), (std::vector<std::string>{"Color LCD", "Norvik 27Q", "Tevra TV", "Tools"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<orvane::MenuViewBottomIcons>(all.back()->view()));
  // Each display shows its sliders (brightness, volume where it has one,
  // resolution) at level 1, tagged with the display's tag number.
  const auto tag = std::to_string(display(2)->tagNumber);
  const auto norvik = entryItems("Norvik 27Q");
  ASSERT_EQ(norvik.size(), 3u);
  for (auto& item : norvik) EXPECT_EQ(item->identifier, "l," + tag + ",37.0");
  // A rebuild replaces every item.
  orvane::updateMenu();
  EXPECT_NE(entryAt(items(), 2, "status menu item"), entryAt(all, 2, "status menu item"));
  EXPECT_EQ(items().size(), all.size());
}

TEST_F(MenuRebuild, DisplayOrderPutsRealDisplaysFirstThenPrefixAndNameThenUuid) {
  using orvane::Display;
  using orvane::IsDummy;
  using orvane::IsVirtual;
  auto make = [](std::uint32_t id, std::optional<std::string> uuid, std::string name, IsDummy dummy = IsDummy::no) {
    return std::make_shared<Display>(id, std::move(uuid), std::move(name), 1, 2, id, IsVirtual::no, dummy,
                                     std::nullopt);
  };
  auto zeta = make(11, "U1", "Zeta");
  auto alpha = make(12, "U2", "Alpha");
  orvane::prefs().set(zeta->prefsKey(PrefKey::orderingString), std::string("1"));
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*zeta, *alpha));  // "1ZETA" before "ALPHA"
  EXPECT_FALSE(orvane::isDisplayOrderedBefore(*alpha, *zeta));

  auto twinB = make(13, "B", "Twin");
  auto twinA = make(14, "A", "Twin");
  auto twinNone = make(15, std::nullopt, "Twin");
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*twinA, *twinB));
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*twinNone, *twinA));  // "-" before "A"
  EXPECT_FALSE(orvane::isDisplayOrderedBefore(*twinA, *make(16, "A", "Twin")));

  // A decomposed name sorts as the composed one: the uuid decides between them.
  auto decomposed = make(17, "D2", "E\u0301mile");
  auto composed = make(18, "D1", "\u00c9mile");
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*composed, *decomposed));
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*make(19, "D9", "Zed"), *decomposed));

  // The prefix is upper-cased with the name: "aZ" sorts as "AZ", before "B".
  auto prefixed = make(21, "P1", "Z");
  orvane::prefs().set(prefixed->prefsKey(PrefKey::orderingString), std::string("a"));
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*prefixed, *make(22, "P2", "B")));

  auto virtualOne = make(20, "V", "Aaa", IsDummy::yes);
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*zeta, *virtualOne));
  EXPECT_FALSE(orvane::isDisplayOrderedBefore(*virtualOne, *alpha));
}

TEST_F(MenuRebuild, AConnectedVirtualDisplayShowsOnceAfterTheDisplaysDisconnectedOnesLast) {
  launchApp();
  auto named = [](std::uint32_t serial, const std::string& name) {
    auto dummy = orvane::Dummy::init(16, 9, 0, serial, orvane::Dummy::InitialConnection::disconnected, std::nullopt);
    EXPECT_TRUE(orvane::addDevice(dummy));
    if (!name.empty()) orvane::prefs().set(dummy->prefsKey(PrefKey::customName), name);
    orvane::prefs().set(dummy->prefsKey(PrefKey::isConnected), false);
    return dummy;
  };
  auto beta = named(21, "Beta");
  auto plainLater = named(22, "");
  auto plainEarlier = named(23, "");
  auto alpha = named(24, "Alpha");
  auto connected = named(25, "Aardvark");
  ASSERT_TRUE(connected->connect(orvane::Dummy::ConnectIf::always));
  advance(1.5);  // the pass that finds the new display
  EXPECT_EQ(headerTitles(), (std::vector<std::string>{"Color LCD", "Norvik 27Q", "Tevra TV", "Aardvark", "Alpha",
                                                      "Beta", "Dummy 16:9", "Dummy 16:9", "Tools"}));
  // Equal names: the smaller tag number first.
  const auto all = headers();
  EXPECT_EQ(entryAt(all, 6, "header")->tagNumber, plainLater->tagNumber);
  EXPECT_EQ(entryAt(all, 7, "header")->tagNumber, plainEarlier->tagNumber);
  // The connected one's header is its display's.
  EXPECT_NE(entryAt(all, 3, "header")->tagNumber, connected->tagNumber);
}

TEST_F(MenuRebuild, EntriesSortByUpperCasedNamesWhoseFirstLetterChangesToo) {
  launchApp();
  // Disconnected dummies, after the displays, by their keys: ALPHA, BETA, SSA,
  // SZ, then È (U+00C8) before É (U+00C9), whatever the case or the bytes of the names.
  for (auto [serial, name] : {std::pair{41u, "\u00c9clair"}, std::pair{42u, "Sz"}, std::pair{43u, "\u00e8ve"},
                              std::pair{44u, "Beta"}, std::pair{45u, "\u00dfa"}, std::pair{46u, "alpha"}}) {
    auto dummy = orvane::Dummy::init(16, 9, 0, serial, orvane::Dummy::InitialConnection::disconnected, std::nullopt);
    ASSERT_TRUE(orvane::addDevice(dummy));
    orvane::prefs().set(dummy->prefsKey(PrefKey::customName), std::string(name));
  }
  orvane::updateMenu();
  EXPECT_EQ(headerTitles(), (std::vector<std::string>{"Color LCD", "Norvik 27Q", "Tevra TV", "alpha", "Beta",
                                                      "\u00dfa", "Sz", "\u00e8ve", "\u00c9clair", "Tools"}));

  // Displays by the same keys.
  auto make = [](std::uint32_t id, std::string name) {
    return std::make_shared<orvane::Display>(id, "U" + std::to_string(id), std::move(name), 1, 2, id,
                                             orvane::IsVirtual::no, orvane::IsDummy::no, std::nullopt);
  };
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*make(21, "\u00e8ve"), *make(22, "\u00c9clair")));
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*make(23, "\u00dfa"), *make(24, "Sz")));
  EXPECT_TRUE(orvane::isDisplayOrderedBefore(*make(25, "alpha"), *make(26, "Beta")));
}

class MenuWithOneDisplay : public MenuRebuild {
 protected:
  std::string machineFile() const override { return "laptop_alone.json"; }
};

TEST_F(MenuWithOneDisplay, HeadersOffShowTheEntryWithoutHeaderAfterASpacer) {
  setBool(PrefKey::hideHeaderWithOneDevice, true);
  launchApp();
  const auto all = items();
  ASSERT_GE(all.size(), 3u);
  EXPECT_TRUE(all[0]->isHidden);
  EXPECT_EQ(viewOf(all[1])->frame(), platform::makeRect(0, 0, 1, 5));
  EXPECT_EQ(headerTitles(), std::vector<std::string>{"Tools"});  // the tools keep their header
  EXPECT_EQ(all[2]->identifier, "l," + std::to_string(display(1)->tagNumber) + ",37.0");
  EXPECT_TRUE(std::dynamic_pointer_cast<orvane::MenuViewBottomIcons>(all.back()->view()));
}

TEST_F(MenuRebuild, ADisplayHiddenFromTheMenuStillCountsForTheHeaders) {
  setBool(PrefKey::hideHeaderWithOneDevice, true);
  launchApp();
  for (std::uint32_t id : {2u, 4u}) orvane::prefs().set(display(id)->prefsKey(PrefKey::isHiddenFromMenu), true);
  orvane::updateMenu();
  EXPECT_EQ(headerTitles(), (std::vector<std::string>{"Color LCD", "Tools"}));
}

TEST_F(MenuRebuild, ExpandedOnlyItemsFoldAndUnfoldInPlace) {
  hideEntrySubmenus();
  launchApp();
  hideDisplaySubmenus();
  for (PrefKey key : {PrefKey::menuLevelBrightness, PrefKey::menuLevelVolume, PrefKey::menuLevelResolution})
    setInt(key, 2);
  orvane::updateMenu();
  const auto before = items();
  auto norvik = entryItems("Norvik 27Q");
  ASSERT_EQ(norvik.size(), 4u);  // three slider rows and the more-options row
  auto row = std::dynamic_pointer_cast<orvane::MenuViewMoreOptions>(norvik.back()->view());
  ASSERT_TRUE(row);
  auto heights = [&] {
    std::vector<double> out;
    for (std::size_t i = 0; i < 3; ++i) out.push_back(viewOf(norvik[i])->frame().size.height);
    return out;
  };
  EXPECT_EQ(heights(), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(norvik[0]->identifier, "m," + std::to_string(display(2)->tagNumber) + ",37.0");
  const auto key = display(2)->prefsKey(PrefKey::isMoreOptions);

  row->clickableButton->performClick();
  EXPECT_EQ(heights(), (std::vector<double>{37, 37, 37}));
  EXPECT_TRUE(orvane::prefs().boolForKey(key));
  EXPECT_EQ(row->clickableButton->image->name, "chevron.compact.up");
  EXPECT_EQ(row->clickableButton->image->accessibilityDescription, "Less...");
  // The other displays stay folded.
  EXPECT_EQ(viewOf(firstRecorded(entryItems("Tevra TV"), "the entry \"Tevra TV\""))->frame().size.height, 0);

  row->clickableButton->performClick();
  EXPECT_EQ(heights(), (std::vector<double>{0, 0, 0}));
  EXPECT_FALSE(orvane::prefs().boolForKey(key));
  EXPECT_EQ(row->clickableButton->image->name, "chevron.compact.down");
  EXPECT_EQ(items(), before);  // the same item objects: no rebuild

  // The next rebuild keeps the stored state; level 3 builds nothing.
  row->clickableButton->performClick();
  setInt(PrefKey::menuLevelVolume, 3);
  orvane::updateMenu();
  norvik = entryItems("Norvik 27Q");
  ASSERT_EQ(norvik.size(), 3u);
  EXPECT_EQ(heights().size(), 3u);
  EXPECT_EQ(viewOf(norvik[0])->frame().size.height, 37);
  EXPECT_EQ(viewOf(norvik[1])->frame().size.height, 37);
}

TEST_F(MenuRebuild, ToolsCollapseIntoTheIconRowAndTheRowShadesUnderACollapsedEntry) {
  setBool(PrefKey::collapseToolsMenuToIconRow, true);
  setBool(PrefKey::isToolsMenuCollapsed, true);
  launchApp();
  EXPECT_EQ(headerTitles(), (std::vector<std::string>{"Color LCD", "Norvik 27Q", "Tevra TV"}));
  auto bottom = viewAs<orvane::MenuViewBottomIcons>(viewOf(lastRecorded(items(), "the status menu")), "bottom row");
  EXPECT_FALSE(bottom->previousCollapsed);
  platform::RecordingContext nothing;
  bottom->draw(bottom->bounds(), nothing);
  EXPECT_TRUE(nothing.ops().empty());

  // The last entry collapsed: the row shades its top edge.
  orvane::prefs().set(display(4)->prefsKey(PrefKey::isMenuCollapsed), true);
  orvane::updateMenu();
  bottom = viewAs<orvane::MenuViewBottomIcons>(viewOf(lastRecorded(items(), "the status menu")), "bottom row");
  EXPECT_TRUE(bottom->previousCollapsed);
  platform::RecordingContext shading;
  bottom->draw(bottom->bounds(), shading);
  ASSERT_EQ(shading.ops().size(), 4u);
  EXPECT_EQ(shading.ops()[3].rect, platform::makeRect(0, 31, 251, 4));

  // The row's tools button opens the section again.
  auto tools = entryAt(bottomButtons(), 1, "bottom-row button");
  EXPECT_EQ(tools->imageName(), "ellipsis.circle");
  tools->performClick();
  EXPECT_FALSE(orvane::prefs().boolForKey(orvane::prefsKey(PrefKey::isToolsMenuCollapsed)));
  EXPECT_EQ(lastRecorded(headerTitles(), "the header titles"), "Tools");
  EXPECT_EQ(entryAt(bottomButtons(), 1, "bottom-row button")->imageName(), "ellipsis.circle.fill");
}

TEST_F(MenuRebuild, MenuFontFollowsTheLightFontsSetting) {
  setBool(PrefKey::isLightMenuFonts, true);
  launchApp();
  EXPECT_EQ(orvane::statusMenu()->font, platform::Font::systemFont(13, platform::FontWeight::light));
  EXPECT_TRUE(loggedContains("Menu update"));
}

}  // namespace
}  // namespace orvane_test
