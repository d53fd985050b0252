// Marking a display as disconnected by the app from the menu, and bringing it
// back: the reconfiguration pass after each change keeps the marked display
// in the list without controllers and gives it back its controllers after.
#include <gtest/gtest.h>

#include "app/display_registry.h"

#include "controls/ddc.h"
#include "menu/color_ddc_actions.h"
#include "menu_fixture.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

// Each test starts with the app launched and the status menu open, so the tests can see the menu
// being closed.
class ConnectionMark : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    launchApp();
    ASSERT_TRUE(orvane::statusItem->popUpMenu());
  }
  // Sends the connect/disconnect action with the display's tag on the item, as a click would.
  static void toggle(std::uint32_t id) {
    auto item = platform::MenuItem::make("", "connectDisconnectDisplay:");
    item->tag = display(id)->tagNumber;
    ASSERT_TRUE(platform::Application::shared()->sendAction(item->action, orvane::app, item.get()));
  }
  // Button 0 confirms the warning and button 1 cancels it, as the tests below show.
  static void answer(int button) { platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(button)); }
  // Each confirmed toggle closes the open menu once through this call, so the count tells whether
  // the menu was closed.
  static int closes() { return orvane::statusMenu()->cancelTrackingWithoutAnimationCalls(); }
};

// After the confirmed toggle, the display stays listed with its tag but loses its controllers; the
// next toggle brings it back with a DDC controller.
TEST_F(ConnectionMark, AMarkedDisplayStaysListedWithoutControllersUntilTheMarkIsCleared) {
  const auto tag = display(2)->tagNumber;
  const int closed = closes();
  answer(0);
  toggle(2);
  const auto alerts = platform::sim::alertsShown();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, "Disconnecting a Display");
  EXPECT_EQ(alerts[0].informativeText,
            "This should remove the display from the display layout and make the display enter standby mode.\n\nSome "
            "displays are not compatible with this feature and may not turn off or remain off.\n\nIf you can't turn "
            "the display back on using the app, try reconnecting the display manually (or in case of the MacBook "
            "display, close and open the lid).");
  EXPECT_TRUE(loggedContains("Attempting to toggle connection for display 2"));
  EXPECT_EQ(closes(), closed + 1);
  // Nothing changes before the pass, 1.0 s later.
  advance(0.9);
  EXPECT_TRUE(display(2)->isOnline);
  // Marked just before the pass so the log check sees that pass's line.
  markLog();
  advance(0.2);
  auto norvik = display(2);
  ASSERT_TRUE(norvik) << "still found by lookups that leave mementos out";
  EXPECT_EQ(norvik->tagNumber, tag);
  EXPECT_FALSE(norvik->isOnline);
  EXPECT_FALSE(norvik->isMemento);
  EXPECT_TRUE(norvik->controller.empty());
  EXPECT_EQ(orvane::appDisconnectedDisplayCount(), 1);
  EXPECT_TRUE(loggedContains("Display was disconnected by the app. Keeping in the display list, updating configuration "
                             "data"));
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  ASSERT_TRUE(findHeader("Norvik 27Q"));
  // The header is still built, but no entries appear under it.
  EXPECT_TRUE(entryItems("Norvik 27Q").empty()) << "no sliders, no submenus";

  // The second action clears the mark without asking; the next pass brings it back.
  toggle(2);
  EXPECT_EQ(platform::sim::alertsShown().size(), 1u);
  advance(1.1);
  norvik = display(2);
  EXPECT_TRUE(norvik->isOnline);
  EXPECT_FALSE(norvik->isAppDisconnected);
  EXPECT_EQ(norvik->tagNumber, tag);
  EXPECT_TRUE(orvane::ddcController(*norvik));
  EXPECT_EQ(orvane::appDisconnectedDisplayCount(), 0);
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  EXPECT_FALSE(entryItems("Norvik 27Q").empty());
}

// Cancel leaves the mark unset, the controllers kept and the menu open.
TEST_F(ConnectionMark, CancelChangesNothing) {
  const int closed = closes();
  answer(1);
  toggle(2);
  advance(1.5);
  EXPECT_FALSE(display(2)->isAppDisconnected);
  EXPECT_TRUE(display(2)->isOnline);
  EXPECT_TRUE(orvane::ddcController(*display(2)));
  EXPECT_EQ(closes(), closed);
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
  EXPECT_FALSE(loggedContains("Display was disconnected by the app"));
}

// With the warning dismissed the toggle asks nothing, and display 4 is offline after the pass.
TEST_F(ConnectionMark, TheDisconnectionWarningCanBeDismissedForGood) {
  orvane::prefs().set(orvane::prefsKey(PrefKey::warningDismissedDisconnect), true);
  toggle(4);
  advance(1.1);
  EXPECT_TRUE(platform::sim::alertsShown().empty());
  EXPECT_FALSE(display(4)->isOnline);
}

}  // namespace
}  // namespace orvane_test
