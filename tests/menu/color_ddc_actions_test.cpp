// The delegate's colour and DDC actions: the warnings before power and
// backlight commands, the factory reset and the stored-values reset, the
// quick configuration, the colour-table reset, and the system colours.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "controls/color.h"
#include "display/display_arrangement.h"
#include "menu/color_ddc_actions.h"
#include "menu_fixture.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "support/lookups.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::Control;
using orvane::PrefKey;
using Strings = std::vector<std::string>;

// Kept word for word because the tests compare it with the alert's informative text, after the
// "DDC Power Off | " title.
constexpr const char* kPowerOffWarning =
    "If you power off your display, you will have to power it back on manually!\n\nNot all displays support DDC "
    "power operations. DDC power operations can cause (even serious) issues with some displays!";
// The backlight commands show this text under "DDC Backlight Control"; ddcBacklightOff: and
// ddcBacklightOn: show the same text.
constexpr const char* kBacklightWarning =
    "If your display is not fully compatible with this feature, the app may not be able to turn the backlight off or "
    "turn it back on again!\n\nNot all displays support DDC power operations. DDC power operations can cause (even "
    "serious) issues with some displays!";

// Starts every test with the app running, a fresh log mark and an empty bus trace. The helpers
// below drive the delegate's actions the way a menu click would.
class ColorDDCActions : public StatusMenuTest {
 protected:
  // The mark and the cleared trace come after launchApp, so rebuilt() and writesOnBus only see
  // what the test itself causes, not the launch's menu build and DDC traffic.
  void SetUp() override {
    StatusMenuTest::SetUp();
    launchApp();
    markLog();
    platform::sim::clearI2CTrace();
  }
  // Sends the delegate's action from a menu item with that tag, as a click
  // would, and lets the DDC queue send what it was asked to.
  void send(const std::string& selector, std::int64_t tag) {
    // Only the tag matters to the actions; it carries the display's tag number and, for some
    // actions, extra fields above it.
    auto item = platform::MenuItem::make("", selector);
    item->tag = tag;
    // An ASSERT in a void helper only leaves send itself, so the calling test keeps running after
    // a failed dispatch.
    ASSERT_TRUE(platform::Application::shared()->sendAction(selector, orvane::app, item.get()));
    // Half a second covers the queued DDC writes; the backlight-on write waits longer and needs
    // the test's own advance(3.0).
    advance(0.5);
  }
  // The answers are queued in order, one per alert. A test that triggers two alerts lists both
  // answers up front, e.g. {"Cancel", "Turn Off"} answers the power-off question and then the
  // backlight one.
  static void answer(std::initializer_list<std::string> buttons) {
    for (const auto& title : buttons) {
      platform::sim::AlertAnswer a;
      a.buttonTitle = title;
      platform::sim::queueAlertAnswer(a);
    }
  }
  // The alerts shown since the test's start (or `from`), as "message | text".
  static Strings alerts(std::size_t from = 0) {
    Strings out;
    const auto all = platform::sim::alertsShown();
    // Joined as title, " | ", text, so one string equality checks both parts of each alert.
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].messageText + " | " + all[i].informativeText);
    return out;
  }
  // Looks only at the log written since the last markLog(), so tests call markLog() again before
  // each step whose rebuild they check.
  bool rebuilt() const { return loggedContains("Menu update"); }
  // Stores true under the warning's key, as a checked "don't show again" box would.
  static void dismiss(PrefKey key) { orvane::prefs().set(orvane::prefsKey(key), true); }
  // Display 2 is the monitor that every action here targets.
  std::int64_t norvik() const { return display(2)->tagNumber; }
};

// Once the warning is dismissed, a monitor that is not the main display gets its single power-off
// write of 5 without any question and without a menu rebuild.
TEST_F(ColorDDCActions, PowerOffOfASecondaryDisplayWithTheWarningDismissedAsksNothing) {
  // The laptop panel and the monitor: the monitor is the secondary of two.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(4)));
  // Unplugging fires a reconfiguration pass; advancing past it lets the display list settle at
  // two.
  advance(1.5);
  ASSERT_EQ(orvane::allDisplays().size(), 2u);
  ASSERT_FALSE(orvane::isMainDisplay(2));
  // Marked again after the unplug, so the rebuild from that reconfiguration is not mistaken for
  // one caused by the action.
  markLog();
  dismiss(PrefKey::warningDismissedDdcPowerOff);
  send("ddcPowerOff:", norvik());
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(writesOnBus(2, 0xD6), std::vector<int>{5});
  EXPECT_FALSE(rebuilt());
}

