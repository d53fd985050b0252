// The Advanced pane: its states on a fresh store, the handlers with their
// confirmations and follow-ups (dummy reconnection, display identification,
// colour tables, connection management) and the reset of all settings.
#include <gtest/gtest.h>

#include "app/display_registry.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/input/shortcuts.h"
#include "settings_fixture.h"
#include "support/recorded.h"
#include "support/lookups.h"
#include "virtual/dummy_services.h"

namespace orvane_test {
namespace {

using namespace orvane;

// One checkbox row. onWhenFresh can be true for a key absent from a fresh store, because some rows
// show the inverse of their stored key; enabled false marks a row that shows its stored state but
// ignores clicks.
struct Box {
  const char* title;
  PrefKey key;
  bool onWhenFresh;
  bool enabled;
};

// Every checkbox in pane order, with its state on a fresh store.
const std::vector<Box> kBoxes = {
    {"Enable lower than 720p resolutions", PrefKey::enableLessThan720p, false, true},
    {"Enable resolutions over 8K (4K HiDPI)", PrefKey::enable16K, false, true},
    {"Use alternative method to identify displays", PrefKey::alwaysUseSerialForDisplayPrefsId, false, true},
    {"Allow restore to full dimming", PrefKey::allowRestoreFullDimming, false, true},
    {"Colortable compatibility mode", PrefKey::disableColorManipulationForAllDisplays, false, true},
    {"Show subsliders for combined brightness control", PrefKey::showSubSlidersForCombinedBrightness, false, true},
    {"Show extra OSD icon if keyboard adjustment causes upscaling or extra dimming",
     PrefKey::showOSDColorTableManipulatedBrightnessIndicator, false, false},
    {"Insert intermediate keyboard/OSD step at neutral 100% for HDR upscaling", PrefKey::disableOSDStopOnHDRNeutral,
     true, false},
    {"Enable continuous XDR upscaling readiness", PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded, true, false},
    {"Do not reset colors on neutral settings for HDR capable screens", PrefKey::disableColorTableResetOnNeutralForHDR,
     false, true},
    {"Use mirrored dummy sleep workaround", PrefKey::disableTempSleep, true, true},
    {"Reconnect dummies after wake", PrefKey::reconnectAfterSleep, false, true},
    {"Disconnect dummies upon lock and connect upon unlock", PrefKey::reconnectAfterLock, false, true},
    {"Enable automatic dummy configuration (experimental)", PrefKey::disableAutoConfig, true, true},
    {"Do not force native mode for full screen stream", PrefKey::disableFullScreenTargetBestResolution, false, true},
};

// The three restore options in pane order. Option i stores restoreControlSettingsMode i, as the
// restore test checks.
const std::vector<const char*> kRadios = {
    "Restore combined brightness and software adjustment settings on startup/wake",
    "Do not restore settings on startup/wake", "Restore non-brightness settings only"};

class AdvancedPane : public SettingsTest {
 protected:
  // Each test opens on the Advanced pane of a launched app; the ASSERT stops the test if that pane
  // cannot be selected.
  void SetUp() override {
    SettingsTest::SetUp();
    launch();
    pressSettingsButton();
    ASSERT_TRUE(settingsWindowController()->selectPane("Advanced"));
  }
  AdvancedViewController& pane() { return *advancedPane(); }
  // Looks the control up by its title or its identifier; the disabled-rows test uses identifiers.
  bool on(const std::string& title) { return control(pane(), title)->state == platform::ControlState::on; }
  // Queues the button index the next alert is answered with. 0 is the first button, Cancel in
  // these alerts, and 1 is the second.
  static void answer(int button) { platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(button)); }
  // Counts every alert shown so far, so tests can compare the count before and after a click.
  static std::size_t alerts() { return platform::sim::alertsShown().size(); }
  // Adds a dummy with the given serial and initial connection and returns the dummy it made; tests
  // give each dummy its own serial.
  static std::shared_ptr<Dummy> dummy(std::uint32_t serial, Dummy::InitialConnection connection) {
    return addedDummy(addDummy(16, 9, 2, serial, connection, std::nullopt));
  }
};

TEST_F(AdvancedPane, AFreshStoreShowsTheInvertedRowsOnAndTheFirstRestoreOption) {
  for (const auto& box : kBoxes) {
    auto checkbox = control(pane(), box.title);
    ASSERT_TRUE(checkbox) << box.title;
    EXPECT_EQ(checkbox->state == platform::ControlState::on, box.onWhenFresh) << box.title;
    EXPECT_EQ(checkbox->isEnabled, box.enabled) << box.title;
    EXPECT_EQ(checkbox->identifier, std::string(rawValue(box.key))) << box.title;
  }
  // The first restore option shows on even though a fresh store holds no
  // restoreControlSettingsMode.
  EXPECT_TRUE(on(kRadios[0]));
  EXPECT_FALSE(on(kRadios[1]));
  EXPECT_FALSE(on(kRadios[2]));
  const auto lines = dump(pane());
  EXPECT_EQ(linesWith(lines, "| line").size(), 6u);
  // The reset button must be the last line of the dump, with reset: as its action.
  EXPECT_EQ(lines.back().find("button \"Reset App Settings\" action=reset:") != std::string::npos, true) << lines.back();
  // No section of this pane is boxed.
  EXPECT_TRUE(linesWith(lines, "box rows").empty());
}

// Stores true under two disabled rows: the plain one then shows on, while the inverted one shows
// off.
TEST_F(AdvancedPane, DisabledRowsShowTheStoredStateAndIgnoreClicks) {
  prefs().set("showOSDColorTableManipulatedBrightnessIndicator", true);
  prefs().set("disableOSDStopOnHDRNeutral", true);
  refreshSettingsPanes();
  EXPECT_TRUE(on("Show extra OSD icon if keyboard adjustment causes upscaling or extra dimming"));
  EXPECT_FALSE(on("Insert intermediate keyboard/OSD step at neutral 100% for HDR upscaling"));
  // Disabled rows are clicked by identifier. The stored true stays, and the absent key stays
  // absent.
  control(pane(), "showOSDColorTableManipulatedBrightnessIndicator")->performClick();
  control(pane(), "turnOffEDRWhenNoXDRUpscaleNeeded")->performClick();
  EXPECT_TRUE(stored(PrefKey::showOSDColorTableManipulatedBrightnessIndicator));
  EXPECT_FALSE(prefsExists(PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded));
}

TEST_F(AdvancedPane, TheRestoreOptionsStoreTheirValuesAndTheTogglesTheirFollowUps) {
  // Each option stores its own index. The order 2, 1, 0 makes every click change the stored value,
  // and the ASSERT shows that 0 is written as a key, not left absent.
  for (auto [index, value] : std::vector<std::pair<int, int>>{{2, 2}, {1, 1}, {0, 0}}) {
    // markLog before each click makes loggedContains look only at the log lines that click caused.
    markLog();
    ASSERT_TRUE(click(pane(), kRadios[static_cast<std::size_t>(index)]));
    EXPECT_TRUE(prefsExists(PrefKey::restoreControlSettingsMode));
    EXPECT_EQ(storedInt(PrefKey::restoreControlSettingsMode), value);
    EXPECT_TRUE(on(kRadios[static_cast<std::size_t>(index)]));
    EXPECT_TRUE(loggedContains("Menu update"));
  }
  // menuUpdate says whether the toggle must log a menu update; of these three, only full dimming
  // does.
  struct Toggle {
    const char* title;
    PrefKey key;
    bool menuUpdate;
  };
  for (const Toggle& t : std::vector<Toggle>{{"Allow restore to full dimming", PrefKey::allowRestoreFullDimming, true},
                                            {"Use mirrored dummy sleep workaround", PrefKey::disableTempSleep, false},
                                            {"Reconnect dummies after wake", PrefKey::reconnectAfterSleep, false}}) {
    markLog();
    // The state is read before the click because the sleep workaround row starts on. From a fresh
    // store, every click here stores true: dimming goes off to on, the inverted workaround goes on
    // to off, and reconnect goes off to on.
    const bool before = on(t.title);
    ASSERT_TRUE(click(pane(), t.title));
    EXPECT_TRUE(stored(t.key)) << t.title;
    EXPECT_EQ(on(t.title), !before) << t.title;
    EXPECT_EQ(loggedContains("Menu update"), t.menuUpdate) << t.title;
  }
}

TEST_F(AdvancedPane, ADummySettingAsksOnceAndReconnectsOnlyTheConnectedDummies) {
  auto first = dummy(101, Dummy::InitialConnection::connect);
  auto idle = dummy(102, Dummy::InitialConnection::disconnected);
  auto second = dummy(103, Dummy::InitialConnection::connect);
  // Lets the two connecting dummies get their virtual displays before the test starts.
  advance(2.0);
  ASSERT_TRUE(first->virtualDisplay && second->virtualDisplay);
  // These are kept so a reconnection can be seen as a new display object.
  const auto firstDisplay = first->virtualDisplay, secondDisplay = second->virtualDisplay;

  // Cancel: nothing changes, nothing reconnects.
  answer(0);
  markLog();
  ASSERT_TRUE(click(pane(), "Enable lower than 720p resolutions"));
  // When cancelled, the key is not even written and the checkbox shows the stored state again.
  EXPECT_FALSE(prefsExists(PrefKey::enableLessThan720p));
  EXPECT_FALSE(on("Enable lower than 720p resolutions"));
  EXPECT_EQ(first->virtualDisplay, firstDisplay);
  EXPECT_FALSE(loggedContains("Connecting dummy"));

  // Proceed.
  answer(1);
  const auto before = alerts();
  markLog();
  ASSERT_TRUE(click(pane(), "Enable lower than 720p resolutions"));
  // One alert for the click, although two dummies are reconnected.
  ASSERT_EQ(alerts(), before + 1);
  const auto alert = lastRecorded(platform::sim::alertsShown(), "the alerts shown");
  EXPECT_EQ(alert.style, platform::AlertStyle::critical);
  EXPECT_EQ(alert.messageText, "Do you want to proceed?");
  EXPECT_EQ(alert.informativeText, "This operation will disconnect and reconnect all currently connected dummies.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Cancel", "Proceed"}));
  EXPECT_TRUE(stored(PrefKey::enableLessThan720p));
  EXPECT_TRUE(on("Enable lower than 720p resolutions"));
  // Each connected dummy gets a fresh virtual display, and the disconnected dummy stays without
  // one.
  EXPECT_NE(first->virtualDisplay, firstDisplay);
  EXPECT_NE(second->virtualDisplay, secondDisplay);
  EXPECT_TRUE(first->virtualDisplay && second->virtualDisplay);
  EXPECT_FALSE(idle->virtualDisplay);
  // Two connect lines, one for each connected dummy and none for the idle one.
  std::size_t connects = 0;
  for (auto& line : logged()) connects += line.starts_with("Connecting dummy");
  EXPECT_EQ(connects, 2u);
  EXPECT_TRUE(loggedContains("Menu update"));
}

