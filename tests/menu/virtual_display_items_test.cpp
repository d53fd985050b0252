// The items of a virtual display's entry: its association submenu (the
// displays with their prefsIds, associated displays that are gone, the
// options), its management submenu, and the option toggles of any device
// (portrait orientation, HiDPI, main display, HDR, auto brightness).
#include <gtest/gtest.h>

#include "display/display_arrangement.h"
#include "menu/virtual_display_items.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/native_brightness.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "submenu_fixture.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"
#include "support/lookups.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::Dummy;
using orvane::PrefKey;
using Lines = std::vector<std::string>;

// The five option toggles in the order the association submenu lists them after its separator;
// steps that switch one on copy this list and prefix "[on] " to the matching entry.
const Lines kOptions{"Disable Dummy Auto-Connect", "Enforce Dummy as Mirror Main", "Autostart Full Screen Streaming",
                     "Dummy Follows Display Rotation", "Allow Multiple Display Association"};

// Writes a global preference rather than one scoped to a dummy; the tests use it for
// hideMenuIcons, which empties every image.
void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }

// Takes head by value so callers can pass brace lists; join({"a"}, {"b", "c"}) gives {"a", "b",
// "c"}.
Lines join(Lines head, const Lines& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// "---" for a separator, else the title, after "[on] " when checked.
Lines itemTitles(const std::vector<std::shared_ptr<platform::MenuItem>>& items) {
  // Puts the loose toggle items into a throwaway menu so the shared titles helper can render them
  // in order.
  platform::Menu menu;
  for (auto& item : items) menu.addItem(item);
  return orvane_test::titles(menu);
}

// On the status menu's machine: 1 the laptop panel (main), 2 a monitor, 4 a television.
class VirtualDisplayItems : public SubmenuTest {
 protected:
  // A dummy of that aspect, not connected.
  std::shared_ptr<Dummy> makeDummy(std::int64_t width, std::int64_t height, std::uint32_t serial) {
    // Starts the dummy disconnected, so it has no virtual display until a test connects it;
    // addedDummy hands back the shared pointer.
    return addedDummy(orvane::addDummy(width, height, 0, serial, Dummy::InitialConnection::disconnected, std::nullopt));
  }
  // Stores the value under the dummy's own prefs key, so each dummy in a test keeps separate
  // settings.
  static void setDummy(const Dummy& dummy, PrefKey key, platform::Value value) {
    orvane::prefs().set(dummy.prefsKey(key), std::move(value));
  }
};

TEST_F(VirtualDisplayItems, AssociationListsTheDisplaysThenTheGoneOnes) {
  auto dummy = makeDummy(16, 9, 51);
  auto holder = orvane::makeAssociationSubmenu(dummy);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->title, "Set up Association");
  EXPECT_EQ(imageOf(*holder), "link.badge.plus");
  // With no association, the three live displays come first by their displayed names, then "None"
  // checked, a separator and the options.
  EXPECT_EQ(titles(holder),
            join({"Color LCD", "Norvik 27Q", "Tevra TV", "[on] None (Disassociated)", "---"}, kOptions));
  // Each display item carries the display's prefsId as identifier and the dummy's tag, so the one
  // shared action can tell which dummy and which display were picked.
  for (std::uint32_t id : {1u, 2u, 4u}) {
    auto item = itemTitled(holder, display(id)->displayedName());
    EXPECT_EQ(item->identifier, display(id)->prefsId());
    EXPECT_EQ(item->tag, dummy->tagNumber);
    EXPECT_EQ(item->action, "associateDummy:");
    EXPECT_EQ(imageOf(*item), "circle");
  }
  EXPECT_EQ(itemTitled(holder, "None (Disassociated)")->action, "disassociateDummyAllDisplays:");
  EXPECT_EQ(imageOf(*itemTitled(holder, "None (Disassociated)")), "record.circle");
  const char* const actions[] = {"isDisableEnforceAssociatedConnect:", "isEnforceAssociatedMirror:",
                                 "isActivateFullScreenStream:", "isFollowAssociatedOrientation:",
                                 "allowMultipleAssociatedDisplays:"};
  // actions is indexed in step with kOptions, so the two lists must keep the same order.
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    auto item = itemTitled(holder, kOptions[i]);
    EXPECT_EQ(item->action, actions[i]);
    EXPECT_EQ(item->tag, dummy->tagNumber);
  }

  // Associated with the monitor, as a radio choice; the option switches show their settings.
  dummy->associateDisplay(*display(2));
  setDummy(*dummy, PrefKey::isEnforceAssociatedMirror, true);
  // The submenu is built again after each change, so the new title, image and states are read from
  // the dummy's current settings.
  holder = required(orvane::makeAssociationSubmenu(dummy), "association submenu");
  EXPECT_EQ(holder->title, "Change Association");
  EXPECT_EQ(imageOf(*holder), "link");
  auto options = kOptions;
  // Index 1 is "Enforce Dummy as Mirror Main", the setting switched on just above.
  options[1] = "[on] " + options[1];
  EXPECT_EQ(titles(holder), join({"Color LCD", "[on] Norvik 27Q", "Tevra TV", "None (Disassociated)", "---"}, options));
  EXPECT_EQ(imageOf(*itemTitled(holder, "Norvik 27Q")), "record.circle");

  // Several displays: check style. Gone displays follow by their stored
  // names, once each, in prefsId order; the television gone from the
  // system is one of them.
  setDummy(*dummy, PrefKey::allowMultipleAssociatedDisplays, true);
  // Display 2 is associated a second time; the expected titles still list it once.
  dummy->associateDisplay(*display(2));
  // The ids are added in reverse of their sort order, so the expected list shows that gone
  // displays sort by prefsId ("A-gone" before "B-gone"), not by when they were associated.
  dummy->associateDisplayById("B-gone", "Older Monitor");
  dummy->associateDisplayById("A-gone", "Old Projector");
  dummy->associateDisplay(*display(4));
  // Unplugging the associated television and moving simulated time on makes it one of the gone
  // displays before the submenu is built.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(4)));
  advance(1.1);
  holder = orvane::makeAssociationSubmenu(dummy);
  // Index 4 is "Allow Multiple Display Association", switched on above.
  options[4] = "[on] " + options[4];
  // The television is no longer live, so its prefsId is read from its memento; the test does not
  // fix that id, so the television's place among the gone entries is worked out from it.
  const auto tvPrefsId = required(orvane::displayWithID(4, orvane::IncludeMementos::yes), "display 4", describeDevices)->prefsId();
  Lines gone{"[on] Old Projector (Disconnected)", "[on] Older Monitor (Disconnected)"};
  const Lines tv{"[on] Tevra TV (Disconnected)"};
  // Places the television by string comparison with the two stored ids: a prefsId sorting between
  // "A-gone" and "B-gone" lands at index 1, after "Old Projector (Disconnected)".
  gone.insert(tvPrefsId < "A-gone" ? gone.begin() : tvPrefsId < "B-gone" ? gone.begin() + 1 : gone.end(),
              tv.front());
  EXPECT_EQ(titles(holder),
            join(join({"Color LCD", "[on] Norvik 27Q"}, gone), join({"None (Disassociated)", "---"}, options)));
  auto projector = itemTitled(holder, "Old Projector (Disconnected)");
  EXPECT_EQ(projector->identifier, "A-gone");
  EXPECT_EQ(projector->action, "associateDummy:");
  // In the several-displays style a checked item shows "checkmark.circle", where the single radio
  // choice above showed "record.circle".
  EXPECT_EQ(imageOf(*projector), "checkmark.circle");
  EXPECT_EQ(itemTitled(holder, "Tevra TV (Disconnected)")->identifier, tvPrefsId);

  // Only gone displays associated: "None" is still off.
  dummy->disassociateDisplay(display(2)->prefsId());
  // Only the two stored ids and the unplugged television remain associated, and "None" stays off,
  // so it follows whether any association is stored, live or not.
  EXPECT_EQ(itemTitled(orvane::makeAssociationSubmenu(dummy), "None (Disassociated)")->state,
            platform::ControlState::off);
  setBool(PrefKey::hideMenuIcons, true);
  EXPECT_EQ(imageOf(*required(orvane::makeAssociationSubmenu(dummy), "association submenu")), "");
}