// Cancel on the first warning sends nothing at all.
TEST_F(ColorDDCActions, ARefusedPowerOffWarningEndsTheAction) {
  answer({"Cancel"});
  send("ddcPowerOff:", norvik());
  EXPECT_EQ(alerts(), (Strings{std::string("DDC Power Off | ") + kPowerOffWarning}));
  EXPECT_TRUE(writesOnBus(2, 0xD6).empty());
}

// For the main display, dismissing the warnings does not stop the confirmation. The question's
// text also changes when that display is the only one left.
TEST_F(ColorDDCActions, TheMainOrOnlyDisplayIsAskedForOnceMoreEvenWithTheWarningDismissed) {
  dismiss(PrefKey::warningDismissedDdcPowerOff);
  dismiss(PrefKey::warningDismissedDdcBacklight);
  orvane::setMainDisplay(2);
  advance(1.5);
  ASSERT_TRUE(orvane::isMainDisplay(2));
  // "Cancel" answers the power-off question and "Turn Off" the backlight one, so the only write is
  // the backlight-off value 4.
  answer({"Cancel", "Turn Off"});
  send("ddcPowerOff:", norvik());
  send("ddcBacklightOff:", norvik());
  EXPECT_EQ(writesOnBus(2, 0xD6), std::vector<int>{4}) << "the power-off was cancelled";
  EXPECT_EQ(alerts(),
            (Strings{"Turn Display Off? | This display is the main display. Are you sure you want to turn it off?",
                     "Turn Display Backlight Off? | This display is the main display. Are you sure you want to turn "
                     "the backlight off?"}));

  // Alone: the laptop panel and the television unplugged.
  for (std::uint32_t id : {1u, 4u}) ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(id)));
  advance(1.5);
  ASSERT_EQ(orvane::allDisplays().size(), 1u);
  ASSERT_TRUE(orvane::isMainDisplay(2));
  // Counting the alerts already shown lets alerts(shown) return only the two new questions.
  const auto shown = platform::sim::alertsShown().size();
  // Cleared so the earlier backlight-off write of 4 does not show up in the next check.
  platform::sim::clearI2CTrace();
  // This time the power-off is accepted and the backlight-off refused, so the bus sees only 5.
  answer({"Turn Off", "Cancel"});
  send("ddcPowerOff:", norvik());
  send("ddcBacklightOff:", norvik());
  EXPECT_EQ(alerts(shown),
            (Strings{"Turn Display Off? | This display is the main display and there is only one display connected. "
                     "Are you sure you want to turn it off?",
                     "Turn Display Backlight Off? | This display is the main display and there is only one display "
                     "connected. Are you sure you want to turn the backlight off?"}));
  EXPECT_EQ(writesOnBus(2, 0xD6), std::vector<int>{5});
}

// Each backlight command shows its warning, writes 4 for off or 1 for on, updates backlightState,
// and rebuilds the menu. A refusal leaves all of that untouched.
TEST_F(ColorDDCActions, BacklightCommandsAskTheirWarningAndRebuildTheMenu) {
  answer({"OK"});
  send("ddcBacklightOff:", norvik());
  // The extra half second gives the rebuild time to be logged before rebuilt() is checked.
  advance(0.5);
  EXPECT_EQ(alerts(), (Strings{std::string("DDC Backlight Control | ") + kBacklightWarning}));
  EXPECT_EQ(writesOnBus(2, 0xD6), std::vector<int>{4});
  EXPECT_FALSE(display(2)->backlightState);
  EXPECT_TRUE(rebuilt());

  // Switching it on: the same warning, then the on value once the off switch's cool-off is over.
  markLog();
  answer({"OK"});
  send("ddcBacklightOn:", norvik());
  // Three seconds let the on value through after the off switch's wait. A shorter advance would
  // leave only {4} on the bus.
  advance(3.0);
  // OK does not dismiss the warning for good: switching on asks again, making two alerts in all.
  EXPECT_EQ(alerts().size(), 2u);
  EXPECT_EQ(writesOnBus(2, 0xD6), (std::vector<int>{4, 1}));
  EXPECT_TRUE(display(2)->backlightState);
  EXPECT_TRUE(rebuilt());

  // Refused: nothing is sent and nothing rebuilt.
  markLog();
  answer({"Cancel"});
  send("ddcBacklightOn:", norvik());
  advance(3.0);
  EXPECT_EQ(writesOnBus(2, 0xD6), (std::vector<int>{4, 1}));
  EXPECT_FALSE(rebuilt());
}

