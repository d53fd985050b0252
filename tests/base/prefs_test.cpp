/*
 * Checks how settings keys are built and named, and the start-up steps that write defaults. The
 * key builders join a key name, an optional "@2:item-" part and a device identifier. The enums
 * PrefKey and Control round-trip through their stored names. applyFirstLaunchDefaults writes the
 * defaults on a first launch and turns on connection management on an upgrade from build 12727 or
 * older. Defaults that a launch stored only because it found no file give way to a file found at
 * the first save.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "base/control.h"
#include "base/pref_key.h"
#include "base/prefs.h"
#include "platform/core/detail/plist_io.h"
#include "support/app_fixture.h"
#include "platform/sim/system.h"
#include "support/test_devices.h"

using namespace orvane;
using orvane_test::TestDisplay;
using orvane_test::TestDummy;

namespace {

class Prefs : public orvane_test::AppTest {};

// A key's text is the key name, then "@2:" plus the item plus "-" when an item is given, then the
// device's settings identifier. With no key at all, the name "value" is used.
TEST_F(Prefs, KeyBuildersGiveTheStoredKeyTexts) {
  TestDisplay display("37D8832A-2D66-02CA-B9F7-8F30A301B230");
  TestDummy dummy("4");
  const std::string displayId = "@1:Quillet.Display:37D8832A-2D66-02CA-B9F7-8F30A301B230-";
  struct Case {
    std::string built;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // app-wide
      {prefsKey(), "value"},
      {prefsKey(std::nullopt, "abc"), "abc"},
      {prefsKey(PrefKey::hideMenuIcon), "hideMenuIcon"},
      {prefsKey(PrefKey::isOverrideEnabled, overridePrefsItem(1552, 41234)), "isOverrideEnabled@2:v1552m41234-"},
      {prefsKey(PrefKey::isOverrideEnabled, overridePrefsItem(0, 0)), "isOverrideEnabled@2:v0m0-"},
      {prefsKey(PrefKey::ddcInputSourcePriorityShown, ""), "ddcInputSourcePriorityShown@2:-"},
      // per device
      {display.prefsId(), displayId},
      {display.prefsKey(PrefKey::isConnected), "isConnected" + displayId},
      {display.prefsKey(), "value" + displayId},
      {display.prefsKey(std::nullopt, "abc"), "abc" + displayId},
      {display.prefsKey(PrefKey::resolutionFavorites, "x"), "resolutionFavorites@2:x-" + displayId},
      {dummy.prefsKey(PrefKey::customName), "customName@1:Quillet.Dummy:4-"},
      // per controller: the value, and a setting scoped to the control
      {controllerPrefsKey(Control::hardwareBrightness, "DDC", display.prefsId()),
       "hardwareBrightness-Quillet.DDC" + displayId},
      {prefsKey(PrefKey::ddcControlLowValue, controllerPrefsKey(Control::volume, "DDC", display.prefsId())),
       "ddcControlLowValue@2:volume-Quillet.DDC" + displayId + "-"},
      {controllerPrefsKey(Control::blueLight, "BlueLight", ""), "blueLight-Quillet.BlueLight"},
      // removal of a discarded virtual display's settings
      {dummyPrefsKey(PrefKey::customName, 4), dummy.prefsKey(PrefKey::customName)},
      {dummyPrefsKey(PrefKey::isConnected, 4294967295u), "isConnected@1:Quillet.Dummy:4294967295-"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].built, cases[i].expected);
  }
  // The double hyphen at the end of a control-scoped key of a display.
  EXPECT_TRUE(cases[13].built.ends_with("230--"));
}

TEST_F(Prefs, ExistenceAndObjectsFollowTheBuiltKey) {
  prefs().set("isOverrideEnabled@2:v1552m41234-", true);
  // The item must match exactly: no item, or "v1552m41235", finds nothing.
  EXPECT_TRUE(prefsExists(PrefKey::isOverrideEnabled, "v1552m41234"));
  EXPECT_FALSE(prefsExists(PrefKey::isOverrideEnabled));
  EXPECT_FALSE(prefsExists(PrefKey::isOverrideEnabled, "v1552m41235"));
  EXPECT_EQ(prefsObject(PrefKey::isOverrideEnabled, "v1552m41234"), platform::Value(true));
  EXPECT_FALSE(prefsObject(PrefKey::hideMenuIcon).has_value());
}

TEST_F(Prefs, PrefKeyHasEveryCaseInOrderAndRoundTrips) {
  auto keys = allCases<PrefKey>();
  ASSERT_EQ(keys.size(), 316u);
  EXPECT_EQ(keys.front(), PrefKey::isMenuCollapsed);
  // Each case's index equals its enum value, and every stored name is unique and parses back to
  // its case.
  EXPECT_EQ(keys[22], PrefKey::value);
  EXPECT_EQ(keys[keys.size() - 2], PrefKey::menuLevelCheckForUpdates);
  EXPECT_EQ(keys.back(), PrefKey::none);
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(keys[i]), i);
    auto raw = rawValue(keys[i]);
    EXPECT_TRUE(seen.insert(raw).second) << raw;
    EXPECT_EQ(initRawValue<PrefKey>(raw), keys[i]) << raw;
  }
  // The stored names keep their historical spellings.
  const std::vector<std::pair<std::string_view, std::string_view>> spellings = {
      {"disableEditFvoritesViaSlider", "disableEditFavoritesViaSlider"},
      {"disableEDIDDAlternateIdentityHandling", "disableEDIDAlternateIdentityHandling"},
      {"EDIDOverrideData", "edidOverrideData"},
      {"overrideUndo_EDIDOverrideData", "overrideUndo_edidOverrideData"},
      {"menuLevelColortable", "menuLevelColorTable"},
  };
  // Stored names keep their misspellings, and the corrected spellings do not parse, so old
  // settings files are still read.
  for (auto& [stored, corrected] : spellings) {
    EXPECT_TRUE(initRawValue<PrefKey>(stored).has_value()) << stored;
    EXPECT_FALSE(initRawValue<PrefKey>(corrected).has_value()) << corrected;
  }
  // Parsing is exact: an empty name or a trailing space is refused.
  EXPECT_FALSE(initRawValue<PrefKey>("").has_value());
  EXPECT_FALSE(initRawValue<PrefKey>("hideMenuIcon ").has_value());
  // The updater's switch is stored under the updater's own key.
  EXPECT_EQ(initRawValue<PrefKey>(rawValue(PrefKey::updaterAutomaticChecks)), PrefKey::updaterAutomaticChecks);
  // The updater's key is stored under a name other than the case's own name.
  EXPECT_NE(rawValue(PrefKey::updaterAutomaticChecks), "updaterAutomaticChecks");
}

TEST_F(Prefs, ControlHasItsCasesInOrderAndRoundTrips) {
  const std::vector<std::string_view> expected = {
      "combinedBrightness", "hardwareBrightness", "softwareBrightness", "volume", "mute", "hardwareContrast",
      "redHardwareBlackLevel", "greenHardwareBlackLevel", "blueHardwareBlackLevel", "redHardwareGain",
      "greenHardwareGain", "blueHardwareGain", "hardwareFactoryReset", "hardwareInputSource", "hardwarePower",
      "hardwareBacklight", "gain", "gamma", "rGamma", "gGamma", "bGamma", "max", "min", "temperature", "contrast",
      "blueLight", "underscan", "none"};
  auto controls = allCases<Control>();
  ASSERT_EQ(controls.size(), expected.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(rawValue(controls[i]), expected[i]);
    EXPECT_EQ(initRawValue<Control>(expected[i]), controls[i]);
  }
  EXPECT_EQ(initRawValue<Control>("combinedBrightness"), Control::combinedBrightness);
  EXPECT_FALSE(initRawValue<Control>("brightness").has_value());
  // Parsing is case-sensitive, and "brightness" alone is not a control.
  EXPECT_FALSE(initRawValue<Control>("CombinedBrightness").has_value());
}

TEST_F(Prefs, FirstLaunchWritesTheDefaults) {
  markLog();
  applyFirstLaunchDefaults();
  // Five keys are written as true, plus buildNumber, which makes 6 keys besides the 28 menu
  // levels, 34 in all.
  for (auto key : {PrefKey::appAlreadyLaunched, PrefKey::updaterAutomaticChecks, PrefKey::collapseToolsMenuToIconRow,
                   PrefKey::hideHeaderWithOneDevice, PrefKey::isDisplayConnectionManagement})
    EXPECT_EQ(prefs().object(prefsKey(key)), platform::Value(true)) << rawValue(key);
  EXPECT_EQ(prefs().object("buildNumber"), platform::Value(12900));
  EXPECT_EQ(logged(), std::vector<std::string>{"Setting default preferences "});

  // The 28 menu-level keys with their first-launch levels: 1 "Show",
  // 2 "Show when expanded", 3 "Hide".
  const std::map<std::string, std::int64_t> levels = {
      {"menuLevelBrightness", 1},        {"menuLevelContrast", 3},        {"menuLevelVolume", 1},
      {"menuLevelColortable", 2},        {"menuLevelDDCAdjustments", 2},  {"menuLevelDDCInput", 2},
      {"menuLevelResolution", 1},        {"menuLevelResolutionMenu", 2},  {"menuLevelMirror", 2},
      {"menuLevelStream", 2},            {"menuLevelPIP", 2},             {"menuLevelRefreshRate", 2},
      {"menuLevelColorDepth", 2},        {"menuLevelRotation", 2},        {"menuLevelConfigProtection", 2},
      {"menuLevelAssociation", 2},       {"menuLevelMove", 2},            {"menuLevelToggles", 2},
      {"menuLevelTools", 2},             {"menuLevelDummyConnect", 1},    {"menuLevelDummyDisconnect", 2},
      {"menuLevelDisplayConnect", 1},    {"menuLevelDisplayDisconnect", 2}, {"menuLevelCreateNewDummy", 1},
      {"menuLevelManageDisplays", 1},    {"menuLevelManageDummies", 1},   {"menuLevelBlueLight", 1},
      {"menuLevelCheckForUpdates", 1},
  };
  std::map<std::string, std::int64_t> stored;
  for (const auto& key : prefs().keys())
    if (key.starts_with("menuLevel")) stored[key] = prefs().integerForKey(key);
  EXPECT_EQ(stored, levels);
  // Nothing else is written on a first launch.
  EXPECT_EQ(prefs().keys().size(), 6u + 28u);
}

TEST_F(Prefs, UpgradeTurnsOnConnectionManagementForBuildsUpTo12727) {
  struct Case {
    std::optional<std::int64_t> storedBuild;
    bool turnedOn;
  };
  // Traced: no stored build, or builds 0, 12726 and 12727, turn management on with one log line.
  // Builds 12728 and 20000 leave it off and log nothing.
  const std::vector<Case> cases = {{std::nullopt, true}, {0, true}, {12726, true},
                                   {12727, true},        {12728, false}, {20000, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.storedBuild.value_or(-1));
    // Clears all settings between cases, so each case starts with only the keys set here.
    prefs().removePersistentDomain();
    prefs().set("appAlreadyLaunched", true);
    prefs().set("isDisplayConnectionManagement", false);
    if (c.storedBuild) prefs().set("buildNumber", *c.storedBuild);
    markLog();
    applyFirstLaunchDefaults();
    EXPECT_EQ(prefs().boolForKey("isDisplayConnectionManagement"), c.turnedOn);
    ASSERT_EQ(logged().size(), c.turnedOn ? 1u : 0u);
    if (c.turnedOn) {
      EXPECT_EQ(logged()[0], "Enabling display connection management as default ");
    }
    // An upgrade writes none of the first-launch defaults.
    EXPECT_FALSE(prefs().objectExists("hideHeaderWithOneDevice"));
    // In every case the stored build number is updated to the running build.
    EXPECT_EQ(prefs().integerForKey("buildNumber"), 12900);
  }
}

TEST_F(Prefs, RunningBuildNumberIsStoredWhenItIsDecimal) {
  // Only a plain decimal version is stored. A suffix, an empty or absent version, a decimal point,
  // a leading space, or a value that overflows stores 1 instead.
  const std::vector<std::pair<std::optional<std::string>, std::int64_t>> cases = {
      {"12800", 12800}, {"12800b", 1}, {"", 1}, {std::nullopt, 1}, {"1.2", 1}, {" 12", 1}, {"99999999999999999999", 1},
  };
  for (auto& [version, stored] : cases) {
    SCOPED_TRACE(version.value_or("<absent>"));
    platform::sim::setInfoString("CFBundleVersion", version);
    applyFirstLaunchDefaults();
    EXPECT_EQ(prefs().object("buildNumber"), platform::Value(stored));
  }
}

TEST_F(Prefs, MenuLevelsKeepChosenValuesUntilReset) {
  prefs().set("menuLevelBrightness", 2);
  prefs().set("menuLevelVolume", "3");  // a level stored as text is kept, as a number
  prefs().set("menuLevelTools", 1);
  // With false, chosen levels stay, text "3" is kept as the number 3, and missing levels get their
  // defaults, such as contrast 3. With true, every level is overwritten.
  applyMenuLevelDefaults(false);
  EXPECT_EQ(prefs().object("menuLevelBrightness"), platform::Value(2));
  EXPECT_EQ(prefs().object("menuLevelVolume"), platform::Value(3));
  EXPECT_EQ(prefs().object("menuLevelTools"), platform::Value(1));
  EXPECT_EQ(prefs().object("menuLevelContrast"), platform::Value(3));

  prefs().set("hideMenuIcon", true);
  applyMenuLevelDefaults(true);
  EXPECT_EQ(prefs().object("menuLevelBrightness"), platform::Value(1));
  EXPECT_EQ(prefs().object("menuLevelVolume"), platform::Value(1));
  EXPECT_EQ(prefs().object("menuLevelTools"), platform::Value(2));
  EXPECT_TRUE(prefs().boolForKey("hideMenuIcon"));  // other settings are not touched
}

TEST_F(Prefs, MigrationHappensOnceAcrossRestarts) {
  platform::sim::setInfoString("CFBundleVersion", "12800");
  prefs().set("appAlreadyLaunched", true);
  prefs().set("buildNumber", 12000);
  // Build 12000 is 12727 or older, so management is turned on, and buildNumber becomes 12800, the
  // running version.
  applyFirstLaunchDefaults();
  EXPECT_TRUE(prefs().boolForKey("isDisplayConnectionManagement"));

  // The user turns it off; the next launch of the same build leaves it off.
  prefs().set("isDisplayConnectionManagement", false);
  ASSERT_TRUE(prefs().synchronize());
  prefs().reload();
  markLog();
  // The stored 12800 is past the threshold, so this launch leaves the person's choice alone and
  // logs nothing.
  applyFirstLaunchDefaults();
  EXPECT_FALSE(prefs().boolForKey("isDisplayConnectionManagement"));
  EXPECT_EQ(prefs().integerForKey("buildNumber"), 12800);
  EXPECT_TRUE(logged().empty());
}

// The one-time migration is not lost to a launch that found no settings: its
// build number, stored only because it found none, gives way with its other
// defaults to a file of an older build met later, so that the next launch
// takes the step of the upgrade against that file.
TEST_F(Prefs, ALaunchThatReadNoFileLeavesTheMigrationToTheNextLaunch) {
  platform::sim::setInfoString("CFBundleVersion", "12900");
  const std::string file = prefs().filePath();
  const std::string away = file + ".away";
  ASSERT_TRUE(platform::core_detail::plistio::writeDictionary(
      away, {{prefsKey(PrefKey::appAlreadyLaunched), platform::Value(true)},
             {prefsKey(PrefKey::buildNumber), platform::Value(12700)},
             {prefsKey(PrefKey::isDisplayConnectionManagement), platform::Value(false)}}));
  // Removing the file makes reload find nothing, so the launch stores first-launch defaults with
  // build 12900.
  std::filesystem::remove(file);
  prefs().reload();
  applyFirstLaunchDefaults();
  ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);
  // The file now holds 12700. At the first save the file's values win over those the launch stored
  // for lack of a file.
  ASSERT_TRUE(prefs().synchronize());
  prefs().reload();
  EXPECT_EQ(prefs().integerForKey(prefsKey(PrefKey::buildNumber)), 12700) << "the file's own";
  markLog();
  // 12700 is 12727 or older, so this launch runs the migration and then stores 12900.
  applyFirstLaunchDefaults();
  EXPECT_TRUE(loggedContains("Enabling display connection management as default"));
  EXPECT_TRUE(prefs().boolForKey(prefsKey(PrefKey::isDisplayConnectionManagement)));
  EXPECT_EQ(prefs().integerForKey(prefsKey(PrefKey::buildNumber)), 12900);
}

// A launch whose settings read found no file (a folder of the home
// exchanged while it loaded) stores the first-launch defaults and menu
// levels only because it found none: the home's file, met by the first save,
// keeps its own values, and what a person changed after it was back goes on
// top of it.
TEST_F(Prefs, TheDefaultsOfALaunchThatReadNoFileGiveWayToTheHomesFile) {
  const std::string file = prefs().filePath();
  const std::string home = file + ".home";
  ASSERT_TRUE(platform::core_detail::plistio::writeDictionary(
      home, {{prefsKey(PrefKey::appAlreadyLaunched), platform::Value(true)},
             {prefsKey(PrefKey::updaterAutomaticChecks), platform::Value(false)},
             {prefsKey(PrefKey::hideHeaderWithOneDevice), platform::Value(false)},
             {prefsKey(PrefKey::menuLevelBrightness), platform::Value(3)},
             {prefsKey(PrefKey::menuLevelContrast), platform::Value(3)},
             {"a", platform::Value(1)}}));
  // As above, the launch finds no file and stores its defaults, including updater checks as true.
  std::filesystem::remove(file);
  prefs().reload();
  applyFirstLaunchDefaults();
  ASSERT_TRUE(prefs().boolForKey(prefsKey(PrefKey::updaterAutomaticChecks)));
  ASSERT_EQ(std::rename(home.c_str(), file.c_str()), 0);
  // Changes made after the file is back take precedence over the file, so contrast ends at 1 and
  // not the file's 3.
  prefs().set(prefsKey(PrefKey::menuLevelContrast), 1);
  prefs().set("z", 1);
  ASSERT_TRUE(prefs().synchronize());
  prefs().reload();
  EXPECT_FALSE(prefs().boolForKey(prefsKey(PrefKey::updaterAutomaticChecks)));
  EXPECT_FALSE(prefs().boolForKey(prefsKey(PrefKey::hideHeaderWithOneDevice)));
  EXPECT_EQ(prefs().integerForKey(prefsKey(PrefKey::menuLevelBrightness)), 3);
  EXPECT_EQ(prefs().integerForKey(prefsKey(PrefKey::menuLevelContrast)), 1) << "the person's step";
  EXPECT_EQ(prefs().integerForKey("a"), 1);
  EXPECT_EQ(prefs().integerForKey("z"), 1);
  // A default the home's file holds none of is written as the launch set it.
  EXPECT_TRUE(prefs().boolForKey(prefsKey(PrefKey::collapseToolsMenuToIconRow)));
}

}  // namespace