TEST_F(VirtualDisplayItems, ManageDummyOffersReconnectOnlyWhileConnected) {
  auto dummy = makeDummy(16, 9, 52);
  auto holder = orvane::makeManageDummySubmenu(dummy);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->title, "Manage Dummy");
  EXPECT_EQ(imageOf(*holder), "gearshape.2");
  EXPECT_EQ(titles(holder), (Lines{"Rename Dummy", "Resize Dummy", "Discard Dummy"}));
  // Setting the dummy's isConnected preference alone adds "Reconnect Dummy" at the front; no
  // connection is made.
  setDummy(*dummy, PrefKey::isConnected, true);
  holder = orvane::makeManageDummySubmenu(dummy);
  EXPECT_EQ(titles(holder), (Lines{"Reconnect Dummy", "Rename Dummy", "Resize Dummy", "Discard Dummy"}));
  struct Expected {
    std::string title, action, image;
  };
  for (const auto& e : std::vector<Expected>{
           {"Reconnect Dummy", "cycleReconnectDummy:", "exclamationmark.arrow.triangle.2.circlepath"},
           {"Rename Dummy", "renameDummy:", "pencil"},
           {"Resize Dummy", "resizeDummy:", "rectangle.expand.vertical"},
           {"Discard Dummy", "discardDummy:", "trash"}}) {
    auto item = itemTitled(holder, e.title);
    EXPECT_EQ(item->action, e.action);
    EXPECT_EQ(item->tag, dummy->tagNumber);
    EXPECT_EQ(imageOf(*item), e.image);
  }
  setBool(PrefKey::hideMenuIcons, true);
  holder = required(orvane::makeManageDummySubmenu(dummy), "dummy management submenu");
  EXPECT_EQ(imageOf(*holder), "");
  EXPECT_EQ(imageOf(*itemTitled(holder, "Discard Dummy")), "");
}

