// Renaming, resizing and flipping a dummy: what is stored, when its virtual
// display is made again, and the alerts and refreshes that follow.
#include <gtest/gtest.h>

#include "dummy_action_fixture.h"
#include "support/recorded.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::AlertStyle;

using DummyEditing = DummyActionTest;

// Each test queues the answers to a dialog with answerTyping, answerAspect or answer, then calls
// send with a selector and the dummy's tag. It then checks what was stored, the recorded alerts,
// and whether the menu and panes were rebuilt since a built() snapshot. For a connected dummy,
// displayOf before and after shows whether its virtual display was made again: the same id means
// it was left alone, and a new nonzero id means it was replaced. A status menu that stays open
// marks an action that stopped early; actions that go on to refresh close it. stored is empty for
// a key that was never written.
TEST_F(DummyEditing, RenamingToTheGeneratedNameStoresItAndGoesNoFurther) {
  auto dummy = addConnected(16, 9, 7);
  const auto id = displayOf(*dummy);
  // The snapshot for menuRebuiltSince and panesRebuiltSince has to be taken before send, or a
  // rebuild done by the action would already be part of it.
  const auto before = built();
  // Queued before send because the dialog takes its answer as it opens: button 0 (OK), with field
  // 0 set to the name the dummy already shows for the terms 16 by 9.
  answerTyping(0, {{0, "Dummy 16:9"}});
  send("renameDummy:", dummy->tagNumber);

  const auto dialog = lastRecorded(alerts(), "the alerts shown");
  EXPECT_EQ(dialog.style, AlertStyle::warning);
  EXPECT_EQ(dialog.messageText, "Rename Dummy");
  EXPECT_EQ(dialog.informativeText,
            "Please provide a name for the dummy!\n\nWarning! The dummy will reconnect on name change.");
  EXPECT_EQ(dialog.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  ASSERT_EQ(dialog.accessory.size(), 1u);
  // A single editable field, 200 by 24, prefilled with the current name.
  EXPECT_EQ(dialog.accessory[0].frame, platform::Rect::make(0, 0, 200, 24));
  EXPECT_EQ(dialog.accessory[0].text, "Dummy 16:9");
  EXPECT_TRUE(dialog.accessory[0].editable);

  // The typed name is stored even though it equals the generated one.
  EXPECT_EQ(stored(PrefKey::customName, 7), platform::Value(std::string("Dummy 16:9")));
  // The display id is unchanged, so nothing was made again: the name the display shows stays the
  // same.
  EXPECT_EQ(displayOf(*dummy), id) << "not reconnected";
  EXPECT_FALSE(menuRebuiltSince(before));
  EXPECT_FALSE(panesRebuiltSince(before));
  // The menu is still open, which shows the action ended before any refresh; the other actions
  // close it.
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
}

TEST_F(DummyEditing, CancelOrAnEmptyNameStoresNothing) {
  auto dummy = addDisconnected(16, 9, 7);
  // Index 1 is Cancel, so the typed name is dropped.
  answerTyping(1, {{0, "Side"}});
  send("renameDummy:", dummy->tagNumber);
  // OK with an empty field is dropped as well.
  answerTyping(0, {{0, ""}});
  send("renameDummy:", dummy->tagNumber);
  EXPECT_FALSE(stored(PrefKey::customName, 7));
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
}

TEST_F(DummyEditing, RenamingADisconnectedDummyRebuildsWithTheNewNameAndMakesNoDisplay) {
  auto dummy = addDisconnected(16, 9, 7);
  // The menu is built once first, so the snapshot below is taken after a menu already exists.
  orvane::updateMenu();
  const auto before = built();
  answerTyping(0, {{0, "Side"}});
  send("renameDummy:", dummy->tagNumber);
  // A disconnected dummy gets the prompt without the reconnect warning.
  EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").informativeText, "Please provide a name for the dummy!");
  EXPECT_EQ(dummy->name(), "Side");
  EXPECT_EQ(liveVirtualDisplays(), 0);
  EXPECT_FALSE(orvane::statusMenu()->isOpen());
  EXPECT_TRUE(menuRebuiltSince(before));
  EXPECT_TRUE(panesRebuiltSince(before));
  const auto headers = menuHeaders();
  EXPECT_NE(std::find(headers.begin(), headers.end(), "Side"), headers.end());
}

TEST_F(DummyEditing, RenamingAConnectedDummyWarnsAndMakesItsDisplayAgainUnderTheNewName) {
  auto dummy = addConnected(16, 9, 7);
  const auto first = displayOf(*dummy);
  // The system display carries the dummy's name, so a rename can only appear there by making the
  // display again.
  ASSERT_EQ(systemVirtualDisplay(first)->name, "Dummy 16:9");
  answerTyping(0, {{0, "Side"}});
  send("renameDummy:", dummy->tagNumber);
  EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").informativeText,
            "Please provide a name for the dummy!\n\nWarning! The dummy will reconnect on name change.");
  const auto id = displayOf(*dummy);
  ASSERT_NE(id, 0u);
  // A new nonzero id shows the old display was replaced, and the single live display below shows
  // the old one went offline.
  EXPECT_NE(id, first);
  EXPECT_EQ(systemVirtualDisplay(id)->name, "Side");
  EXPECT_EQ(liveVirtualDisplays(), 1);
  EXPECT_FALSE(orvane::statusMenu()->isOpen());
}

