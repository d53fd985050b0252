// Acting on every dummy at once: the dummies held by their association are
// left alone with one notice, reconnecting spares the disconnected, and
// discarding or disassociating all of them asks first.
#include <gtest/gtest.h>

#include "dummy_action_fixture.h"
#include "platform/graphics/displays.h"
#include "support/arrangement_check.h"
#include "support/recorded.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::AlertStyle;

// Adds two helpers to the dummy-action fixture; `knownDisplay(2)` is the display every association
// in this file points at, and a dummy associated with it without the opt-out is the "held" kind
// the tests below expect bulk actions to skip.
class BulkDummyActions : public DummyActionTest {
 protected:
  // Associates the dummy with the monitor; `enforced` false sets "isDisableEnforceAssociatedConnect".
  static void associate(orvane::Dummy& dummy, bool enforced = true) {
    dummy.associateDisplay(*knownDisplay(2));
    // Only the opt-out is written; leaving the key unset keeps enforcement on, which is what makes
    // a dummy held here.
    if (!enforced) orvane::prefs().set(dummy.prefsKey(PrefKey::isDisableEnforceAssociatedConnect), true);
  }
  static bool connected(const orvane::Dummy& dummy) {
    // Both must hold: the stored flag alone can say connected while no virtual display exists, so
    // tests expecting a real connection use this check.
    return dummy.prefsBool(PrefKey::isConnected) && dummy.virtualDisplay != nullptr;
  }
};

TEST_F(BulkDummyActions, ConnectingAllLeavesTheHeldOnesAloneWithOneNotice) {
  auto plain = addDisconnected(16, 9, 1);
  auto held = addDisconnected(16, 10, 2);
  auto alsoHeld = addDisconnected(4, 3, 3);
  auto free = addDisconnected(21, 9, 4);
  associate(*held);
  associate(*alsoHeld);
  associate(*free, false);
  const auto before = built();
  // The answer is queued before the action so the one notice gets a button press; tag 0 because a
  // bulk action names no single dummy.
  answer(0);
  send("connectAllDummies:", 0);

  EXPECT_TRUE(connected(*plain));
  EXPECT_TRUE(connected(*free)) << "enforcement off: like any other";
  EXPECT_FALSE(held->prefsBool(PrefKey::isConnected));
  EXPECT_FALSE(alsoHeld->prefsBool(PrefKey::isConnected));
  // Two displays: plain and free; the two held dummies add none.
  EXPECT_EQ(liveVirtualDisplays(), 2);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].style, AlertStyle::warning);
  EXPECT_EQ(alerts()[0].messageText, "Dummies associated with displays cannot be manually connected!");
  EXPECT_EQ(alerts()[0].informativeText,
            "A dummy which is associated with a display will automatically connect when the associated display is "
            "connected. All other dummies were connected. You can disable auto-connect for associated dummies in "
            "Settings.");
  EXPECT_TRUE(loggedContains("Connecting all dummies"));
  // The action itself leaves the menu as it was; the test's own message says the following pass
  // rebuilds it.
  EXPECT_FALSE(menuRebuiltSince(before)) << "the pass after the display change rebuilds it";
}

// Each dummy connected for the first time goes one point right of the displays
// the app knows, which (before the pass that follows) is where the dummy
// connected just before it sits: that one makes way, and no other dummy moves.
TEST_F(BulkDummyActions, ConnectingManyForTheFirstTimeMovesOnlyTheDummyEachNewOneIsPlacedOn) {
  std::vector<std::shared_ptr<orvane::Dummy>> dummies;
  // Six disconnected dummies, each connected in turn below with `ConnectIf::always`, so none is
  // skipped.
  for (std::uint32_t serial = 1; serial <= 6; ++serial) dummies.push_back(addDisconnected(16, 9, serial));
  for (std::size_t k = 0; k < dummies.size(); ++k) {
    SCOPED_TRACE("dummy " + std::to_string(k + 1));
    std::vector<platform::Rect> before;
    // Bounds of every dummy connected so far, taken before the next one joins, to count how many
    // of them it pushes aside.
    for (std::size_t j = 0; j < k; ++j) before.push_back(platform::displayBounds(displayOf(*dummies[j])));
    ASSERT_TRUE(dummies[k]->connect(orvane::Dummy::ConnectIf::always));
    std::size_t moved = 0;
    for (std::size_t j = 0; j < k; ++j) moved += platform::displayBounds(displayOf(*dummies[j])) != before[j];
    // At most one earlier dummy may move: connecting dummy 4, say, may shift dummy 3 but not
    // dummies 1 or 2.
    EXPECT_LE(moved, 1u);
    // An empty string means the arrangement check found nothing wrong after each connection.
    EXPECT_EQ(arrangementFault(), "");
  }
}

