// Creating a dummy from the menu (a preset, typed terms, the shape of a
// display) with the offer to connect it, and connecting, reconnecting and
// discarding one: the alerts the person sees, the dummies and virtual
// displays that result, and what is rebuilt and stored afterwards.
#include <gtest/gtest.h>

#include "display/display_lookup.h"
#include "dummy_action_fixture.h"
#include "platform/sim/log.h"
#include "platform/widgets/button.h"
#include "support/recorded.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::AlertStyle;

// Each test queues answers for the alerts it expects and sends a menu selector with a tag through
// the fixture. It then compares the recorded alerts, the dummies and their connection, the online
// virtual displays, the stored serial list and the rebuild state against a built() snapshot.
// Creating a custom dummy shows the aspect dialog and then the connect offer; the other ways show
// only the offer. The dummy and its serial are stored whatever the answer to the offer. The two
// constants are the offer's informative texts: the plain one and the one for a dummy made for a
// display. DummyForDisplay switches to a machine file with displays of several shapes for its own
// tests.
const std::string kConnectQuestion =
    "Would you like to connect your new dummy?\n\nYou can connect/disconnect dummies any time in the app menu.";
const std::string kForDisplayQuestion =
    "Your new dummy was created and associated to the display. Would you like to connect your new dummy?.";

// laptop_and_monitor.json: the panel 1 (native 3456x2234) and the monitor 2
// "Wide Monitor" (native 3840x2160).
class DummyMenuActions : public DummyActionTest {
 protected:
  // Returns the last dummy in device order; the defaulted file and line make a failure point at
  // the calling test.
  static std::shared_ptr<orvane::Dummy> newest(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return required(lastRecorded(orvane::allDummies(), "the dummies", file, line), "dummy", {}, file, line);
  }
  // The tag of display 2, the monitor.
  static std::int64_t monitorTag() { return knownDisplay(2)->tagNumber; }
};

TEST_F(DummyMenuActions, TheConnectOfferConnectsOnTheAnswersOfEachWayOfCreating) {
  enum class Way { preset, custom, forDisplay };
  struct Case {
    Way way;
    int response;
    bool connects;
  };
  // 1000 is the first button, 1001 the second; -1000 ends the session with
  // another answer (a stop), -1001 with none at all (an abort: the run ended
  // with the offer open), which connects on no way of creating.
  const Case cases[] = {
      {Way::preset, 1000, true},      {Way::preset, 1001, false},     {Way::preset, -1001, false},
      {Way::custom, 1000, true},      {Way::custom, 1001, false},     {Way::custom, -1001, false},
      {Way::forDisplay, 1000, true},  {Way::forDisplay, 1001, false}, {Way::forDisplay, -1000, true},
      {Way::forDisplay, -1001, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.way)) + " answered " + std::to_string(c.response));
    const auto shown = alerts().size();
    const auto dummies = orvane::allDummies().size();
    if (c.way == Way::custom) answer(0);  // the aspect dialog, 16 by 9 as it stands
    // Values of 1000 and up are button presses, with index = value - 1000; lower values end the
    // session with that code.
    if (c.response >= 1000)
      answer(c.response - 1000);
    else
      answerWithCode(c.response);
    if (c.way == Way::preset) send("createDummy:", 10);
    if (c.way == Way::custom) send("createCustomDummy:", 0);
    if (c.way == Way::forDisplay) send("createDummyForDisplay:", monitorTag());

    ASSERT_EQ(orvane::allDummies().size(), dummies + 1) << "created, whatever the answer";
    auto dummy = newest();
    EXPECT_EQ(dummy->prefsBool(PrefKey::isConnected), c.connects);
    // The stored flag and the presence of a display agree in every case.
    EXPECT_EQ(dummy->virtualDisplay != nullptr, c.connects);
    const auto offer = lastRecorded(alerts(), "the alerts shown");
    // A custom dummy also records its aspect dialog before the offer.
    EXPECT_EQ(alerts().size(), shown + (c.way == Way::custom ? 2 : 1));
    EXPECT_EQ(offer.style, AlertStyle::warning);
    // A dummy made for a display names that display in the offer and uses different button titles.
    if (c.way == Way::forDisplay) {
      EXPECT_EQ(offer.messageText, "Dummy for Wide Monitor was created!");
      EXPECT_EQ(offer.informativeText, kForDisplayQuestion);
      EXPECT_EQ(offer.buttons, (std::vector<std::string>{"Connect Dummy", "Don't Connect Dummy"}));
    } else {
      EXPECT_EQ(offer.messageText, "Dummy 16:9 was created!");
      EXPECT_EQ(offer.informativeText, kConnectQuestion);
      EXPECT_EQ(offer.buttons, (std::vector<std::string>{"Connect", "No"}));
    }
    EXPECT_EQ(lastRecorded(storedSerialList(), "the stored serial list"), dummy->serial) << "kept for the next launch";
  }
}