TEST_F(AdvancedPane, TheIdentificationSwitchAsksAndThenRequestsADebouncedPass) {
  answer(0);
  markLog();
  ASSERT_TRUE(click(pane(), "Use alternative method to identify displays"));
  auto alert = lastRecorded(platform::sim::alertsShown(), "the alerts shown");
  EXPECT_EQ(alert.style, platform::AlertStyle::warning);
  EXPECT_EQ(alert.messageText, "Changing display identification");
  EXPECT_EQ(alert.informativeText,
            "Changing this setting will result in the loss of some settings and you'll have to reassociate displays. "
            "For the best result you should restart the app after proceeding.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Cancel", "Proceed"}));
  EXPECT_FALSE(prefsExists(PrefKey::alwaysUseSerialForDisplayPrefsId));
  // A cancelled click writes nothing and asks for no pass.
  EXPECT_FALSE(on("Use alternative method to identify displays")) << "the stored state shows again";
  EXPECT_FALSE(loggedContains("Configure request received"));

  answer(1);
  markLog();
  ASSERT_TRUE(click(pane(), "Use alternative method to identify displays"));
  EXPECT_TRUE(stored(PrefKey::alwaysUseSerialForDisplayPrefsId));
  EXPECT_TRUE(on("Use alternative method to identify displays"));
  // Proceeding only asks for a configure pass with a token.
  EXPECT_TRUE(loggedContains("Configure request received, proceeding with token"));
  // The pass is debounced: it has not finished right after the click, but it has once the clock
  // moves on 1.1 seconds.
  EXPECT_FALSE(loggedContains("finished")) << "no pass runs at once";
  advance(1.1);
  EXPECT_TRUE(loggedContains("finished"));
}