TEST_F(DummyEditing, ResizingStoresTheTermsWithTheirDefaultStep) {
  struct Case {
    std::string width, height;
    std::int64_t aspectWidth, aspectHeight, step;
  };
  // The earlier step of 3 is replaced by the default for the typed terms: 2 for 21 by 9, and 1 for
  // 1920 by 1080.
  const Case cases[] = {{"21", "9", 21, 9, 2}, {"1920", "1080", 1920, 1080, 1}};
  std::uint32_t serial = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width + " by " + c.height);
    // A preset dummy whose step was the preset's own.
    auto dummy = addDisconnected(16, 12, ++serial);
    orvane::prefs().set(dummy->prefsKey(PrefKey::multiplierStep), std::int64_t{3});
    // The menu is opened here so that its closing after the resize can be seen.
    openMenu();
    const auto before = built();
    answerAspect(0, c.width, c.height);
    send("resizeDummy:", dummy->tagNumber);
    const auto dialog = lastRecorded(alerts(), "the alerts shown");
    EXPECT_EQ(dialog.messageText, "Create a custom dummy");
    ASSERT_EQ(dialog.accessory.size(), 3u);
    // The dialog starts from the stored terms, not from 16 by 9; accessory 1 is the label between
    // the two fields.
    EXPECT_EQ(dialog.accessory[0].text, "16") << "the stored terms";
    EXPECT_EQ(dialog.accessory[2].text, "12");
    EXPECT_EQ(stored(PrefKey::aspectWidth, serial), platform::Value(c.aspectWidth));
    EXPECT_EQ(stored(PrefKey::aspectHeight, serial), platform::Value(c.aspectHeight));
    EXPECT_EQ(stored(PrefKey::multiplierStep, serial), platform::Value(c.step));
    EXPECT_TRUE(menuRebuiltSince(before));
    EXPECT_TRUE(panesRebuiltSince(before));
    EXPECT_FALSE(orvane::statusMenu()->isOpen());
    EXPECT_EQ(liveVirtualDisplays(), 0);
  }
}

TEST_F(DummyEditing, ResizingWithAFieldLeftEmptyChangesAndShowsNothing) {
  auto dummy = addDisconnected(16, 9, 7);
  const auto before = built();
  // OK with an empty width is refused; the second attempt is cancelled.
  answerAspect(0, "", "9");
  send("resizeDummy:", dummy->tagNumber);
  answerAspect(1, "21", "9");
  send("resizeDummy:", dummy->tagNumber);
  EXPECT_EQ(alerts().size(), 2u) << "the two dialogs, no alert";
  EXPECT_EQ(dummy->name(), "Dummy 16:9");
  // The step is still 2 and nothing was rebuilt, so neither attempt touched the dummy.
  EXPECT_EQ(stored(PrefKey::multiplierStep, 7), platform::Value(std::int64_t{2}));
  EXPECT_FALSE(menuRebuiltSince(before));
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
}

