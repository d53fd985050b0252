// Editing a dummy's association from its association submenu, on a laptop
// with a monitor: associating asks about the other dummies on that display
// and tells before it connects, removing an association present offers to
// disconnect, switching the association mode asks first, and the four
// switches flip one key each.
#include <gtest/gtest.h>

#include <map>

#include "dummy_action_fixture.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::AlertStyle;

constexpr platform::DisplayID kPanel = 1;
constexpr platform::DisplayID kMonitor = 2;
// A display that is not here now, stored under its prefsId and name.
const std::string kGonePrefsId = "@1:Quillet.Display:00000000-0000-0000-0000-0000000000FF-";

const std::string kConnectNotice = "This dummy will now be connected";
const std::string kConnectNoticeText =
    "The dummy is now associated with a display that is connected therefore the dummy will automtically connect. You "
    "can disable auto-connect for associated displays in Settings.";
const std::string kOthersQuestion = "Disassociate other associated dummies?";
const std::string kOthersQuestionText =
    "At least one other dummy is associated with this display. To avoid confusion, it is best to avoid this "
    "situation.";
const std::string kDisconnectOffer = "Do you want to disconnect the dummy as well?";
const std::string kDisconnectOfferText =
    "The dummy was disassociated from a connected display but the dummy is still connected.";
const std::string kModeQuestion = "Switching association mode";
const std::string kModeQuestionText =
    "This operation will disassociate the dummy from all displays. You will need to set up association again.";

using Associations = std::map<std::string, std::string>;

class AssociationActions : public DummyActionTest {
 protected:
  static std::string prefsIdOf(platform::DisplayID id) { return knownDisplay(id)->prefsId(); }
  static std::string nameOf(platform::DisplayID id) { return knownDisplay(id)->name; }
  // Chooses the display in the dummy's association submenu.
  static void choose(const orvane::Dummy& dummy, const std::string& prefsId) {
    auto item = platform::MenuItem::make("", "associateDummy:");
    item->tag = dummy.tagNumber;
    item->identifier = prefsId;
    sendFrom("associateDummy:", item.get());
  }
  static void set(orvane::Dummy& dummy, PrefKey key, bool on = true) {
    orvane::prefs().set(dummy.prefsKey(key), on);
  }
  static std::vector<std::string> alertMessages() {
    std::vector<std::string> out;
    for (const auto& alert : alerts()) out.push_back(alert.messageText);
    return out;
  }
};

// Associating a dummy with the monitor: the notice and the connection come
// only for a disconnected dummy that the association is allowed to connect.
TEST_F(AssociationActions, AssociatingTellsBeforeItConnectsADisconnectedDummy) {
  struct Case {
    const char* name;
    bool connected, autoConnectDisabled;
    bool notice;
  };
  std::uint32_t serial = 10;
  for (const Case& c : {Case{"disconnected", false, false, true}, Case{"auto-connect disabled", false, true, false},
                        Case{"connected", true, false, false}}) {
    SCOPED_TRACE(c.name);
    auto dummy = c.connected ? addConnected(16, 9, serial++) : addDisconnected(16, 9, serial++);
    set(*dummy, PrefKey::isDisableEnforceAssociatedConnect, c.autoConnectDisabled);
    const std::size_t alertsBefore = alerts().size();
    const auto before = built();
    if (c.notice) answer(0);
    choose(*dummy, prefsIdOf(kMonitor));

    EXPECT_EQ(dummy->associatedDisplays(), (Associations{{prefsIdOf(kMonitor), nameOf(kMonitor)}}));
    ASSERT_EQ(alerts().size(), alertsBefore + (c.notice ? 1 : 0));
    if (c.notice) {
      EXPECT_EQ(alerts().back().style, AlertStyle::informational);
      EXPECT_EQ(alerts().back().messageText, kConnectNotice);
      EXPECT_EQ(alerts().back().informativeText, kConnectNoticeText);
    }
    EXPECT_EQ(dummy->prefsBool(PrefKey::isConnected), c.connected || c.notice);
    EXPECT_EQ(displayOf(*dummy) != 0, c.connected || c.notice);
    EXPECT_TRUE(menuRebuiltSince(before));
    orvane::discardDummy(dummy->tagNumber);
  }
}