TEST_F(VirtualDisplayItems, PortraitOrientationOfADummyByItsShape) {
  struct Case {
    std::int64_t width, height;
    bool flipped, associatedAndFollowing;
    Lines items;
  };
  // A square dummy gets no portrait item whether flipped or not; otherwise the item is on when
  // exactly one of "taller than wide" and "flipped" holds, e.g. 16:9 flipped or 9:16 unflipped,
  // and following an associated display's orientation adds "(Automatic)".
  const Case cases[] = {
      {10, 10, false, false, {}},
      {10, 10, true, false, {}},
      {16, 9, false, false, {"---", "Portrait Orientation"}},
      {16, 9, true, false, {"---", "[on] Portrait Orientation"}},
      {9, 16, false, false, {"---", "[on] Portrait Orientation"}},
      {9, 16, true, false, {"---", "Portrait Orientation"}},
      {16, 9, true, true, {"---", "[on] Portrait Orientation (Automatic)"}},
  };
  // Each case gets a new serial, starting at 61, so every case builds a separate dummy with its
  // own settings.
  std::uint32_t serial = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + ":" + std::to_string(c.height) + (c.flipped ? " flipped" : ""));
    auto dummy = makeDummy(c.width, c.height, ++serial);
    setDummy(*dummy, PrefKey::isAspectFlipped, c.flipped);
    if (c.associatedAndFollowing) {
      dummy->associateDisplay(*display(2));
      setDummy(*dummy, PrefKey::isFollowAssociatedOrientation, true);
    }
    const auto items = orvane::makeDisplayToggleItems(dummy);
    EXPECT_EQ(itemTitles(items), c.items);
    // Only the non-square cases have two items, the separator and the portrait toggle, whose
    // action and tag are then checked.
    if (items.size() == 2) {
      EXPECT_EQ(items[1]->action, "aspectFlipped:");
      EXPECT_EQ(items[1]->tag, dummy->tagNumber);
    }
  }
}