TEST_F(DummyMenuActions, ACreationRebuildsTheMenuThenThePanesThenStoresTheSerials) {
  // What has been rebuilt at the moment each refresh announces itself.
  const auto before = built();
  std::vector<std::string> seen;
  // The echo runs as each line is written, so the rebuild state is read at the moment of that
  // line.
  platform::sim::setLogEcho([&](const std::string& message) {
    // Every message ends with a blank.
    const std::string text = message.substr(0, message.size() - 1);
    if (text == "Menu update" || text == "Storing dummy serials")
      seen.push_back(text + (menuRebuiltSince(before) ? " menu" : "") + (panesRebuiltSince(before) ? " panes" : ""));
  });
  // No is the answer to the offer, so only the refreshes are under test, not a connection.
  answer(1);
  send("createDummy:", 10);
  platform::sim::setLogEcho(nullptr);

  // At "Menu update" nothing is rebuilt yet; by "Storing dummy serials" both are, so the order is
  // menu, then panes, then the serial list.
  EXPECT_EQ(seen, (std::vector<std::string>{"Menu update", "Storing dummy serials menu panes"}));
  // The preset key sent, 10, appears as the menu tag in the log.
  EXPECT_TRUE(loggedInOrder({"Connecting dummy tagged in new menu as 10", "Dummy successfully created"}));
  const auto headers = menuHeaders();
  EXPECT_NE(std::find(headers.begin(), headers.end(), "Dummy 16:9"), headers.end());
  EXPECT_EQ(storedSerialList(), (std::vector<std::int64_t>{newest()->serial}));
}

TEST_F(DummyMenuActions, SendersThatNameNoDummyOrPresetChangeNothing) {
  auto dummy = addConnected(16, 9, 42);
  const auto before = built();
  send("createDummy:", 15);  // no such preset
  EXPECT_TRUE(loggedContains("Could not create dummy using menu item tag number"));
  // A button is not a menu item, so createDummy: ignores it even with a valid preset tag.
  auto button = std::make_shared<platform::Button>();
  button->tag = 10;
  sendFrom("createDummy:", button.get());
  for (const char* selector : {"connectDisconnectDummy:", "cycleReconnectDummy:", "discardDummy:"}) {
    SCOPED_TRACE(selector);
    // One past the dummy's tag names no device.
    send(selector, dummy->tagNumber + 1);
  }
  button->tag = dummy->tagNumber;
  // A button carrying the dummy's tag is ignored by reconnect and by discard.
  for (const char* selector : {"cycleReconnectDummy:", "discardDummy:"}) sendFrom(selector, button.get());
  // None of these sends showed an alert, removed a dummy, dropped the display or rebuilt the menu.
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(serials(), (std::vector<std::uint32_t>{42}));
  EXPECT_NE(dummy->virtualDisplay, nullptr);
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
  EXPECT_FALSE(menuRebuiltSince(before));

  // The power button of a dummy's entry sends itself: its tag is taken.
  sendFrom("connectDisconnectDummy:", button.get());
  EXPECT_EQ(dummy->virtualDisplay, nullptr);
}