// Other dummies on the same display: one question for all of them; "No"
// keeps every association, "Disassociate" removes the display from each.
TEST_F(AssociationActions, TheOtherDummiesOnTheDisplayAreAskedAboutOnce) {
  for (int answerIndex : {1, 0}) {
    SCOPED_TRACE(answerIndex == 0 ? "Disassociate" : "No");
    const std::uint32_t base = 20 + 10 * static_cast<std::uint32_t>(answerIndex);
    auto first = addDisconnected(16, 9, base);
    auto second = addDisconnected(16, 10, base + 1);
    auto third = addDisconnected(4, 3, base + 2);
    for (auto& dummy : {first, second, third}) set(*dummy, PrefKey::isDisableEnforceAssociatedConnect);
    first->associateDisplay(*knownDisplay(kMonitor));
    second->associateDisplay(*knownDisplay(kMonitor));
    // The third one also associated with the panel, in multiple mode.
    set(*third, PrefKey::allowMultipleAssociatedDisplays);
    third->associateDisplay(*knownDisplay(kPanel));
    const std::size_t alertsBefore = alerts().size();
    answer(answerIndex);
    choose(*third, prefsIdOf(kMonitor));

    ASSERT_EQ(alerts().size(), alertsBefore + 1);
    EXPECT_EQ(alerts().back().style, AlertStyle::warning);
    EXPECT_EQ(alerts().back().messageText, kOthersQuestion);
    EXPECT_EQ(alerts().back().informativeText, kOthersQuestionText);
    EXPECT_EQ(alerts().back().buttons, (std::vector<std::string>{"Disassociate", "No"}));
    const bool kept = answerIndex == 1;
    EXPECT_EQ(first->hasAssociatedDisplays(), kept);
    EXPECT_EQ(second->hasAssociatedDisplays(), kept);
    EXPECT_EQ(third->associatedDisplays(), (Associations{{prefsIdOf(kPanel), nameOf(kPanel)},
                                                         {prefsIdOf(kMonitor), nameOf(kMonitor)}}));
    for (auto& dummy : {first, second, third}) orvane::discardDummy(dummy->tagNumber);
  }
}

// Choosing an associated display again: in single mode only the menu is
// rebuilt; in multiple mode it is removed, with the disconnect offer only
// when no associated display that is here remains.
TEST_F(AssociationActions, ChoosingAnAssociatedDisplayAgain) {
  struct Case {
    const char* name;
    bool multiple;
    bool alsoPanel;  // the panel is associated as well
    bool alsoGone;   // a display that is not here is associated as well
    Associations after;
    bool offer;
  };
  const std::string monitor = prefsIdOf(kMonitor);
  const std::string panel = prefsIdOf(kPanel);
  std::uint32_t serial = 40;
  for (const Case& c : {
           Case{"single mode", false, false, false, {{monitor, nameOf(kMonitor)}}, false},
           Case{"multiple, the panel remains", true, true, false, {{panel, nameOf(kPanel)}}, false},
           Case{"multiple, only a display not here remains", true, false, true, {{kGonePrefsId, "Gone"}}, true},
       }) {
    SCOPED_TRACE(c.name);
    auto dummy = addConnected(16, 9, serial++);
    set(*dummy, PrefKey::allowMultipleAssociatedDisplays, c.multiple);
    dummy->associateDisplay(*knownDisplay(kMonitor));
    if (c.alsoPanel) dummy->associateDisplay(*knownDisplay(kPanel));
    if (c.alsoGone) dummy->associateDisplayById(kGonePrefsId, "Gone");
    const std::size_t alertsBefore = alerts().size();
    const auto before = built();
    if (c.offer) answer(0);
    choose(*dummy, monitor);

    EXPECT_EQ(dummy->associatedDisplays(), c.after);
    ASSERT_EQ(alerts().size(), alertsBefore + (c.offer ? 1 : 0));
    if (c.offer) {
      EXPECT_EQ(alerts().back().style, AlertStyle::warning);
      EXPECT_EQ(alerts().back().messageText, kDisconnectOffer);
      EXPECT_EQ(alerts().back().informativeText, kDisconnectOfferText);
      EXPECT_EQ(alerts().back().buttons, (std::vector<std::string>{"Disconnect", "No"}));
    }
    EXPECT_EQ(dummy->prefsBool(PrefKey::isConnected), !c.offer) << "\"Disconnect\" was the answer";
    EXPECT_TRUE(menuRebuiltSince(before));
    orvane::discardDummy(dummy->tagNumber);
  }
}

TEST_F(AssociationActions, ADisplayThatIsNotHereIsNotAssociatedAndNoDummyNoIdentifierDoNothing) {
  auto dummy = addDisconnected(16, 9, 50);
  auto before = built();
  choose(*dummy, kGonePrefsId);
  EXPECT_FALSE(dummy->hasAssociatedDisplays());
  EXPECT_TRUE(menuRebuiltSince(before));

  before = built();
  auto noIdentifier = platform::MenuItem::make("", "associateDummy:");
  noIdentifier->tag = dummy->tagNumber;
  sendFrom("associateDummy:", noIdentifier.get());
  auto noDummy = platform::MenuItem::make("", "associateDummy:");
  noDummy->tag = 999;
  noDummy->identifier = prefsIdOf(kMonitor);
  sendFrom("associateDummy:", noDummy.get());
  EXPECT_FALSE(dummy->hasAssociatedDisplays());
  EXPECT_FALSE(menuRebuiltSince(before));
  EXPECT_TRUE(alerts().empty());
}