TEST_F(DummyEditing, ResizingAConnectedDummyMakesItsDisplayAgainOrSaysItIsNotViable) {
  auto dummy = addConnected(16, 9, 7);
  const auto first = displayOf(*dummy);
  answerAspect(0, "21", "9");
  send("resizeDummy:", dummy->tagNumber);
  const auto id = displayOf(*dummy);
  ASSERT_NE(id, 0u);
  EXPECT_NE(id, first);
  EXPECT_EQ(systemVirtualDisplay(id)->name, "Dummy 21:9");

  // 100000 by 1 has no usable mode; the extra answer closes the failure alert that follows.
  answerAspect(0, "100000", "1");
  answer(0);
  send("resizeDummy:", dummy->tagNumber);
  const auto alert = lastRecorded(alerts(), "the alerts shown");
  EXPECT_EQ(alert.style, AlertStyle::warning);
  EXPECT_EQ(alert.messageText, "Unable to connect dummy");
  EXPECT_EQ(alert.informativeText, "The dummy created with this aspect ratio does not seem to be viable.");
  // The terms are stored before the connect is tried, so the name follows them even though the
  // display failed.
  EXPECT_EQ(dummy->name(), "Dummy 100000:1") << "stored all the same";
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(liveVirtualDisplays(), 0);
}

TEST_F(DummyEditing, AFlipIsRefusedOnlyWhileTheDummyFollowsItsAssociatedDisplay) {
  struct Case {
    std::string label;
    bool associated, follows;
    bool flips;
  };
  // A flip is refused only when the dummy is associated and also follows; following without an
  // association is not enough.
  const Case cases[] = {
      {"associated, following", true, true, false},
      {"associated, not following", true, false, true},
      {"following without an association", false, true, true},
  };
  std::uint32_t serial = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto dummy = addDisconnected(16, 9, ++serial);
    if (c.associated) dummy->associateDisplay(*knownDisplay(2));
    if (c.follows) orvane::prefs().set(dummy->prefsKey(PrefKey::isFollowAssociatedOrientation), true);
    openMenu();
    const auto shown = alerts().size();
    // An answer is queued only for the refusal alert, which needs one to close.
    if (!c.flips) answer(0);
    send("aspectFlipped:", dummy->tagNumber);
    EXPECT_EQ(dummy->prefsBool(PrefKey::isAspectFlipped), c.flips);
    // A refusal leaves the menu open; a flip closes it along with the rebuild.
    EXPECT_EQ(orvane::statusMenu()->isOpen(), !c.flips);
    if (c.flips) {
      EXPECT_EQ(alerts().size(), shown);
      continue;
    }
    ASSERT_EQ(alerts().size(), shown + 1);
    EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").style, AlertStyle::warning);
    EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").messageText, "The aspect ratio of this dummy cannot be manually flipped!");
    EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").informativeText,
              "A dummy which is associated with a display will match its orientation automatically when the "
              "associated display is connected. You can disable this in Settings.");
  }
}

TEST_F(DummyEditing, AFlipOfADisconnectedDummyChangesOnlyItsFlag) {
  auto dummy = addDisconnected(16, 9, 7);
  const auto before = built();
  send("aspectFlipped:", dummy->tagNumber);
  EXPECT_EQ(stored(PrefKey::isAspectFlipped, 7), platform::Value(true));
  EXPECT_EQ(liveVirtualDisplays(), 0);
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_TRUE(menuRebuiltSince(before));
  EXPECT_TRUE(panesRebuiltSince(before));
  // A second flip turns the flag back off.
  send("aspectFlipped:", dummy->tagNumber);
  EXPECT_EQ(stored(PrefKey::isAspectFlipped, 7), platform::Value(false));
}

TEST_F(DummyEditing, AFlipOfAConnectedDummyMakesItsDisplayInPortraitAndFailsSilently) {
  auto dummy = addConnected(16, 9, 7);
  send("aspectFlipped:", dummy->tagNumber);
  const auto id = displayOf(*dummy);
  ASSERT_NE(id, 0u);
  const auto portrait = systemVirtualDisplay(id);
  ASSERT_FALSE(portrait->modes.empty());
  // 16:9 flipped gives a portrait first mode, 720 wide by 1280 high.
  EXPECT_EQ(portrait->modes.front().width, 720u);
  EXPECT_EQ(portrait->modes.front().height, 1280u);

  // Terms without a usable mode: the reconnect fails without a word (an
  // alert would fail the test) and the dummy stays disconnected.
  orvane::prefs().set(dummy->prefsKey(PrefKey::aspectWidth), std::int64_t{100000});
  send("aspectFlipped:", dummy->tagNumber);
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(liveVirtualDisplays(), 0);
  // No alert was recorded at any point in this test, neither for the first flip nor for the failed
  // one.
  EXPECT_TRUE(alerts().empty());
}

}  // namespace
}  // namespace orvane_test
