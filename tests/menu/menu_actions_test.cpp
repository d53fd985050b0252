// The delegate's answers to the status menu's buttons: collapsing, the power
// button, the settings button and the no-op of informational items.
#include <gtest/gtest.h>

#include "base/prefs.h"
#include "controls/ddc.h"
#include "menu/menu_actions.h"
#include "menu_fixture.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "settings/settings_window.h"
#include "virtual/dummy.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

// Before each test the app is launched, three DDC selectors are answered by recorders, and the
// status menu is opened, so every test body starts with an open menu and nothing actually sent to
// a monitor.
class MenuActions : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    launchApp();
    // The DDC actions the power button sends are caught here, as sent.
    for (const char* selector : {"ddcPowerOff:", "ddcBacklightOn:", "ddcBacklightOff:"})
      orvane::app->setActionHandler(selector, [this, selector](platform::Object* sender) {
        // Both vectors grow together, so sent[i] and senders[i] describe the same call; tests
        // compare them as whole vectors, so a case must clear both.
        sent.push_back(selector);
        senders.push_back(sender);
      });
    // Several tests check that a click closes or keeps open this menu, so it has to be open first.
    ASSERT_TRUE(orvane::statusItem->popUpMenu());
  }
  // The count is cumulative over the test, so tests read it before a click and expect before + 1
  // rather than an absolute number.
  int closes() const { return orvane::statusMenu()->cancelTrackingWithoutAnimationCalls(); }
  std::vector<std::string> sent;
  std::vector<platform::Object*> senders;
};

// The header's transparent button toggles the display's isMenuCollapsed preference and rebuilds
// the menu; with submenus hidden the entry holds only plain items, so the count taken here can be
// compared after expanding again.
TEST_F(MenuActions, HeaderClickCollapsesTheEntryAndRebuilds) {
  hideEntrySubmenus();
  const auto key = display(2)->prefsKey(PrefKey::isMenuCollapsed);
  const auto shown = entryItems("Norvik 27Q").size();
  ASSERT_GT(shown, 0u);
  header("Norvik 27Q")->clickableButton->performClick();
  EXPECT_TRUE(orvane::prefs().boolForKey(key));
  // A collapsed header keeps only its title row, 37 points tall here, and the entry's items are
  // dropped from the menu.
  EXPECT_EQ(header("Norvik 27Q")->frame().size.height, 37);
  EXPECT_TRUE(entryItems("Norvik 27Q").empty());
  EXPECT_EQ(header("Tevra TV")->frame().size.height, 34);  // no upper border under a collapsed entry
  // The rebuild after a collapse happens with the menu still showing; the click must not close it.
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
  header("Norvik 27Q")->clickableButton->performClick();
  EXPECT_FALSE(orvane::prefs().boolForKey(key));
  // Expanding restores exactly the number of items counted before collapsing.
  EXPECT_EQ(entryItems("Norvik 27Q").size(), shown);

  // The tools header (tag 0): collapsed to its header, or into the bottom row when that takes the tools.
  orvane::prefs().set(orvane::prefsKey(PrefKey::collapseToolsMenuToIconRow), false);
  // With the icon-row option off, collapsing the tools keeps their header in the menu, marked
  // collapsed.
  header("Tools")->clickableButton->performClick();
  EXPECT_TRUE(orvane::prefs().boolForKey(orvane::prefsKey(PrefKey::isToolsMenuCollapsed)));
  ASSERT_TRUE(findHeader("Tools"));
  EXPECT_TRUE(header("Tools")->isCollapsed);
  // This click expands the tools again, so the collapse below starts from the same expanded state
  // but with the option on.
  header("Tools")->clickableButton->performClick();
  orvane::prefs().set(orvane::prefsKey(PrefKey::collapseToolsMenuToIconRow), true);
  header("Tools")->clickableButton->performClick();
  // With the option on, the collapsed tools leave no header behind; the bottom row takes them
  // instead.
  EXPECT_FALSE(findHeader("Tools"));
}

// The display's on/off function decides the selector: 20 always powers off, while 30 switches the
// backlight to the opposite of its current state (on gives "ddcBacklightOff:", off gives
// "ddcBacklightOn:").
TEST_F(MenuActions, PowerButtonSendsTheDDCActionOfTheDisplaysFunction) {
  struct Case {
    std::int64_t function;
    bool backlightOn;
    std::string sent;
  };
  const Case cases[] = {
      {20, true, "ddcPowerOff:"},
      {30, true, "ddcBacklightOff:"},
      {30, false, "ddcBacklightOn:"},
  };
  for (const auto& c : cases) {
    sent.clear();
    senders.clear();
    // The preference and backlight state only reach the button through a rebuild, hence updateMenu
    // before fetching a fresh power button.
    orvane::prefs().set(display(2)->prefsKey(PrefKey::displayOnOffFunction), c.function);
    display(2)->backlightState = c.backlightOn;
    orvane::updateMenu();
    auto button = powerButton(*header("Norvik 27Q"));
    ASSERT_TRUE(button);
    const int before = closes();
    button->performClick();
    EXPECT_EQ(sent, std::vector<std::string>{c.sent});
    // The handler receives the clicked button itself as sender, not a copy or the header.
    EXPECT_EQ(senders, std::vector<platform::Object*>{button.get()});
    // Each handled click also closes the menu once, without animation.
    EXPECT_EQ(closes(), before + 1);
  }
}