TEST_F(BulkDummyActions, DisconnectingAllLeavesTheHeldOnesAloneWithOneNotice) {
  auto plain = addConnected(16, 9, 1);
  auto held = addConnected(16, 10, 2);
  auto free = addConnected(21, 9, 3);
  associate(*held);
  associate(*free, false);
  const auto before = built();
  answer(0);
  send("disconnectAllDummies:", 0);

  EXPECT_FALSE(plain->prefsBool(PrefKey::isConnected));
  EXPECT_FALSE(free->prefsBool(PrefKey::isConnected));
  EXPECT_TRUE(connected(*held));
  // Only the held dummy still has a virtual display.
  EXPECT_EQ(liveVirtualDisplays(), 1);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].style, AlertStyle::warning);
  EXPECT_EQ(alerts()[0].messageText, "Dummies associated with displays cannot be manually disconnected!");
  EXPECT_EQ(alerts()[0].informativeText,
            "A dummy which is associated with a display will automatically disconnect when the associated display is "
            "disconnected. All other dummies were disconnected. You can disable auto-disconnect for associated "
            "dummies in Settings.");
  EXPECT_TRUE(loggedContains("Disconnecting all dummies"));
  EXPECT_FALSE(menuRebuiltSince(before));

  // The held one is connected already: connecting the others needs no notice.
  send("connectAllDummies:", 0);
  EXPECT_TRUE(connected(*plain));
  EXPECT_TRUE(connected(*free));
  EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(BulkDummyActions, ReconnectingAllMakesEveryConnectedDisplayAgainAndSparesTheDisconnected) {
  auto held = addConnected(16, 9, 1);
  associate(*held);
  auto idle = addDisconnected(16, 10, 2);
  const auto first = displayOf(*held);
  send("reconnectAllDummies:", 0);
  EXPECT_TRUE(connected(*held));
  // A different display ID shows the dummy's display was made again rather than kept, even though
  // it is held by its association.
  EXPECT_NE(displayOf(*held), first);
  EXPECT_FALSE(idle->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(liveVirtualDisplays(), 1);
  // The reconnect goes through the disconnect-all step, and raises no held-dummy notice.
  EXPECT_TRUE(loggedContains("Disconnecting all dummies"));
  EXPECT_TRUE(alerts().empty());
}

TEST_F(BulkDummyActions, DiscardingAllAsksThenLeavesNoDummySerialOrKey) {
  auto a = addConnected(16, 9, 1);
  auto b = addDisconnected(16, 10, 2);
  // Stores the serial list and builds the menu first, so the stored list and the rebuild check
  // below have a starting point.
  orvane::storeDummySerials();
  orvane::updateMenu();

  // Answer indices follow the button order, so 0 picks "Cancel" from {"Cancel", "Discard"}.
  answer(0);  // Cancel
  send("discardAllDummies:", 0);
  const auto question = lastRecorded(alerts(), "the alerts shown");
  EXPECT_EQ(question.style, AlertStyle::critical);
  EXPECT_EQ(question.messageText, "Do you want to discard all dummies?");
  EXPECT_EQ(question.informativeText,
            "If you would like to use the dummies later, it is better to use disconnect so macOS display "
            "configuration data is preserved.");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Cancel", "Discard"}));
  // After "Cancel", both serials remain and the connected dummy keeps its one display.
  EXPECT_EQ(serials(), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(liveVirtualDisplays(), 1);

  const auto before = built();
  answer(1);  // Discard
  send("discardAllDummies:", 0);
  EXPECT_TRUE(orvane::allDummies().empty());
  EXPECT_EQ(liveVirtualDisplays(), 0);
  // Discarding removes the stored serial list and every stored key of serials 1 and 2, not only
  // the live dummies.
  EXPECT_TRUE(storedSerialList().empty());
  EXPECT_TRUE(keysOf(1).empty());
  EXPECT_TRUE(keysOf(2).empty());
  EXPECT_TRUE(loggedContains("Removing dummies"));
  EXPECT_TRUE(menuRebuiltSince(before));
  // Only the menu is rebuilt; the panes stay as they were.
  EXPECT_FALSE(panesRebuiltSince(before)) << "the panes are left as they are";
}

TEST_F(BulkDummyActions, DisassociatingAllKeepsConnectionsModeAndSwitches) {
  auto single = addConnected(16, 9, 1);
  auto multiple = addDisconnected(16, 10, 2);
  associate(*single);
  orvane::prefs().set(single->prefsKey(PrefKey::isFollowAssociatedOrientation), true);
  orvane::prefs().set(single->prefsKey(PrefKey::isEnforceAssociatedMirror), true);
  orvane::prefs().set(multiple->prefsKey(PrefKey::allowMultipleAssociatedDisplays), true);
  orvane::prefs().set(multiple->prefsKey(PrefKey::isActivateFullScreenStream), true);
  // Associated after the mode key is set, so the second association below is added rather than
  // replacing this one.
  associate(*multiple);
  // A display that is not here, stored by prefsId and name, giving the multiple-mode dummy two
  // associations.
  multiple->associateDisplayById("@1:Quillet.Display:elsewhere-", "Elsewhere");

  answer(0);  // Cancel
  send("disassociateAllDummies:", 0);
  const auto question = lastRecorded(alerts(), "the alerts shown");
  EXPECT_EQ(question.style, AlertStyle::critical);
  EXPECT_EQ(question.messageText, "Do you want to disassociate all dummies from all displays?");
  EXPECT_EQ(question.informativeText, "Connected dummies will remain connected after this operation.");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Cancel", "Disassociate"}));
  EXPECT_TRUE(single->hasAssociatedDisplays());
  EXPECT_EQ(multiple->associatedDisplays().size(), 2u);

  const auto before = built();
  answer(1);  // Disassociate
  send("disassociateAllDummies:", 0);
  // Both the single-association keys and the list key are cleared for both serials.
  for (std::uint32_t serial : {1u, 2u})
    for (PrefKey key : {PrefKey::associatedDisplayPrefsId, PrefKey::associatedDisplayName, PrefKey::associatedDisplays})
      EXPECT_FALSE(stored(key, serial)) << serial << " " << orvane::rawValue(key);
  EXPECT_TRUE(connected(*single));
  // The mode and the three switches survive: only the association itself is removed.
  EXPECT_EQ(stored(PrefKey::allowMultipleAssociatedDisplays, 2), platform::Value(true));
  EXPECT_EQ(stored(PrefKey::isFollowAssociatedOrientation, 1), platform::Value(true));
  EXPECT_EQ(stored(PrefKey::isEnforceAssociatedMirror, 1), platform::Value(true));
  EXPECT_EQ(stored(PrefKey::isActivateFullScreenStream, 2), platform::Value(true));
  // Two alerts are the two questions; the connected, associated single dummy gets no disconnect
  // offer and stays connected.
  EXPECT_EQ(alerts().size(), 2u) << "no disconnect offer";
  EXPECT_TRUE(loggedContains("Disassociating dummies"));
  EXPECT_TRUE(menuRebuiltSince(before));
}

}  // namespace
}  // namespace orvane_test