TEST_F(DummyMenuActions, TheAspectDialogTakesWholeNumbersAboveZeroOnly) {
  struct Case {
    std::string width, height;
    std::int64_t aspectWidth, aspectHeight, step;  // 0: refused
  };
  // A leading plus sign is accepted; zero, negatives, decimals, empty fields, surrounding blanks
  // and a number too large to hold are refused.
  const Case cases[] = {
      {"16", "9", 16, 9, 2},
      {"1920", "1080", 1920, 1080, 1},
      {"+21", "9", 21, 9, 2},
      {"0", "9", 0, 0, 0},
      {"-4", "9", 0, 0, 0},
      {"16.5", "9", 0, 0, 0},
      {"", "9", 0, 0, 0},
      {"16", "", 0, 0, 0},
      {" 16", "9", 0, 0, 0},
      {"16", "9 ", 0, 0, 0},
      {"123456789012345678901234567890", "9", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.width + "\" by \"" + c.height + "\"");
    const auto dummies = orvane::allDummies().size();
    const auto listed = storedSerialList();
    answerAspect(0, c.width, c.height);
    answer(c.aspectWidth == 0 ? 0 : 1);  // the refusal's only button, or "No" to the connect offer
    send("createCustomDummy:", 0);
    const auto shown = alerts();
    // The aspect dialog is followed by either the refusal or the offer.
    ASSERT_GE(shown.size(), 2u);
    const auto& last = shown.back();
    if (c.aspectWidth == 0) {
      EXPECT_EQ(last.messageText, "Unable to create dummy");
      EXPECT_EQ(last.informativeText, "The given aspect ratio or resolution does not seem to be right.");
      EXPECT_EQ(last.buttons, std::vector<std::string>{"OK"});
      EXPECT_EQ(orvane::allDummies().size(), dummies);
      // A refusal stores no serial.
      EXPECT_EQ(storedSerialList(), listed);
      continue;
    }
    ASSERT_EQ(orvane::allDummies().size(), dummies + 1);
    auto dummy = newest();
    EXPECT_EQ(dummy->prefsInteger(PrefKey::aspectWidth), c.aspectWidth);
    EXPECT_EQ(dummy->prefsInteger(PrefKey::aspectHeight), c.aspectHeight);
    // The step is the default for the terms: 2 for 16 by 9 and 21 by 9, and 1 for 1920 by 1080.
    EXPECT_EQ(dummy->prefsInteger(PrefKey::multiplierStep), c.step);
    EXPECT_EQ(last.messageText, dummy->name() + " was created!");
  }
  // Every case drew on the same dialog: 16 by 9 at first, in three centred controls.
  const auto dialog = alerts().front();
  EXPECT_EQ(dialog.style, AlertStyle::warning);
  EXPECT_EQ(dialog.messageText, "Create a custom dummy");
  EXPECT_EQ(dialog.informativeText, "Please provide the desired aspect ratio or resolution!");
  EXPECT_EQ(dialog.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  ASSERT_EQ(dialog.accessory.size(), 3u);
  const auto& width = dialog.accessory[0];
  const auto& by = dialog.accessory[1];
  const auto& height = dialog.accessory[2];
  // The width spans 0 to 50, the label 50 to 80 and the height 80 to 130, all in one row.
  EXPECT_EQ(width.frame, platform::Rect::make(0, 0, 50, 24));
  EXPECT_EQ(by.frame, platform::Rect::make(50, 0, 30, 22));
  EXPECT_EQ(height.frame, platform::Rect::make(80, 0, 50, 24));
  EXPECT_EQ(width.text, "16");
  EXPECT_EQ(by.text, "by");
  EXPECT_EQ(height.text, "9");
  EXPECT_TRUE(width.editable && height.editable);
  EXPECT_FALSE(by.editable || by.bordered || by.drawsBackground);
  for (const auto& item : dialog.accessory) EXPECT_EQ(item.alignment, platform::TextAlignment::center);
  EXPECT_EQ(width.nextKeyView, 2u) << "Tab goes from the width to the height";
}

TEST_F(DummyMenuActions, CancellingTheAspectDialogCreatesNothing) {
  answerAspect(1, "21", "9");
  send("createCustomDummy:", 0);
  // Only the aspect dialog is recorded: no offer follows a cancel.
  EXPECT_EQ(alerts().size(), 1u);
  EXPECT_TRUE(orvane::allDummies().empty());
}

TEST_F(DummyMenuActions, ACustomDummyWithoutAUsableModeStaysDisconnectedAfterItsAlert) {
  // Three answers in order: OK to the dialog, Connect to the offer, OK to the failure alert.
  answerAspect(0, "100000", "1");
  answer(0);  // connect
  answer(0);
  send("createCustomDummy:", 0);
  const auto shown = alerts();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].style, AlertStyle::warning);
  EXPECT_EQ(shown[2].messageText, "Unable to connect dummy");
  EXPECT_EQ(shown[2].informativeText, "The dummy created with this aspect ratio does not seem to be viable.");
  EXPECT_EQ(shown[2].buttons, std::vector<std::string>{"OK"});
  auto dummy = newest();
  ASSERT_TRUE(dummy);
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(liveVirtualDisplays(), 0);
  // The dummy is listed and shown in the menu even though it never connected.
  EXPECT_EQ(storedSerialList(), (std::vector<std::int64_t>{dummy->serial}));
  const auto headers = menuHeaders();
  EXPECT_NE(std::find(headers.begin(), headers.end(), "Dummy 100000:1"), headers.end());
}

