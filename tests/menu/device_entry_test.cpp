// A device's entry: the header's power button by the display's power
// function, its status lines, the connect items of virtual displays, and
// entries with nothing to show.
#include <gtest/gtest.h>

#include "base/prefs.h"
#include "controls/ddc.h"
#include "menu_fixture.h"
#include "platform/graphics/display_configuration.h"
#include "ui/menu_view_more_options.h"
#include "display/resolution_slider.h"
#include "virtual/dummy.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

// Writes the app-wide preference for `key`, unlike the per-device keys that the tests build
// through a device's prefsKey.
void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }

// Launches the app before each test, so the menu already holds headers for display 1 "Color LCD",
// display 2 "Norvik 27Q" and display 4 "Tevra TV", which the tests look up by title.
class DeviceEntry : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    // EntryWithoutHeaders below skips this step, so it can add its own device first and then build
    // the menu itself with updateMenu.
    launchApp();
  }
  // Returns an empty string when the header has no power button, so an empty expected image in a
  // case means "no button". The header for `title` must exist, because it is dereferenced.
  std::string powerImage(const std::string& title) {
    auto b = findPowerButton(*header(title));
    return b ? b->imageName() : "";
  }
  // A virtual display that is not connected, named `name`.
  std::shared_ptr<orvane::Dummy> disconnectedDummy(const std::string& name) {
    // The dummy is registered while disconnected. Its name and its connected flag then go into its
    // own preference keys, and the menu's header for it is titled `name`.
    auto dummy = orvane::Dummy::init(16, 9, 0, 31, orvane::Dummy::InitialConnection::disconnected, std::nullopt);
    EXPECT_TRUE(orvane::addDevice(dummy));
    orvane::prefs().set(dummy->prefsKey(PrefKey::customName), name);
    orvane::prefs().set(dummy->prefsKey(PrefKey::isConnected), false);
    return dummy;
  }
};

TEST_F(DeviceEntry, PowerButtonByTheDisplaysPowerFunction) {
  // One case per menu build: the value stored as display 2's on/off function, the system's major
  // version, display 2's backlight state, an optional DDC control to mark unavailable, and the
  // image expected on the header's power button.
  struct Case {
    std::int64_t function;
    int major;
    bool backlightOn;
    std::optional<orvane::Control> unavailable;
    std::string image;  // empty: no power button
  };
  // Only function values 20 and 30 give a button. Value 20 shows "power.circle.fill" unless
  // hardwarePower is unavailable. Value 30 shows a lightbulb, filled or not by the backlight
  // state, shows "i.circle.fill" on major 11, and shows nothing when hardwareBacklight is
  // unavailable.
  const Case cases[] = {
      {0, 14, true, std::nullopt, ""},
      {10, 14, true, std::nullopt, ""},
      {90, 14, true, std::nullopt, ""},
      {20, 14, true, std::nullopt, "power.circle.fill"},
      {20, 14, true, orvane::Control::hardwarePower, ""},
      {30, 14, true, std::nullopt, "lightbulb.circle.fill"},
      {30, 14, false, std::nullopt, "lightbulb.circle"},
      {30, 11, true, std::nullopt, "i.circle.fill"},
      {30, 14, true, orvane::Control::hardwareBacklight, ""},
  };
  // Both unavailability records are cleared at the start of each case. Otherwise a control marked
  // in an earlier case would still hide the button in later ones.
  for (const auto& c : cases) {
    orvane::prefs().remove(orvane::prefsKey(PrefKey::ddcControlIsUnavailable,
                                            ddcOf(2)->prefsKey(orvane::Control::hardwarePower)));
    orvane::prefs().remove(orvane::prefsKey(
        PrefKey::ddcControlIsUnavailable, ddcOf(2)->prefsKey(orvane::Control::hardwareBacklight)));
    setSystem(c.major);
    orvane::prefs().set(display(2)->prefsKey(PrefKey::displayOnOffFunction), c.function);
    display(2)->backlightState = c.backlightOn;
    if (c.unavailable) markUnavailable(2, *c.unavailable);
    orvane::updateMenu();
    // The streamed function and major version name the failing case in the test output.
    EXPECT_EQ(powerImage("Norvik 27Q"), c.image) << c.function << " on " << c.major;
  }
  // A header power button switched off.
  setBool(PrefKey::disableHeaderPowerButton, true);
  // Function 20 gave a button in the cases above. With the app-wide switch on, the header has
  // none.
  orvane::prefs().set(display(2)->prefsKey(PrefKey::displayOnOffFunction), std::int64_t{20});
  orvane::updateMenu();
  EXPECT_EQ(powerImage("Norvik 27Q"), "");
}

