// The status item: its image by the settings, its menu, and the hand-over of
// the keys while the menu is open.
#include <gtest/gtest.h>

#include "base/prefs.h"
#include "menu_fixture.h"
#include "platform/sim/input.h"
#include "platform/sim/widgets.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

using StatusItem = StatusMenuTest;

std::string iconName() {
  auto image = orvane::statusItem->button()->image;
  return image ? image->name : "";
}

TEST_F(StatusItem, ShowsTheAppImageAndTheMenuUnlessHidden) {
  launchApp();
  ASSERT_TRUE(orvane::statusItem);
  EXPECT_TRUE(orvane::statusItem->isVisible);
  EXPECT_EQ(orvane::statusItem->menu, orvane::statusMenu());
  EXPECT_EQ(iconName(), "OrvaneStatus");
  EXPECT_EQ(orvane::statusItem->length, platform::kVariableStatusItemLength);
}

TEST_F(StatusItem, IsCreatedInvisibleWhenTheIconIsHidden) {
  orvane::prefs().set(orvane::prefsKey(PrefKey::hideMenuIcon), true);
  launchApp();
  EXPECT_FALSE(orvane::statusItem->isVisible);
  EXPECT_FALSE(orvane::statusItem->popUpMenu());
}

TEST_F(StatusItem, IconFollowsSymbolThenMainDisplayThenTheAppImage) {
  launchApp();
  struct Case {
    bool useSymbol;
    std::string symbol;
    bool matchDisplay;
    std::string expected;
  };
  const Case cases[] = {
      {true, "sun.max", true, "sun.max"},
      {true, "no.such.symbol", false, "rectangle.dashed"},
      {true, "", true, "laptopcomputer"},  // an empty name skips the symbol rule
      {true, "", false, "OrvaneStatus"},
      {false, "sun.max", true, "laptopcomputer"},
      {false, "", false, "OrvaneStatus"},
  };
  for (const auto& c : cases) {
    orvane::prefs().set(orvane::prefsKey(PrefKey::isAppMenuIconSFSymbol), c.useSymbol);
    orvane::prefs().set(orvane::prefsKey(PrefKey::appMenuIconSFSymbolName), c.symbol);
    orvane::prefs().set(orvane::prefsKey(PrefKey::matchMenuIconWithDisplay), c.matchDisplay);
    orvane::updateStatusItemIcon();
    EXPECT_EQ(iconName(), c.expected) << c.symbol << " " << c.matchDisplay;
  }
  // The main display became a memento: the app's image.
  display(1)->isMemento = true;
  orvane::updateStatusItemIcon();
  EXPECT_EQ(iconName(), "OrvaneStatus");
  // A status item without a button is left alone.
  platform::sim::removeStatusItemButton(*orvane::statusItem);
  orvane::updateStatusItemIcon();
  EXPECT_FALSE(orvane::statusItem->button());
}

TEST_F(StatusItem, OpeningTheMenuHandsTheKeysToTheLocalMonitorAndBack) {
  launchApp();
  const auto registered = platform::sim::registeredShortcutHandlers();
  ASSERT_FALSE(registered.empty());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(orvane::statusItem->popUpMenu());
    EXPECT_TRUE(platform::sim::registeredShortcutHandlers().empty());
    EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 1);
    platform::sim::closeMenu(orvane::statusMenu());
    EXPECT_EQ(platform::sim::registeredShortcutHandlers(), registered);
    EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 0);
  }
}

}  // namespace
}  // namespace orvane_test