TEST_F(VirtualDisplayItems, DisplayTogglesByWhatTheDisplayCan) {
  // The panel: main, ambient light; the monitor: HiDPI and HDR; the television: HDR.
  EXPECT_EQ(itemTitles(orvane::makeDisplayToggleItems(display(1))),
            (Lines{"---", "[on] High Resolution (HiDPI)", "[on] Set as Main Display", "[on] Auto Brightness"}));
  EXPECT_EQ(itemTitles(orvane::makeDisplayToggleItems(display(2))),
            (Lines{"---", "[on] High Resolution (HiDPI)", "Set as Main Display", "Enable HDR Mode"}));
  EXPECT_EQ(itemTitles(orvane::makeDisplayToggleItems(display(4))),
            (Lines{"---", "Set as Main Display", "Enable HDR Mode"}));
  struct Expected {
    std::string title, action;
  };
  // entryAt counts from the separator at index 0, so index 1 is the first toggle.
  const auto panel = orvane::makeDisplayToggleItems(display(1));
  const auto monitor = orvane::makeDisplayToggleItems(display(2));
  for (const auto& [item, e] :
       {std::pair{entryAt(panel, 1, "toggle"), Expected{"High Resolution (HiDPI)", "highResolution:"}},
        std::pair{entryAt(panel, 2, "toggle"), Expected{"Set as Main Display", "setAsMainDisplay:"}},
        std::pair{entryAt(panel, 3, "toggle"), Expected{"Auto Brightness", "toggleAutoBrightness:"}},
        std::pair{entryAt(monitor, 3, "toggle"), Expected{"Enable HDR Mode", "toggleHDR:"}}}) {
    EXPECT_EQ(item->displayedTitle(), e.title);
    EXPECT_EQ(item->action, e.action);
    // The image follows the item's state: "checkmark.circle" when on, "circle" when off.
    EXPECT_EQ(imageOf(*item), item->state == platform::ControlState::on ? "checkmark.circle" : "circle");
  }
  EXPECT_EQ(entryAt(monitor, 3, "toggle")->tag, display(2)->tagNumber);

  // HDR shows on only for other makers' real displays.
  ASSERT_EQ(platform::setDisplayHDREnabled(2, true), platform::GraphicsStatus::success);
  // HDR switched on in the simulated graphics layer shows as on for the monitor, but not once
  // isAppleMade is set; the flag is reset so later steps see the monitor as before.
  EXPECT_EQ(lastRecorded(itemTitles(orvane::makeDisplayToggleItems(display(2))), "the toggles"), "[on] Enable HDR Mode");
  display(2)->isAppleMade = true;
  EXPECT_EQ(lastRecorded(itemTitles(orvane::makeDisplayToggleItems(display(2))), "the toggles"), "Enable HDR Mode");
  display(2)->isAppleMade = false;
  // Ambient light held off by the app counts as on.
  platform::enableAmbientLightCompensation(1, false);
  // Ambient light compensation switched off shows the toggle off, unless restoreState records
  // autoBrightnessDisabledForControllerSeek, in which case it counts as on.
  EXPECT_EQ(lastRecorded(itemTitles(orvane::makeDisplayToggleItems(display(1))), "the toggles"), "Auto Brightness");
  display(1)->restoreState.autoBrightnessDisabledForControllerSeek = true;
  EXPECT_EQ(lastRecorded(itemTitles(orvane::makeDisplayToggleItems(display(1))), "the toggles"), "[on] Auto Brightness");
  display(1)->restoreState.autoBrightnessDisabledForControllerSeek = false;

  // A mirror target neither switches its density nor leads the desktop.
  orvane::configureMirror(2, 4);
  advance(1.1);
  // configureMirror(2, 4) makes the television a mirror target of the monitor once simulated time
  // passes, leaving it only the HDR toggle.
  ASSERT_TRUE(display(4)->mirroring.isMirrorTarget);
  EXPECT_EQ(itemTitles(orvane::makeDisplayToggleItems(display(4))), (Lines{"---", "Enable HDR Mode"}));
  // An offline display and a device with nothing to switch have no items, not even the separator.
  display(4)->isOnline = false;
  EXPECT_TRUE(orvane::makeDisplayToggleItems(display(4)).empty());
  // A 4:4 dummy is square, so it has no portrait item, and being unconnected it has no display
  // toggles, so the list is empty.
  EXPECT_TRUE(orvane::makeDisplayToggleItems(makeDummy(4, 4, 70)).empty());
}

TEST_F(VirtualDisplayItems, AConnectedDummyPairsWithItsDisplay) {
  auto dummy = makeDummy(16, 9, 80);
  // Connecting and then moving simulated time on gives the dummy a virtual display whose displayID
  // the fixture can look up.
  ASSERT_TRUE(dummy->connect(Dummy::ConnectIf::always));
  advance(1.5);
  auto shown = display(dummy->virtualDisplay->displayID());
  ASSERT_TRUE(shown);
  // From either side: the dummy's portrait item, then the display's toggles.
  for (const std::shared_ptr<orvane::Device>& device : {std::shared_ptr<orvane::Device>(dummy),
                                                        std::shared_ptr<orvane::Device>(shown)}) {
    // Built from either the dummy or the display it shows, the list is the separator, the portrait
    // item tagged with the dummy, then the display's toggles, the last tagged with the display.
    const auto items = orvane::makeDisplayToggleItems(device);
    const auto shownTitles = itemTitles(items);
    ASSERT_GE(shownTitles.size(), 3u);
    EXPECT_EQ(shownTitles[1], "Portrait Orientation");
    EXPECT_EQ(items[1]->tag, dummy->tagNumber);
    EXPECT_EQ(items.back()->tag, shown->tagNumber);
    EXPECT_NE(std::find(shownTitles.begin(), shownTitles.end(), "Set as Main Display"), shownTitles.end());
    // A virtual display of the app never shows HDR on.
    for (auto& title : shownTitles) EXPECT_NE(title, "[on] Enable HDR Mode");
  }
}

}  // namespace
}  // namespace orvane_test