TEST_F(DeviceEntry, StatusLinesTellMirroringAndStreaming) {
  // Display 2 mirrors to 4 and display 1 streams full-screen to 2. Each end of the stream gets its
  // own line, and Norvik gets one line for mirroring plus one for streaming.
  display(2)->mirroring.mirrorTargetDisplayIdList = {4};
  streamWindows(*display(1)).fullScreenWindowTargetDisplayID = 2;
  orvane::updateMenu();
  EXPECT_EQ(statusLines(*header("Color LCD")), std::vector<std::string>{"Streaming to Norvik 27Q"});
  EXPECT_EQ(statusLines(*header("Norvik 27Q")),
            (std::vector<std::string>{"Mirrored to Tevra TV", "Streaming from Color LCD"}));
  EXPECT_EQ(header("Norvik 27Q")->frame().size.height, 84);

  // With two mirror targets the line reads "Multiple Screens". Display 4 mirroring to 99, an id no
  // display has, reads "a Screen". A streaming target of 0 drops both streaming lines.
  display(2)->mirroring.mirrorTargetDisplayIdList = {4, 1};
  streamWindows(*display(1)).fullScreenWindowTargetDisplayID = 0;
  display(4)->mirroring.mirrorTargetDisplayIdList = {99};
  orvane::updateMenu();
  EXPECT_EQ(statusLines(*header("Norvik 27Q")), std::vector<std::string>{"Mirrored to Multiple Screens"});
  EXPECT_EQ(statusLines(*header("Tevra TV")), std::vector<std::string>{"Mirrored to a Screen"});

  // A collapsed entry shows no lines, and the next header loses its upper border.
  orvane::prefs().set(display(2)->prefsKey(PrefKey::isMenuCollapsed), true);
  // Collapsing is a per-display preference. Norvik's height goes from 84 with two lines to 37 with
  // none.
  orvane::updateMenu();
  EXPECT_TRUE(statusLines(*header("Norvik 27Q")).empty());
  EXPECT_EQ(header("Norvik 27Q")->frame().size.height, 37);
  EXPECT_TRUE(header("Tevra TV")->noUpperBorder);
  EXPECT_EQ(header("Tevra TV")->frame().size.height, 54);
  EXPECT_TRUE(entryItems("Norvik 27Q").empty());
}

TEST_F(DeviceEntry, AMirroredDisplayNamesItsSource) {
  // Here the mirror is made through a platform configuration transaction, completed permanently,
  // rather than through the display's mirroring list. The advance then lets the app see the change
  // before the headers are read.
  platform::ConfigurationRef config;
  platform::beginConfiguration(config);
  ASSERT_EQ(platform::configureDisplayMirrorOfDisplay(config, 4, 2), platform::GraphicsStatus::success);
  ASSERT_EQ(platform::completeConfiguration(config, platform::ConfigureOption::permanently),
            platform::GraphicsStatus::success);
  advance(1.5);
  ASSERT_TRUE(findHeader("Tevra TV"));
  ASSERT_FALSE(entryItems("Tevra TV").empty());
  EXPECT_EQ(statusLines(*header("Tevra TV")), std::vector<std::string>{"Mirror of Norvik 27Q"});
  EXPECT_EQ(statusLines(*header("Norvik 27Q")), std::vector<std::string>{"Mirrored to Tevra TV"});
}