// The display's on/off function is stored as 20 before the menu is built, and the header's power
// button then leads to the power-off action, its warning and its write of 5.
TEST_F(ColorDDCActions, ThePowerButtonReachesThePowerOffAction) {
  orvane::prefs().set(display(2)->prefsKey(PrefKey::displayOnOffFunction), std::int64_t{20});
  // The menu is rebuilt so the header is made with the new setting before it is popped up.
  orvane::updateMenu();
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  auto button = powerButton(*header("Norvik 27Q"));
  ASSERT_TRUE(button);
  answer({"OK"});
  button->performClick();
  advance(0.5);
  EXPECT_EQ(alerts(), (Strings{std::string("DDC Power Off | ") + kPowerOffWarning}));
  EXPECT_EQ(writesOnBus(2, 0xD6), std::vector<int>{5});
}

// A factory reset writes 1 on 0x04, then asks whether to forget the stored values. "Skip" keeps
// both the stored values and the controller; "Reset Values" drops them and makes a new controller.
TEST_F(ColorDDCActions, FactoryResetThenSkipKeepsTheStoredValues) {
  auto ddc = ddcOf(2);
  // Setting the contrast is what creates its stored key, so there is something for the second
  // question to erase.
  ASSERT_TRUE(ddc->setValue(Control::hardwareContrast, 0.3f, orvane::Controller::Transition::instant));
  const auto valueKey = ddc->prefsKey(Control::hardwareContrast);
  ASSERT_TRUE(orvane::prefs().objectExists(valueKey));
  markLog();
  answer({"Reset", "Skip"});
  send("ddcFactoryReset:", norvik());
  EXPECT_EQ(alerts(),
            (Strings{"Display Factory Reset | The DDC reset command might not work properly for all displays. You can "
                     "also try using the built-in factory reset functionality of the display (usually accessible via "
                     "the device's OSD).",
                     "Reset stored DDC values as well? | If the display factory reset was performed properly, you "
                     "should also reset all stored app DDC values to defaults."}));
  EXPECT_EQ(writesOnBus(2, 0x04), std::vector<int>{1});
  EXPECT_TRUE(orvane::prefs().objectExists(valueKey));
  // The controller is the same object, so nothing was rebuilt.
  EXPECT_EQ(orvane::ddcController(*display(2)), ddc);
  EXPECT_FALSE(rebuilt());

  // "Reset Values" forgets them and builds the controllers again.
  platform::sim::clearI2CTrace();
  answer({"Reset", "Reset Values"});
  send("ddcFactoryReset:", norvik());
  EXPECT_EQ(writesOnBus(2, 0x04), std::vector<int>{1});
  EXPECT_FALSE(orvane::prefs().objectExists(valueKey));
  // A different controller object shows that the controllers were built again after the stored
  // values were dropped.
  EXPECT_NE(orvane::ddcController(*display(2)), ddc);
  EXPECT_TRUE(rebuilt());

  // "Cancel" at first sends nothing.
  platform::sim::clearI2CTrace();
  answer({"Cancel"});
  send("ddcFactoryReset:", norvik());
  EXPECT_TRUE(writesOnBus(2, 0x04).empty());
}

// The stored-values reset asks first. Cancel keeps everything; confirming drops the stored values
// and rebuilds, and in neither case does it write on the bus.
TEST_F(ColorDDCActions, StoredValuesResetAsksFirstAndSendsNothing) {
  auto ddc = ddcOf(2);
  ASSERT_TRUE(ddc->setValue(Control::hardwareContrast, 0.3f, orvane::Controller::Transition::instant));
  const auto valueKey = ddc->prefsKey(Control::hardwareContrast);
  // With the trace cleared after setValue, the final check proves that the reset itself writes
  // nothing on 0x04.
  platform::sim::clearI2CTrace();
  answer({"Cancel", "Reset Values"});
  send("ddcValuesReset:", norvik());
  EXPECT_TRUE(orvane::prefs().objectExists(valueKey));
  EXPECT_FALSE(rebuilt());
  send("ddcValuesReset:", norvik());
  // Two identical alerts, one per send, including the refused first one.
  EXPECT_EQ(alerts(), Strings(2, "Reset All Stored Values | The app will forget all stored DDC values and treat all "
                                 "controls and untouched. Sliders will revert to default neutral values.\n\nThis "
                                 "operation doesn't send any DDC command to the display and does not reset the "
                                 "display itself."));
  EXPECT_FALSE(orvane::prefs().objectExists(valueKey));
  EXPECT_NE(orvane::ddcController(*display(2)), ddc);
  EXPECT_TRUE(rebuilt());
  EXPECT_TRUE(writesOnBus(2, 0x04).empty());
}