// dummy_shapes.json: displays of native 3456x2234 (the laptop panel),
// 3456x2160, 2560x1080, 2560x1664 and 3024x1964.
class DummyForDisplay : public DummyMenuActions {
 protected:
  // Switches the fixture to the machine file described above.
  std::string machineFile() const override { return "dummy_shapes.json"; }
};

TEST_F(DummyForDisplay, ADummyShapedLikeTheDisplayIsNamedAfterItAndAssociatedBeforeTheOffer) {
  // A display shows a name of its own: the dummy is named after the shown name,
  // the association keeps the display's own.
  orvane::prefs().set(knownDisplay(3)->prefsKey(PrefKey::customDisplayedName), std::string("Desk"));
  struct Case {
    platform::DisplayID id;
    std::string name, shownName;
    std::int64_t aspectWidth, aspectHeight;
  };
  // 3456x2160 reduces exactly to 8:5 and 2560x1080 to 64:27; the other three sizes, each near
  // 1.54, also come out as 8:5, so the terms are not a plain reduction.
  const Case cases[] = {
      {1, "Color LCD", "Color LCD", 8, 5},      {2, "Wide 16:10", "Wide 16:10", 8, 5},
      {3, "Ultra Wide", "Desk", 64, 27},        {4, "Panel 2560", "Panel 2560", 8, 5},
      {5, "Panel 3024", "Panel 3024", 8, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("display " + std::to_string(c.id));
    auto display = orvane::displayWithID(c.id);
    ASSERT_TRUE(display);
    std::map<std::string, std::string> associatedAtTheOffer;
    // Runs while the offer is open, reads the association at that moment, then answers No.
    platform::sim::setAlertResponder([&](const platform::sim::AlertRecord&) {
      associatedAtTheOffer = newest()->associatedDisplays();
      return platform::sim::AlertAnswer::pressing(1);
    });
    send("createDummyForDisplay:", display->tagNumber);
    auto dummy = newest();
    ASSERT_TRUE(dummy);
    EXPECT_EQ(dummy->prefsInteger(PrefKey::aspectWidth), c.aspectWidth);
    EXPECT_EQ(dummy->prefsInteger(PrefKey::aspectHeight), c.aspectHeight);
    EXPECT_EQ(dummy->prefsString(PrefKey::customName), "Dummy for " + c.shownName);
    EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").messageText, "Dummy for " + c.shownName + " was created!");
    // The association is keyed by the display's prefsId and holds the display's own name, not the
    // shown one.
    const std::map<std::string, std::string> association{{display->prefsId(), c.name}};
    EXPECT_EQ(dummy->associatedDisplays(), association);
    EXPECT_EQ(associatedAtTheOffer, association);
    EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
    EXPECT_TRUE(loggedContains("Received dummy creation for display tagged " + std::to_string(display->tagNumber)));
  }
  // Each case added one dummy, and all five are listed.
  EXPECT_EQ(storedSerialList().size(), 5u);
}

TEST_F(DummyForDisplay, ADisplayWithoutANativeSizeGivesTheDimensionsAlertAndNoRebuild) {
  auto display = knownDisplay(3);
  // Either side missing is enough.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{0, 0}, {0, 1080}, {1920, 0}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    // The native width, the native height or both are set to zero.
    display->referenceModes.nativeWidth = width;
    display->referenceModes.nativeHeight = height;
    const auto before = built();
    const std::size_t shownBefore = alerts().size();
    // OK closes the dimensions alert.
    answer(0);
    send("createDummyForDisplay:", display->tagNumber);
    // Tag 0 names no display, so this send shows nothing more.
    send("createDummyForDisplay:", 0);
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), shownBefore + 1);
    EXPECT_EQ(shown.back().style, AlertStyle::warning);
    EXPECT_EQ(shown.back().messageText, "Unable to create dummy");
    EXPECT_EQ(shown.back().informativeText,
              "An error occured while calculating dummy dimensions. Try creating the dummy manually!");
    EXPECT_TRUE(orvane::allDummies().empty());
    EXPECT_FALSE(menuRebuiltSince(before));
    EXPECT_FALSE(panesRebuiltSince(before));
    EXPECT_TRUE(storedSerialList().empty());
  }
}