// powerButtonClicked finds the device by the sender's tag, so a button outside the menu carrying
// the monitor's tag is enough; functions 0, 10 and 90 send no DDC selector but still close the
// menu.
TEST_F(MenuActions, PowerButtonWithoutAnActionOnlyClosesTheMenu) {
  auto sender = std::make_shared<platform::Button>();
  sender->tag = display(2)->tagNumber;
  for (std::int64_t function : {0, 10, 90}) {
    orvane::prefs().set(display(2)->prefsKey(PrefKey::displayOnOffFunction), function);
    const int before = closes();
    orvane::powerButtonClicked(sender.get());
    EXPECT_EQ(closes(), before + 1);
  }
  // A backlight the monitor cannot switch is not switched.
  orvane::prefs().set(display(2)->prefsKey(PrefKey::displayOnOffFunction), std::int64_t{30});
  auto ddc = ddcOf(2);
  // With the hardware backlight marked unavailable for this monitor, function 30 has nothing to
  // switch and sends nothing.
  orvane::prefs().set(orvane::prefsKey(PrefKey::ddcControlIsUnavailable, ddc->prefsKey(orvane::Control::hardwareBacklight)),
                      true);
  orvane::powerButtonClicked(sender.get());
  EXPECT_TRUE(sent.empty());

  // A tag no device has: one line in the log, and the menu stays open.
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  markLog();
  const int before = closes();
  sender->tag = 999;
  orvane::powerButtonClicked(sender.get());
  EXPECT_EQ(closes(), before);
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
  // The log line carries the tag followed by a trailing space, and it is the only line logged.
  EXPECT_EQ(logged(), std::vector<std::string>{"Power button clicked for 999 "});
}

// A connected dummy's header power button carries a tag other than the dummy's; the click still
// disconnects the dummy, because the action replaces the sender's tag for this call only.
TEST_F(MenuActions, PowerButtonOfAVirtualDisplaySwitchesItByItsOwnTag) {
  auto dummy = orvane::Dummy::init(16, 9, 0, 41, orvane::Dummy::InitialConnection::disconnected, std::nullopt);
  ASSERT_TRUE(orvane::addDevice(dummy));
  orvane::prefs().set(dummy->prefsKey(PrefKey::customName), std::string("Side"));
  ASSERT_TRUE(dummy->connect(orvane::Dummy::ConnectIf::always));
  // Time runs on so the connection settles before the menu is built around it.
  advance(1.5);
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  auto button = powerButton(*header("Side"));
  ASSERT_TRUE(button);
  const auto headerTag = button->tag;
  ASSERT_NE(headerTag, dummy->tagNumber);
  button->performClick();
  // The dummy's own tag reached the action: its display is gone.
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(dummy->virtualDisplay, nullptr);
  EXPECT_EQ(button->tag, headerTag);  // the button keeps its tag
  EXPECT_TRUE(loggedContains("Treating as dummy disconnect, overwriting sender tag"));
  EXPECT_TRUE(loggedContains("Disconnecting dummy tagged in menu as " + std::to_string(dummy->tagNumber)));

  // A virtual display that is not connected: its own header, its own tag.
  advance(1.5);
  // The disconnect rebuilt the menu without it open, so it is opened again to reach the new
  // header.
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  button = powerButton(*header("Side"));
  ASSERT_TRUE(button);
  // Once disconnected, the header shows the dummy under its own tag, and the same button
  // reconnects it.
  EXPECT_EQ(button->tag, dummy->tagNumber);
  button->performClick();
  EXPECT_TRUE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_NE(dummy->virtualDisplay, nullptr);
  EXPECT_TRUE(loggedContains("Treating as dummy connect/disconnect"));
}

// The settings button is the first in the bottom row; its click cancels tracking through the
// animated call exactly once, and the settings window comes up visible and key.
TEST_F(MenuActions, SettingsButtonClosesTheMenuAndShowsTheSettings) {
  const int cancels = orvane::statusMenu()->cancelTrackingCalls();
  entryAt(bottomButtons(), 0, "bottom-row button")->performClick();
  auto window = orvane::settingsWindowController()->window();
  EXPECT_TRUE(window->isVisible() && window->isKeyWindow());
  EXPECT_FALSE(orvane::statusMenu()->isOpen());
  EXPECT_EQ(orvane::statusMenu()->cancelTrackingCalls(), cancels + 1);
  EXPECT_TRUE(loggedContains("Settings clicked"));
}

// With tag 999 no device owns the chevron: it shows the folded image and the set of preference
// keys stays exactly the same.
TEST_F(MenuActions, MoreOptionsOfAnUnknownOwnerExpandsNothing) {
  auto chevron = std::make_shared<platform::Button>();
  chevron->tag = 999;
  const auto keys = orvane::prefs().keys();
  orvane::moreOptionsClicked(chevron.get());
  EXPECT_EQ(chevron->imageName(), "chevron.compact.down");
  EXPECT_EQ(orvane::prefs().keys(), keys);
}

// "none:" is answered by a handler that does nothing: sendAction reports success and the
// simulator's list of unhandled actions does not grow.
TEST_F(MenuActions, InformationalItemsAreAnsweredByDoingNothing) {
  const auto unhandled = platform::sim::unhandledActions().size();
  auto item = platform::MenuItem::make("Info", "none:");
  EXPECT_TRUE(platform::Application::shared()->sendAction(item->action, nullptr, item.get()));
  EXPECT_EQ(platform::sim::unhandledActions().size(), unhandled);
}

}  // namespace
}  // namespace orvane_test