// The quick configuration action reads its mode, control group and value from the tag, above the
// display's tag number. Each case below packs them as the comments describe.
TEST_F(ColorDDCActions, QuickConfigurationStoresItsFieldsForEveryControlOfTheGroup) {
  const std::int64_t t = norvik();
  // Fetched again on every call, because some modes replace the controller and an older pointer
  // would read stale keys.
  auto ddc = [] { return ddcOf(2); };
  // The stored key joins the setting's key with the control's own key on the DDC controller, so it
  // names one field of one control.
  auto stored = [&](PrefKey key, Control c) {
    return orvane::prefs().object(orvane::prefsKey(key, ddc()->prefsKey(c)));
  };
  // Fails with a named description, e.g. which setting of which control, instead of dereferencing
  // an empty value.
  auto storedValue = [&](PrefKey key, Control c) {
    return *required(stored(key, c), std::string(orvane::rawValue(key)) + " of " + std::string(orvane::rawValue(c)));
  };

  // Mode 1, group 3, 255: the gains get the scale 0-255; the controller stays.
  auto before = ddc();
  // The mode is packed at bit 24, the group at bit 28 and the value at bit 48.
  send("ddcQuickConfig:", t + (1ll << 24) + (3ll << 28) + (255ll << 48));
  for (Control gain : {Control::redHardwareGain, Control::greenHardwareGain, Control::blueHardwareGain}) {
    EXPECT_EQ(storedValue(PrefKey::ddcControlLowValue, gain).asInteger(), 0);
    EXPECT_EQ(storedValue(PrefKey::ddcControlHighValue, gain).asInteger(), 255);
  }
  // Contrast is not in group 3, so no high value is stored for it.
  EXPECT_FALSE(stored(PrefKey::ddcControlHighValue, Control::hardwareContrast));
  EXPECT_EQ(ddc(), before);
  EXPECT_TRUE(rebuilt());
  // The setup log line appears, yet the pointer comparison above shows the controller object
  // itself is kept.
  EXPECT_TRUE(loggedContains("Setting up controllers"));

  // Mode 0, group 2, 70: the contrast's neutral value, and a new controller that starts from it.
  send("ddcQuickConfig:", 19703248906616832 + t);
  EXPECT_FLOAT_EQ(storedValue(PrefKey::scaleNeutralValue, Control::hardwareContrast).numberAsDouble().value_or(-1),
                  0.7);
  EXPECT_NE(ddc(), before);
  // The value 70 arrives as 0.7, both in the stored setting and in the new controller's record.
  EXPECT_EQ(ddc()->recordOf(Control::hardwareContrast).neutralValue.value(), 0.7f);

  // Mode 0 of a group without controls stores nothing but still builds the controllers again.
  for (std::int64_t group : {0, 5}) {
    const auto keys = orvane::prefs().keys();
    before = ddc();
    markLog();
    send("ddcQuickConfig:", t + (group << 28) + (50ll << 48));
    EXPECT_EQ(orvane::prefs().keys(), keys) << group;
    EXPECT_NE(ddc(), before) << group;
    EXPECT_TRUE(rebuilt()) << group;
  }
  // Another mode changes no setting and keeps the controller.
  const auto keys = orvane::prefs().keys();
  before = ddc();
  // Mode 2, group 1, value 200 adds no key and keeps the same controller.
  send("ddcQuickConfig:", t + (2ll << 24) + (1ll << 28) + (200ll << 48));
  EXPECT_EQ(orvane::prefs().keys(), keys);
  EXPECT_EQ(ddc(), before);
}

// The colour-table reset brings gamma controls back to their neutral values, asks the system to
// restore its colour tables once, and does not rebuild the menu.
TEST_F(ColorDDCActions, ColourResetBringsTheNeutralValuesAndTheSystemsTablesBack) {
  auto color = orvane::colorController(*display(2));
  ASSERT_TRUE(color);
  // The red table as the system had it before the changes, compared again at the end.
  const auto original = systemDisplay(2).gamma.red;
  ASSERT_TRUE(color->setValue(Control::gamma, 0.8f, orvane::Controller::Transition::instant));
  ASSERT_TRUE(color->setValue(Control::rGamma, 0.2f, orvane::Controller::Transition::instant));
  ASSERT_NE(systemDisplay(2).gamma.red, original);
  // A baseline, because the launch may already have counted restores.
  const int restores = platform::sim::colorSyncRestoreCount();
  send("resetColorTableAdjustments:", norvik());
  // Two seconds let the reset's work finish before the values and tables are read.
  advance(2.0);
  for (Control c : {Control::gamma, Control::rGamma})
    EXPECT_EQ(color->floatValue(c), color->recordOf(c).neutralValue.value()) << orvane::rawValue(c);
  // Exactly one restore per reset.
  EXPECT_EQ(platform::sim::colorSyncRestoreCount(), restores + 1);
  EXPECT_EQ(systemDisplay(2).gamma.red, original);
  EXPECT_FALSE(rebuilt());
}