TEST_F(AdvancedPane, TheColourTableSwitchClosesTheEnforcerAndRunsAForcedFullPass) {
  // The launched app keeps exactly one enforcer window. The test holds a pointer to it so it can
  // check the window after it closes.
  auto enforcers = platform::sim::windowsTitled("Color Enforcer Window");
  ASSERT_EQ(enforcers.size(), 1u);
  const auto enforcer = enforcers.front();
  markLog();
  ASSERT_TRUE(click(pane(), "Colortable compatibility mode"));
  EXPECT_TRUE(stored(PrefKey::disableColorManipulationForAllDisplays));
  EXPECT_TRUE(enforcer->isClosed());
  // Here the pass runs within the click, logged with token 0, and the menu update comes after it.
  EXPECT_TRUE(loggedInOrder({"Configure with token 0 finished", "Menu update"}));
  EXPECT_TRUE(on("Colortable compatibility mode"));
}

TEST_F(AdvancedPane, ConnectionManagementAsksWhileTheAppKeepsADisplayDisconnected) {
  // Sends the toggle action with the pane as its target, as the pane's control would.
  auto send = [&] {
    platform::Application::shared()->sendAction("toggleDisplayConnectionManagement:", advancedPane(), nullptr);
  };
  // Connection management is on in a freshly launched app.
  ASSERT_TRUE(stored(PrefKey::isDisplayConnectionManagement));
  // Nothing disconnected: no question.
  markLog();
  // With no display disconnected, the switch turns off at once, with no alert, and runs a pass.
  send();
  EXPECT_FALSE(stored(PrefKey::isDisplayConnectionManagement));
  EXPECT_TRUE(loggedContains("Configure with token 0 finished"));
  // Turns management back on for the disconnected case below.
  send();
  ASSERT_TRUE(stored(PrefKey::isDisplayConnectionManagement));

  // Disconnects known display 2 through the app's menu action, whose item tag names the display.
  // After 1.1 simulated seconds the app counts one disconnected display.
  auto item = platform::MenuItem::make("", "connectDisconnectDisplay:");
  item->tag = knownDisplay(2)->tagNumber;
  answer(0);
  ASSERT_TRUE(platform::Application::shared()->sendAction(item->action, app, item.get()));
  advance(1.1);
  ASSERT_EQ(appDisconnectedDisplayCount(), 1);

  const auto before = alerts();
  answer(0);  // Connect
  send();
  ASSERT_EQ(alerts(), before + 1);
  const auto alert = lastRecorded(platform::sim::alertsShown(), "the alerts shown");
  EXPECT_EQ(alert.style, platform::AlertStyle::warning);
  EXPECT_EQ(alert.messageText, "Some displays are still disconnected!");
  EXPECT_EQ(alert.informativeText, "Would you like to connect all displays before turning off connection management?");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Connect", "No"}));
  // Answering Connect keeps management on, and the display is still counted as disconnected right
  // after the send.
  EXPECT_TRUE(stored(PrefKey::isDisplayConnectionManagement));
  EXPECT_EQ(appDisconnectedDisplayCount(), 1);
  answer(1);  // No
  send();
  // Answering No turns management off.
  EXPECT_FALSE(stored(PrefKey::isDisplayConnectionManagement));
}