TEST_F(DeviceEntry, AnEntryWithNothingToShowHasAHeaderThatCannotCollapse) {
  // Level 3 for every one of these entry parts builds none of them. Together with the hidden
  // submenus, the entry has nothing left to show.
  for (auto key : {PrefKey::menuLevelBrightness, PrefKey::menuLevelContrast, PrefKey::menuLevelVolume,
                   PrefKey::menuLevelResolution, PrefKey::menuLevelColortable, PrefKey::menuLevelDDCAdjustments,
                   PrefKey::menuLevelDDCInput, PrefKey::menuLevelToggles})
    orvane::prefs().set(orvane::prefsKey(key), std::int64_t{3});
  hideEntrySubmenus();
  display(2)->mirroring.mirrorTargetDisplayIdList = {4};
  // The slider is removed before the update, so the later check shows that the update gives the
  // display a slider again even at level 3.
  display(2)->resolutionSlider.reset();
  orvane::updateMenu();
  auto norvik = header("Norvik 27Q");
  ASSERT_TRUE(norvik);
  // With nothing to expand, the header is not clickable. Display 2 still mirrors to 4, yet the
  // entry shows no status line, just as a collapsed entry shows none.
  EXPECT_FALSE(norvik->clickableButton);
  EXPECT_TRUE(statusLines(*norvik).empty());
  EXPECT_TRUE(entryItems("Norvik 27Q").empty());
  // The display keeps a resolution slider even when its level builds none.
  EXPECT_TRUE(display(2)->resolutionSlider);
  // An empty entry counts as showing only its header: the next one has no upper border.
  EXPECT_TRUE(header("Tevra TV")->noUpperBorder);
}

TEST_F(DeviceEntry, ConnectItemsOfADisconnectedVirtualDisplay) {
  auto dummy = disconnectedDummy("Side");
  // The connect item alone: no association or management submenu, no toggles.
  for (PrefKey key : {PrefKey::menuLevelAssociation, PrefKey::menuLevelTools, PrefKey::menuLevelToggles})
    orvane::prefs().set(orvane::prefsKey(key), std::int64_t{3});
  struct Case {
    bool redundant, noPowerButton, associated, enforcementOff, hideIcons;
    std::string item;  // empty: no item
    std::string image;
    std::vector<std::string> lines;
  };
  // By default there is no item. The redundant-item switch alone adds "Connect Dummy" with no
  // status lines. Disabling the header power button also adds it, along with a "Disconnected"
  // line. An association changes the title to "Connect (Automatic)" unless enforcement is off.
  // Hiding icons drops the image.
  const Case cases[] = {
      {false, false, false, false, false, "", "", {}},
      {true, false, false, false, false, "Connect Dummy", "power", {}},
      {false, true, false, false, false, "Connect Dummy", "power", {"Disconnected"}},
      {false, true, true, false, false, "Connect (Automatic)", "power", {"Disconnected", "Associated to Norvik 27Q"}},
      {false, true, true, true, true, "Connect Dummy", "", {"Disconnected", "Associated to Norvik 27Q"}},
  };
  // Every setting is written in each case, because nothing is restored between cases.
  for (const auto& c : cases) {
    setBool(PrefKey::redundantConnectDisconnectMenuItem, c.redundant);
    setBool(PrefKey::disableHeaderPowerButton, c.noPowerButton);
    setBool(PrefKey::hideMenuIcons, c.hideIcons);
    orvane::prefs().set(dummy->prefsKey(PrefKey::associatedDisplayPrefsId),
                        c.associated ? display(2)->prefsId() : std::string());
    // The name is written in every case, but only cases with an associated id show an "Associated
    // to" line.
    orvane::prefs().set(dummy->prefsKey(PrefKey::associatedDisplayName), std::string("Norvik 27Q"));
    orvane::prefs().set(dummy->prefsKey(PrefKey::isDisableEnforceAssociatedConnect), c.enforcementOff);
    orvane::updateMenu();
    auto h = header("Side");
    ASSERT_TRUE(h);
    const auto entry = entryItems("Side");
    if (c.item.empty()) {
      EXPECT_TRUE(entry.empty());
      EXPECT_FALSE(h->clickableButton);
      // When there is no connect item, the header keeps a power button, drawn off.
      EXPECT_EQ(powerButton(*h)->imageName(), "power.circle");  // off: the dummy is not connected
      continue;
    }
    ASSERT_EQ(entry.size(), 1u) << c.item;
    EXPECT_EQ(entry[0]->title, c.item);
    EXPECT_EQ(entry[0]->image ? entry[0]->image->name : "", c.image);
    EXPECT_EQ(entry[0]->tag, dummy->tagNumber);
    EXPECT_EQ(entry[0]->action, "connectDisconnectDummy:");
    // A disconnected dummy's item is keyed by the dummy's own tag with "l,". Compare "m," with the
    // header's tag once it is connected.
    EXPECT_EQ(entry[0]->identifier, "l," + std::to_string(dummy->tagNumber));
    EXPECT_EQ(statusLines(*h), c.lines) << c.item;
  }
  // With several displays allowed, one association is named and two are "Multiple Displays".
  orvane::prefs().set(dummy->prefsKey(PrefKey::allowMultipleAssociatedDisplays), true);
  dummy->associateDisplay(*display(2));
  orvane::updateMenu();
  EXPECT_EQ(statusLines(*required(header("Side"), "the header of Side")),
            (std::vector<std::string>{"Disconnected", "Associated to " + display(2)->name}));
  dummy->associateDisplay(*display(4));
  orvane::updateMenu();
  EXPECT_EQ(statusLines(*required(header("Side"), "the header of Side")),
            (std::vector<std::string>{"Disconnected", "Associated to Multiple Displays"}));
  // Level 3 builds no connect item.
  orvane::prefs().set(orvane::prefsKey(PrefKey::menuLevelDummyConnect), std::int64_t{3});
  orvane::updateMenu();
  EXPECT_TRUE(entryItems("Side").empty());
}