// Night Shift toggles without a rebuild. True Tone, the HDR setting and the appearance each
// rebuild the menu.
TEST_F(ColorDDCActions, SystemColoursSwitchNightShiftTrueToneAndTheAppearance) {
  send("toggleBlueLight:", 0);
  EXPECT_TRUE(platform::sim::nightShiftState().enabled);
  send("toggleBlueLight:", 0);
  EXPECT_FALSE(platform::sim::nightShiftState().enabled);
  EXPECT_FALSE(rebuilt());

  // Read first because the machine file decides the starting True Tone state.
  const bool trueTone = platform::sim::nightShiftState().trueToneEnabled;
  send("toggleTrueTone:", 0);
  EXPECT_EQ(platform::sim::nightShiftState().trueToneEnabled, !trueTone);
  EXPECT_TRUE(rebuilt());

  markLog();
  // The HDR switch only flips a stored setting; it is read back from the settings.
  send("toggleTurnOffBlueLightOnHDR:", 0);
  EXPECT_TRUE(orvane::prefs().boolForKey(orvane::prefsKey(PrefKey::turnOffBlueLightOnHDR)));
  EXPECT_TRUE(rebuilt());

  markLog();
  // Each toggle of the dark mode switches the shared application's appearance between darkAqua and
  // aqua.
  auto application = platform::Application::shared();
  send("toggleDarkMode:", 0);
  EXPECT_EQ(application->effectiveAppearance(), platform::AppearanceName::darkAqua);
  EXPECT_TRUE(rebuilt());
  send("toggleDarkMode:", 0);
  EXPECT_EQ(application->effectiveAppearance(), platform::AppearanceName::aqua);
}

// Connecting all displays only logs a line. Disconnecting all but the main one logs, asks with one
// alert, and after OK still leaves each display's online state as it was.
TEST_F(ColorDDCActions, ConnectingAllDisplaysOnlyLogsAndDisconnectingThemOnlyAsks) {
  // A display counts as online only when it is online and not marked as disconnected by the app.
  const auto online = [] {
    std::vector<bool> out;
    for (auto& d : orvane::allDisplays()) out.push_back(d->isOnline && !d->isAppDisconnected);
    return out;
  };
  const auto before = online();
  send("connectAllDisplays:", 0);
  EXPECT_TRUE(loggedContains("Attempting to connect all displays"));
  EXPECT_TRUE(alerts().empty());
  answer({"OK"});
  send("disconnectAllDisplaysButMain:", 0);
  // Waited past a reconfiguration pass, so any change of state would have had time to show.
  advance(1.5);
  EXPECT_TRUE(loggedContains("Attempting to disconnect all but main display"));
  EXPECT_EQ(alerts(), (Strings{"Disconnecting Displays | This should remove displays from the display layout and make "
                               "compatible displays enter standby mode.\n\nSome displays are not compatible with this "
                               "feature and may not turn off or remain off.\n\nIf you can't turn the display back on "
                               "using the app, try reconnecting the display manually (or in case of the MacBook "
                               "display, close and open the lid)."}));
  EXPECT_EQ(online(), before);
  EXPECT_FALSE(rebuilt());
}

// A Mac without true tone.
class WithoutTrueTone : public ColorDDCActions {
 protected:
  // Copies the status-menu machine with True Tone unsupported, unavailable and off, and writes it
  // into the test's home folder. The simulated Mac is started from that copy.
  std::string machineFile() const override {
    std::ifstream in(std::string(ORVANE_TEST_DATA_DIR) + "/machines/status_menu.json");
    auto machine = nlohmann::json::parse(in);
    machine["trueTone"] = {{"supported", false}, {"available", false}, {"enabled", false}};
    const auto path = (home() / "no_true_tone.json").string();
    std::ofstream(path) << machine.dump();
    return path;
  }
};

// Without True Tone the toggle leaves it off, but the menu is still rebuilt.
TEST_F(WithoutTrueTone, TogglingTrueToneOnlyRebuildsTheMenu) {
  send("toggleTrueTone:", 0);
  EXPECT_FALSE(platform::sim::nightShiftState().trueToneEnabled);
  EXPECT_TRUE(rebuilt());
}

}  // namespace
}  // namespace orvane_test