TEST_F(AdvancedPane, ResetLeavesTheDefaultsNoDummyAndNoRecordedShortcut) {
  // Every grid pane as a fresh store shows it.
  std::vector<std::shared_ptr<PaneViewController>> panes = {generalPane(), appMenuPane(), keyboardPane(),
                                                            advancedPane()};
  layoutSettingsPanes(false);
  // Snapshots each pane's dump on the fresh store; after the reset each pane is compared with its
  // snapshot.
  std::vector<std::vector<std::string>> fresh;
  for (auto& p : panes) fresh.push_back(dump(*p));

  // These values reach all four panes, which the loop at the end of this block checks.
  for (const auto& box : kBoxes) prefs().set(std::string(rawValue(box.key)), !box.onWhenFresh);
  prefs().set("restoreControlSettingsMode", std::int64_t{2});
  prefs().set("isDisplayConnectionManagement", false);
  prefs().set("videoMediaKeyAssumeControlMode", std::int64_t{1});
  prefs().set("showAdvancedMenuCustomization", true);
  prefs().set("isBetaChannel", true);
  prefs().set("ddcInput1KeyboardValue", std::int64_t{17});
  // Records a global shortcut so the reset can be seen clearing it.
  platform::GlobalShortcuts::setShortcut("brightnessUp", platform::Shortcut{11, platform::CarbonModifier::control});
  dummy(201, Dummy::InitialConnection::connect);
  advance(2.0);
  refreshSettingsPanes();
  // Each pane must look different before the reset, or matching its fresh dump afterwards would
  // prove nothing.
  for (std::size_t i = 0; i < panes.size(); ++i) ASSERT_NE(dump(*panes[i]), fresh[i]) << i;

  // Cancel changes nothing.
  answer(0);
  // Cancel keeps the dummy and the shortcut.
  ASSERT_TRUE(click(pane(), "Reset App Settings"));
  EXPECT_EQ(allDummies().size(), 1u);
  EXPECT_TRUE(platform::GlobalShortcuts::shortcut("brightnessUp"));

  // Reset.
  answer(1);
  markLog();
  ASSERT_TRUE(click(pane(), "Reset App Settings"));
  const auto alert = lastRecorded(platform::sim::alertsShown(), "the alerts shown");
  EXPECT_EQ(alert.style, platform::AlertStyle::critical);
  EXPECT_EQ(alert.messageText, "Are sure you want to reset app settings?");
  EXPECT_EQ(alert.informativeText,
            "This restores the default settings.\n\nPlease note that previously stored custom display configurations "
            "won't be removed from the system!");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Cancel", "Reset"}));

  // Reset removes each checkbox key rather than writing its default.
  for (const auto& box : kBoxes) EXPECT_FALSE(prefsExists(box.key)) << rawValue(box.key);
  EXPECT_FALSE(prefsExists(PrefKey::restoreControlSettingsMode));
  // Unlike the removed keys, isDisplayConnectionManagement is written back as true.
  EXPECT_EQ(prefs().object("isDisplayConnectionManagement"), platform::Value(true));
  EXPECT_FALSE(prefsExists(PrefKey::ddcInput1KeyboardValue));
  EXPECT_FALSE(platform::GlobalShortcuts::shortcut("brightnessUp"));
  EXPECT_TRUE(allDummies().empty());
  // Dummies are cleared first, then preferences, and only then are panes and menus rebuilt.
  EXPECT_TRUE(loggedInOrder({"Cleared dummies", "Preferences reset complete", "Settings and menus repopulated"}));
  // The rebuilt panes match their fresh snapshots.
  for (std::size_t i = 0; i < panes.size(); ++i) EXPECT_EQ(dump(*panes[i]), fresh[i]) << i;
}

}  // namespace
}  // namespace orvane_test