// Connecting and disconnecting by hand, with and without an association that
// decides the connection; the pass after the display change rebuilds the menu.
TEST_F(DummyMenuActions, AnAssociationThatHoldsTheDummyRefusesTheHandsOnly) {
  struct Case {
    std::string label;
    bool connected, associated, enforcementOff;
    std::int64_t aspectWidth;
    bool connectedAfter;
    std::string message, information;  // the alert; none when empty
  };
  // Held means associated with enforcement on, which gives a refusal alert and no change; with
  // enforcement off or no association the hand wins; a width of 100000 cannot connect at all.
  const Case cases[] = {
      {"connected, held", true, true, false, 16, true, "This dummy cannot be manually disconnected!",
       "A dummy which is associated with a display will disconnect automatically when the associated display is "
       "disconnected. You can disable this in Settings"},
      {"connected, enforcement off", true, true, true, 16, false, "", ""},
      {"connected, not associated", true, false, false, 16, false, "", ""},
      {"disconnected, held", false, true, false, 16, false, "This dummy cannot be manually connected!",
       "A dummy which is associated with a display will connect automatically when the associated display is "
       "connected. You can disable this in Settings."},
      {"disconnected, enforcement off", false, true, true, 16, true, "", ""},
      {"disconnected, not viable", false, false, false, 100000, false, "Unable to connect dummy",
       "An error occured during connecting the dummy."},
  };
  std::uint32_t serial = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto dummy = c.connected ? addConnected(c.aspectWidth, 9, ++serial) : addDisconnected(c.aspectWidth, 9, ++serial);
    ASSERT_TRUE(dummy);
    if (c.associated) dummy->associateDisplay(*knownDisplay(2));
    if (c.enforcementOff) orvane::prefs().set(dummy->prefsKey(PrefKey::isDisableEnforceAssociatedConnect), true);
    const auto before = built();
    const auto shown = alerts().size();
    markLog();
    // An answer is queued only where an alert is expected.
    if (!c.message.empty()) answer(0);
    send("connectDisconnectDummy:", dummy->tagNumber);

    EXPECT_EQ(dummy->prefsBool(PrefKey::isConnected), c.connectedAfter);
    // The stored flag and the presence of a display agree in every case.
    EXPECT_EQ(dummy->virtualDisplay != nullptr, c.connectedAfter);
    EXPECT_EQ(alerts().size(), shown + (c.message.empty() ? 0 : 1));
    if (!c.message.empty()) {
      EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").style, AlertStyle::warning);
      EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").messageText, c.message);
      EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").informativeText, c.information);
    }
    // The log names the attempted direction even when the attempt is refused.
    EXPECT_TRUE(loggedContains(std::string(c.connected ? "Disconnecting" : "Connecting") + " dummy tagged in menu as " +
                               std::to_string(dummy->tagNumber)));
    // The send itself rebuilds nothing.
    EXPECT_FALSE(menuRebuiltSince(before));
  }
}