TEST_F(DeviceEntry, AConnectedVirtualDisplayIsItsDisplaysEntry) {
  auto dummy = disconnectedDummy("Side");
  // Connecting turns the dummy into a display. The advance gives the app time to pick it up before
  // the header is read.
  ASSERT_TRUE(dummy->connect(orvane::Dummy::ConnectIf::always));
  advance(1.5);
  auto h = header("Side");
  ASSERT_TRUE(h);
  EXPECT_NE(h->tagNumber, dummy->tagNumber);  // the display's header
  EXPECT_EQ(powerButton(*h)->imageName(), "power.circle.fill");
  // By default the connected entry has no "Disconnect Dummy" item. The redundant-item switch below
  // adds one.
  for (auto& item : entryItems("Side")) EXPECT_NE(item->title, "Disconnect Dummy");
  setBool(PrefKey::redundantConnectDisconnectMenuItem, true);
  orvane::updateMenu();
  // Shown only when expanded (its level is 2 by default): hidden, before the
  // toggles, with a more-options row last.
  auto entry = entryItems("Side");
  auto item = entryItem("Side", "Disconnect Dummy");
  ASSERT_TRUE(item);
  // This is the item's index in the entry. The item was asserted present above, so std::find
  // cannot return end here.
  const auto at = std::find(entry.begin(), entry.end(), item) - entry.begin();
  EXPECT_EQ(entryItem("Side", "Manage Dummy"), entryAt(entry, at - 1, "item before \"Disconnect Dummy\""));
  EXPECT_EQ(imageOf(*item), "power.dotted");
  EXPECT_EQ(item->identifier, "m," + std::to_string(header("Side")->tagNumber));
  EXPECT_TRUE(item->isHidden);
  // The more-options row is the entry's last item and is recognised by its view's type.
  EXPECT_TRUE(std::dynamic_pointer_cast<orvane::MenuViewMoreOptions>(entry.back()->view()));
}

// Without launchApp, the test adds its device before the first menu build.
class EntryWithoutHeaders : public StatusMenuTest {};

TEST_F(EntryWithoutHeaders, ASingleVirtualDisplayShowsItsConnectItemWithoutHeader) {
  // No display at all: the virtual display is the one device.
  setBool(PrefKey::hideHeaderWithOneDevice, true);
  auto dummy = orvane::Dummy::init(16, 9, 0, 32, orvane::Dummy::InitialConnection::disconnected, std::nullopt);
  ASSERT_TRUE(orvane::addDevice(dummy));
  orvane::updateMenu();
  // With the header hidden for a single device, only the "Tools" header is left, and the dummy's
  // items sit at the top of the menu.
  EXPECT_EQ(headerTitles(), std::vector<std::string>{"Tools"});
  const auto all = items();
  ASSERT_GE(all.size(), 5u);
  // After the hidden item and the spacer: its two submenus, then the connect item.
  EXPECT_EQ(all[2]->title, "Set up Association");
  EXPECT_EQ(all[3]->title, "Manage Dummy");
  EXPECT_EQ(all[4]->title, "Connect Dummy");
}

}  // namespace
}  // namespace orvane_test
