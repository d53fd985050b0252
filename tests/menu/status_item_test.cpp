// The status item: its image by the settings, its menu, and the hand-over of
// the keys while the menu is open.
#include <gtest/gtest.h>

#include "base/prefs.h"
#include "menu_fixture.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/sim/widgets.h"
#include "support/results.h"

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

// A recorded brightness shortcut pressed before, during and after a
// reconfiguration pass that runs while the menu is open: every press steps
// the panel under the pointer once (one bezel, a sixteenth of the range higher).
TEST_F(StatusItem, TheKeysHandOverSurvivesAPassWhileTheMenuIsOpen) {
  launchApp();
  const auto f2 = platform::sim::keyCodeForName("F2");
  ASSERT_TRUE(f2);
  platform::GlobalShortcuts::setShortcut("brightnessUp", platform::Shortcut{*f2, 0});
  platform::sim::setMouseLocation({100, 100});
  advance(0.1);
  // The bezels shown by one press: display, filled chiclets of the total.
  auto press = [&] {
    const auto before = platform::sim::osdShows().size();
    platform::sim::pressKey(*f2);
    advance(0.5);
    std::vector<std::string> shown;
    const auto shows = platform::sim::osdShows();
    for (auto i = before; i < shows.size(); ++i)
      shown.push_back(std::to_string(shows[i].displayID) + ":" + std::to_string(shows[i].filledChiclets) + "/" +
                      std::to_string(shows[i].totalChiclets));
    return shown;
  };

  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  EXPECT_TRUE(platform::sim::registeredShortcutHandlers().empty());
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 1);
  EXPECT_EQ(press(), std::vector<std::string>{"1:5600/6400"});

  // The television goes: the pass rebuilds the open menu in place.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(4)));
  advance(1.1);
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
  EXPECT_EQ(headerTitles(), (std::vector<std::string>{"Color LCD", "Norvik 27Q", "Tools"}));
  EXPECT_EQ(press(), std::vector<std::string>{"1:6000/6400"});

  platform::sim::closeMenu(orvane::statusMenu());
  EXPECT_EQ(platform::sim::registeredShortcutHandlers().size(), 116u);
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 0);
  EXPECT_EQ(press(), std::vector<std::string>{"1:6400/6400"});
}

}  // namespace
}  // namespace orvane_test