TEST_F(DummyMenuActions, ReconnectingMakesTheDisplayAgainAndClosesTheMenu) {
  // A disconnected dummy: the menu closes, nothing else happens.
  auto idle = addDisconnected(16, 9, 7);
  auto before = built();
  send("cycleReconnectDummy:", idle->tagNumber);
  EXPECT_FALSE(orvane::statusMenu()->isOpen());
  EXPECT_EQ(liveVirtualDisplays(), 0);
  EXPECT_FALSE(idle->prefsBool(PrefKey::isConnected));
  EXPECT_FALSE(menuRebuiltSince(before));
  // Not even the log line appears: a disconnected dummy is passed over before any connecting.
  EXPECT_FALSE(loggedContains("dummy tagged in menu as"));

  // A connected one, associated and held all the same: a new display.
  auto dummy = addConnected(16, 9, 8);
  // The association with enforcement on refuses a hand disconnect above, yet a reconnect still
  // goes ahead.
  dummy->associateDisplay(*knownDisplay(2));
  const auto first = displayOf(*dummy);
  // Reopened so that the menu closing can be seen again.
  openMenu();
  send("cycleReconnectDummy:", dummy->tagNumber);
  EXPECT_NE(displayOf(*dummy), 0u);
  EXPECT_NE(displayOf(*dummy), first);
  EXPECT_EQ(liveVirtualDisplays(), 1);
  EXPECT_FALSE(orvane::statusMenu()->isOpen());
  const std::string tag = std::to_string(dummy->tagNumber);
  // The reconnect is a disconnect followed by a connect, under the same tag.
  EXPECT_TRUE(loggedInOrder({"Disconnecting dummy tagged in menu as " + tag, "Connecting dummy tagged in menu as " + tag}));

  // One whose display cannot be made again: the menu is rebuilt before the alert.
  orvane::prefs().set(dummy->prefsKey(PrefKey::aspectWidth), std::int64_t{100000});
  openMenu();
  before = built();
  bool rebuiltAtTheAlert = false;
  // Checks, as the alert opens, whether the menu has already been rebuilt.
  platform::sim::setAlertResponder([&](const platform::sim::AlertRecord&) {
    rebuiltAtTheAlert = menuRebuiltSince(before);
    return platform::sim::AlertAnswer::pressing(0);
  });
  send("cycleReconnectDummy:", dummy->tagNumber);
  EXPECT_TRUE(rebuiltAtTheAlert);
  EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").messageText, "Unable to connect dummy");
  EXPECT_EQ(lastRecorded(alerts(), "the alerts shown").informativeText, "An error occured during connecting the dummy.");
  // The dummy is left disconnected after the failure.
  EXPECT_FALSE(dummy->prefsBool(PrefKey::isConnected));
  EXPECT_FALSE(orvane::statusMenu()->isOpen());
}

TEST_F(DummyMenuActions, DiscardingAsksFirstThenTakesTheDummyAndAllItsSettings) {
  auto kept = addDisconnected(16, 10, 5);
  auto dummy = addConnected(16, 9, 6);
  // Stored and built first, so the keys and the snapshot below start from a settled state.
  orvane::storeDummySerials();
  orvane::updateMenu();
  const auto keys = keysOf(6);
  ASSERT_FALSE(keys.empty());

  answer(0);  // Cancel
  send("discardDummy:", dummy->tagNumber);
  const auto question = lastRecorded(alerts(), "the alerts shown");
  // A critical alert, unlike the warnings elsewhere.
  EXPECT_EQ(question.style, AlertStyle::critical);
  EXPECT_EQ(question.messageText, "Do you want to discard the dummy?");
  EXPECT_EQ(question.informativeText,
            "If you would like to use a dummy later, use disconnect instead so macOS display configuration data is "
            "preserved.");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Cancel", "Discard"}));
  // Cancel leaves the dummy, its display and its keys as they were.
  EXPECT_EQ(serials(), (std::vector<std::uint32_t>{5, 6}));
  EXPECT_NE(dummy->virtualDisplay, nullptr);
  EXPECT_EQ(keysOf(6), keys);

  const auto before = built();
  answer(1);  // Discard
  send("discardDummy:", dummy->tagNumber);
  EXPECT_EQ(serials(), (std::vector<std::uint32_t>{5}));
  EXPECT_EQ(liveVirtualDisplays(), 0);
  // Every key of serial 6 goes at once here, whereas discardDummy called directly keeps them until
  // the list is stored.
  EXPECT_TRUE(keysOf(6).empty());
  // The other dummy's keys stay.
  EXPECT_FALSE(keysOf(5).empty());
  EXPECT_EQ(storedSerialList(), (std::vector<std::int64_t>{5}));
  EXPECT_TRUE(menuRebuiltSince(before));
  EXPECT_TRUE(panesRebuiltSince(before));
  // The discarded dummy's section is gone; the displays, the remaining dummy and the tools section
  // stay.
  EXPECT_EQ(menuHeaders(), (std::vector<std::string>{"Color LCD", "Wide Monitor", "Dummy 16:10", "Tools"}));
  EXPECT_TRUE(loggedContains("Removing dummy tagged in manage menu as " + std::to_string(dummy->tagNumber)));
}

}  // namespace
}  // namespace orvane_test