// Removing every association: nothing at all without one; the offer only
// when a display that is here was associated.
TEST_F(AssociationActions, DisassociatingFromAllDisplays) {
  auto dummy = addConnected(16, 9, 60);
  auto before = built();
  send("disassociateDummyAllDisplays:", dummy->tagNumber);
  EXPECT_FALSE(menuRebuiltSince(before)) << "without association, not even a rebuild";

  set(*dummy, PrefKey::allowMultipleAssociatedDisplays);
  dummy->associateDisplayById(kGonePrefsId, "Gone");
  before = built();
  send("disassociateDummyAllDisplays:", dummy->tagNumber);
  EXPECT_FALSE(dummy->hasAssociatedDisplays());
  EXPECT_FALSE(orvane::prefs().object(dummy->prefsKey(PrefKey::associatedDisplays)));
  EXPECT_TRUE(alerts().empty()) << "no display of the association is here";
  EXPECT_TRUE(menuRebuiltSince(before));

  dummy->associateDisplay(*knownDisplay(kMonitor));
  answer(1);
  send("disassociateDummyAllDisplays:", dummy->tagNumber);
  EXPECT_FALSE(dummy->hasAssociatedDisplays());
  EXPECT_EQ(alertMessages(), (std::vector<std::string>{kDisconnectOffer}));
  EXPECT_TRUE(dummy->prefsBool(PrefKey::isConnected)) << "\"No\" keeps it connected";
  EXPECT_TRUE(dummy->prefsBool(PrefKey::allowMultipleAssociatedDisplays)) << "the mode stays";
}

// Switching the association mode: at once without association; with one, a
// question whose "Cancel" keeps everything, and "Proceed" removes the
// association (after the offer for a connected dummy) and flips the mode.
TEST_F(AssociationActions, SwitchingTheAssociationMode) {
  auto dummy = addConnected(16, 9, 70);
  send("allowMultipleAssociatedDisplays:", dummy->tagNumber);
  EXPECT_TRUE(dummy->prefsBool(PrefKey::allowMultipleAssociatedDisplays));
  EXPECT_TRUE(alerts().empty());

  dummy->associateDisplay(*knownDisplay(kMonitor));
  const Associations association{{prefsIdOf(kMonitor), nameOf(kMonitor)}};
  answer(1);
  send("allowMultipleAssociatedDisplays:", dummy->tagNumber);
  EXPECT_TRUE(dummy->prefsBool(PrefKey::allowMultipleAssociatedDisplays));
  EXPECT_EQ(dummy->associatedDisplays(), association);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].style, AlertStyle::warning);
  EXPECT_EQ(alerts()[0].messageText, kModeQuestion);
  EXPECT_EQ(alerts()[0].informativeText, kModeQuestionText);
  EXPECT_EQ(alerts()[0].buttons, (std::vector<std::string>{"Proceed", "Cancel"}));

  answer(0);
  answer(0);
  send("allowMultipleAssociatedDisplays:", dummy->tagNumber);
  EXPECT_EQ(alertMessages(), (std::vector<std::string>{kModeQuestion, kModeQuestion, kDisconnectOffer}));
  EXPECT_FALSE(dummy->prefsBool(PrefKey::allowMultipleAssociatedDisplays));
  EXPECT_FALSE(dummy->hasAssociatedDisplays());
  for (auto key : {PrefKey::associatedDisplayPrefsId, PrefKey::associatedDisplayName, PrefKey::associatedDisplays})
    EXPECT_FALSE(orvane::prefs().object(dummy->prefsKey(key))) << orvane::rawValue(key);
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected)) << "\"Disconnect\" was the answer";
}

// Each switch flips its own key of the tagged dummy only, and asks for no pass.
TEST_F(AssociationActions, EachSwitchFlipsOnlyItsOwnKeyOfTheTaggedDummy) {
  const std::vector<PrefKey> switches{PrefKey::isDisableEnforceAssociatedConnect, PrefKey::isEnforceAssociatedMirror,
                                      PrefKey::isActivateFullScreenStream, PrefKey::isFollowAssociatedOrientation};
  auto tagged = addDisconnected(16, 9, 80);
  auto other = addDisconnected(16, 9, 81);
  for (PrefKey key : switches) {
    SCOPED_TRACE(std::string(orvane::rawValue(key)));
    const std::string selector = std::string(orvane::rawValue(key)) + ":";
    for (bool expected : {true, false}) {
      const auto before = built();
      markLog();
      send(selector, tagged->tagNumber);
      for (PrefKey k : switches) {
        EXPECT_EQ(tagged->prefsBool(k), k == key && expected) << orvane::rawValue(k);
        EXPECT_FALSE(other->prefsBool(k)) << orvane::rawValue(k);
      }
      EXPECT_TRUE(menuRebuiltSince(before));
      EXPECT_FALSE(loggedContains("Configure request received"));
    }
  }
}

}  // namespace
}  // namespace orvane_test
