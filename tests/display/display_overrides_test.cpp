// Display override files: staged edits, the scaled-resolution ladder, and the
// files the administrator command installs, read back from the simulated root.
#include <gtest/gtest.h>

#include "display/display_overrides.h"
#include "display/mode_fixture.h"
#include "platform/core/base64.h"
#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/system/temporary_files.h"

using namespace orvane;
namespace sim = platform::sim;
using platform::Data;
using platform::Value;

namespace {

// Fixture for override tests: boots the default machine description and reaches override
// preferences through each display's override id.
class Overrides : public orvane_test::ModeTest {
 protected:
  void launchDefault() {
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp();
  }
  // Override settings live under d.overridePrefsId rather than the key d.prefsKey builds, so the
  // helpers below all go through this one.
  static std::string key(const Display& d, PrefKey k) { return prefsKey(k, d.overridePrefsId); }
  static void set(const Display& d, PrefKey k, Value v) { prefs().set(key(d, k), std::move(v)); }
  static std::optional<Value> get(const Display& d, PrefKey k) { return prefs().object(key(d, k)); }
  // Writes each 32-bit word as four bytes, most significant first: be({3840}) gives 00 00 0F 00.
  static Data be(std::initializer_list<std::uint32_t> words) {
    Data out;
    for (auto w : words)
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(w >> s));
    return out;
  }
  // The installed file of display 2 (the 27-inch monitor, vendor 0x3a56, model 0x4127).
  static constexpr const char* kMonitorFile =
      "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-3a56/DisplayProductID-4127";
};

TEST(OverrideLadder, ScaledSizesInFloat32) {
  // Zero bounds leave the ladder's own limits; the first step adds 32 to the width, and 80 such
  // steps from 1280 reach 3840, matching the 81 sizes.
  auto ladder = DisplayOverrides::scaledResolutionLadder(3840, 2160, 0, 0, 0, 0, false);
  ASSERT_EQ(ladder.size(), 81u);
  EXPECT_EQ(ladder.front(), (std::pair<std::uint32_t, std::uint32_t>{1280, 720}));
  EXPECT_EQ(ladder[1], (std::pair<std::uint32_t, std::uint32_t>{1312, 738}));
  EXPECT_EQ(ladder.back(), (std::pair<std::uint32_t, std::uint32_t>{3840, 2160}));

  // For 3440x1440 the ladder starts at half the native width and stops below the native size, at
  // 3406x1426.
  ladder = DisplayOverrides::scaledResolutionLadder(3440, 1440, 0, 0, 0, 0, false);
  ASSERT_EQ(ladder.size(), 50u);
  EXPECT_EQ(ladder.front(), (std::pair<std::uint32_t, std::uint32_t>{1720, 720}));
  EXPECT_EQ(ladder.back(), (std::pair<std::uint32_t, std::uint32_t>{3406, 1426}));

  // Custom bounds, and the cap of a native size beyond 8192 unless 16K is allowed.
  ladder = DisplayOverrides::scaledResolutionLadder(3840, 2160, 1920, 1080, 2560, 1440, false);
  // Nonzero bounds clip the ladder to 1920x1080 through 2560x1440.
  EXPECT_EQ(orvane_test::firstRecorded(ladder, "the ladder"), (std::pair<std::uint32_t, std::uint32_t>{1920, 1080}));
  EXPECT_EQ(orvane_test::lastRecorded(ladder, "the ladder"), (std::pair<std::uint32_t, std::uint32_t>{2560, 1440}));
  // With the last flag false a native width of 15360 is capped to a largest width of 8192.
  const auto capped = DisplayOverrides::scaledResolutionLadder(15360, 8640, 0, 0, 0, 0, false);
  EXPECT_EQ(orvane_test::lastRecorded(capped, "the 16K ladder").first, 8192u);
  // With it true the ladder runs past 8192 but not past the native width.
  const auto uncapped = DisplayOverrides::scaledResolutionLadder(15360, 8640, 0, 0, 0, 0, true);
  const auto wide = orvane_test::lastRecorded(uncapped, "the 16K ladder").first;
  EXPECT_GT(wide, 8192u);
  EXPECT_LE(wide, 15360u);
}

TEST(OverrideManualResolutions, TextsOfTwoPositiveDecimalsSeparatedByAComma) {
  using Sizes = std::vector<std::pair<std::int64_t, std::int64_t>>;
  // Builds a stored list of texts, the form the preferences hold.
  auto texts = [](std::initializer_list<const char*> list) {
    platform::Array out;
    for (const char* t : list) out.emplace_back(std::string(t));
    return Value(std::move(out));
  };
  // Each case pairs a stored value with the sizes expected back, in stored order.
  const struct {
    const char* what;
    Value stored;
    Sizes sizes;
  } cases[] = {
      {"two sizes, in order", texts({"2560,1440", "1920,1080"}), {{2560, 1440}, {1920, 1080}}},
      {"entries that do not parse are skipped", texts({"1280", "wide,720", "1600,tall", "1600,900"}), {{1600, 900}}},
      {"both parts must be above 0", texts({"0,1080", "1920,0", "-1920,1080", "1,1"}), {{1, 1}}},
      {"an empty list", texts({}), {}},
      {"a list holding something other than texts", Value(platform::Array{Value(std::string("1920,1080")), Value(5)}),
       {}},
      {"a text instead of a list", Value(std::string("1920,1080")), {}},
  };
  // One item that is not a text makes the whole list read as empty, while unparsable texts in a
  // list of texts are only skipped.
  for (const auto& c : cases) EXPECT_EQ(DisplayOverrides::manualResolutions(c.stored), c.sizes) << c.what;
}

TEST_F(Overrides, StagingKeepsTheStateBeforeTheFirstEditUntilRevertOrCommit) {
  launchDefault();
  auto a = display(2), b = display(3);
  set(*a, PrefKey::isOverrideEnabled, false);
  // prepareChange copies the current values into the overrideUndo_ keys before the first edit.
  DisplayOverrides::prepareChange(*a);
  set(*a, PrefKey::isOverrideEnabled, true);
  set(*a, PrefKey::overrideDisplayName, "Mine");  // had no value before
  DisplayOverrides::prepareChange(*a);           // a second edit keeps the first copies
  set(*a, PrefKey::isOverrideEnabled, true);
  // The copy holds false, the value before the first edit, not the true written after the second
  // prepareChange.
  EXPECT_EQ(get(*a, PrefKey::overrideUndo_isOverrideEnabled), Value(false));
  // A setting that had no value gets no copy, and cancelling then removes it again.
  EXPECT_FALSE(get(*a, PrefKey::overrideUndo_overrideDisplayName));
  // Each display stages on its own; the cancel below reverts both.
  DisplayOverrides::prepareChange(*b);
  set(*b, PrefKey::isOverrideAllowSmoothScale, true);

  // Cancel restores the copied values, sets each display's apply mark to false and drops the
  // copies.
  DisplayOverrides::cancelPendingChanges();
  EXPECT_EQ(get(*a, PrefKey::isOverrideEnabled), Value(false));
  EXPECT_FALSE(get(*a, PrefKey::overrideDisplayName));
  EXPECT_FALSE(get(*b, PrefKey::isOverrideAllowSmoothScale));
  EXPECT_EQ(get(*a, PrefKey::isOverrideSettingsRequireApply), Value(false));
  EXPECT_EQ(get(*b, PrefKey::isOverrideSettingsRequireApply), Value(false));
  EXPECT_FALSE(get(*a, PrefKey::overrideUndo_isOverrideEnabled));

  // Nothing pending: cancel removes the app-wide mark.
  prefs().set(prefsKey(PrefKey::isOverrideSettingsRequireApply), true);
  // With nothing staged, cancel removes the app-wide mark entirely.
  DisplayOverrides::cancelPendingChanges();
  EXPECT_FALSE(prefs().objectExists(prefsKey(PrefKey::isOverrideSettingsRequireApply)));

  // Commit drops the copies and keeps the edits.
  DisplayOverrides::prepareChange(*a);
  set(*a, PrefKey::isOverrideEnabled, true);
  // The first commit finds staged copies and returns true; the second finds none and returns
  // false, and so does the revert after it.
  EXPECT_TRUE(DisplayOverrides::commitPendingChanges(*a));
  EXPECT_FALSE(DisplayOverrides::commitPendingChanges(*a));
  EXPECT_EQ(get(*a, PrefKey::isOverrideEnabled), Value(true));
  EXPECT_FALSE(get(*a, PrefKey::overrideUndo_isOverrideEnabled));
  EXPECT_FALSE(DisplayOverrides::revertPendingChanges(*a));
}

TEST_F(Overrides, ApplyInstallsTheFileWithOneAdministratorCommand) {
  launchDefault();
  auto d = display(2);
  DisplayOverrides::prepareChange(*d);
  set(*d, PrefKey::isOverrideEnabled, true);
  set(*d, PrefKey::isOverrideManualResolutions, true);
  set(*d, PrefKey::overrideManualResolutions, platform::Array{"1920,1080", "0,720", "wide,1", "1920,1080"});
  set(*d, PrefKey::isOverrideDisplayName, true);
  set(*d, PrefKey::isOverrideDisplayIsTV, true);
  set(*d, PrefKey::overrideDisplayIsTV, 1);
  set(*d, PrefKey::isOverrideNativeResolution, true);
  set(*d, PrefKey::isOverrideDefaultResolution, true);
  set(*d, PrefKey::isEDIDOverride, true);
  set(*d, PrefKey::EDIDOverrideData, platform::encodeBase64(Data{0, 255, 255, 0}));
  // Display 4 gets edits too, but its EDID text does not decode.
  auto tv = display(4);
  set(*tv, PrefKey::isOverrideEnabled, true);
  set(*tv, PrefKey::isEDIDOverride, true);
  set(*tv, PrefKey::EDIDOverrideData, "not base64!");  // left out: two keys only, not installed
  // The app-wide mark says an apply is pending.
  prefs().set(prefsKey(PrefKey::isOverrideSettingsRequireApply), true);
  // A fixed boot time, so the recorded boot id is predictable.
  sim::setBootTime(platform::BootTime{1706688902, 0});

  // Seeding 7, drawing one UUID to learn the temporary file name, then seeding 7 again makes the
  // apply draw that same UUID.
  sim::seedUUIDs(7);
  const std::string temporary = platform::temporaryDirectory() + "DisplayProductID-4127." + platform::newUUIDString();
  sim::seedUUIDs(7);
  // The credentials prompt will be answered yes.
  sim::queueCredentialAnswer(true);
  markLog();
  DisplayOverrides::applyOverrides();

  const auto scripts = sim::adminScripts();
  // All steps go into one administrator script, so one prompt covers the whole install.
  ASSERT_EQ(scripts.size(), 1u);
  const std::string folder = "/Library/Displays/Contents/Resources/Overrides/";
  // Steps are joined by &&, so a failing step stops the rest; the old file of each other listed
  // display is removed, and only the monitor's new file is moved in, owned by root:wheel with mode
  // 644.
  EXPECT_EQ(scripts[0].source,
            "do shell script \"rm -f '" + folder + "DisplayVendorID-610/DisplayProductID-a050' && rm -f '" + folder +
                "DisplayVendorID-3a56/DisplayProductID-4127' && mkdir -p '" + folder + "DisplayVendorID-3a56' && mv '" +
                temporary + "' '" + kMonitorFile + "' && chown root:wheel '" + kMonitorFile + "' && chmod 644 '" +
                kMonitorFile + "' && rm -f '" + folder + "DisplayVendorID-218d/DisplayProductID-2401' && rm -f '" +
                folder + "DisplayVendorID-52d2/DisplayProductID-101' && defaults write "
                "/Library/Preferences/com.apple.windowserver DisplayResolutionEnabled -bool YES\" with administrator "
                "privileges");
  EXPECT_FALSE(scripts[0].error);
  EXPECT_EQ(sim::adminFileOwner(kMonitorFile), "root:wheel");
  // Of the four manual texts only "1920,1080" parses, and it is logged.
  EXPECT_TRUE(loggedContains("Custom resolution added: 1920 x 1080 "));

  auto file = platform::dictionaryFromFile(kMonitorFile);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->at("DisplayProductID"), Value(0x4127));
  EXPECT_EQ(file->at("DisplayVendorID"), Value(0x3A56));
  EXPECT_EQ(file->at("DisplayProductName"), Value(d->rawName));
  EXPECT_EQ(file->at("DisplayIsTV"), Value(true));
  // Pixel dimensions are the native size as two big-endian words.
  EXPECT_EQ(file->at("DisplayPixelDimensions"), Value(be({3840, 2160})));
  // The default resolution carries a third word, 60, after width and height.
  EXPECT_EQ(file->at("default-resolution"), Value(be({1920, 1080, 60})));
  EXPECT_EQ(file->at("IODisplayEDID"), Value(Data{0, 255, 255, 0}));
  EXPECT_EQ(file->at("target-default-ppmm"), Value(10.0699301));
  // The duplicate "1920,1080" yields a single entry; the native size appears twice, once with two
  // extra words.
  EXPECT_EQ(file->at("scale-resolutions"),
            Value(platform::Array{be({3840, 2160, 1, 0x00200000}), be({3840, 2160}), be({1920, 1080})}));
  // Exactly the nine keys checked above, nothing else.
  EXPECT_EQ(file->size(), 9u);

  // Success commits, clears the marks and notes the boot.
  EXPECT_TRUE(loggedContains("Configuration change applied "));
  // Success sets the display's mark to false and drops its undo copies.
  EXPECT_EQ(get(*d, PrefKey::isOverrideSettingsRequireApply), Value(false));
  EXPECT_FALSE(get(*d, PrefKey::overrideUndo_isOverrideEnabled));
  EXPECT_FALSE(prefs().objectExists(prefsKey(PrefKey::isOverrideSettingsRequireApply)));
  // The last-changed boot id is the boot time set above, formatted.
  EXPECT_EQ(prefs().object(prefsKey(PrefKey::overrideSettingsLastChangedBootID)), Value("2024-01-31 08:15:02 +0000"));
}

TEST_F(Overrides, ACancelledPromptAFailingCommandOrAQuotedFolderLeaveEverythingPending) {
  launchDefault();
  auto d = display(2);
  DisplayOverrides::prepareChange(*d);
  set(*d, PrefKey::isOverrideEnabled, true);
  set(*d, PrefKey::isOverrideAllowSmoothScale, true);
  prefs().set(prefsKey(PrefKey::isOverrideSettingsRequireApply), true);
  // Checks that the staged state survives untouched: marks still set, no boot recorded, and the
  // failure logged.
  auto stillPending = [&](const char* what) {
    EXPECT_EQ(get(*d, PrefKey::isOverrideSettingsRequireApply), Value(true)) << what;
    EXPECT_TRUE(get(*d, PrefKey::overrideUndo_isOverrideEnabled) == std::nullopt) << what;  // had no value
    EXPECT_TRUE(prefs().objectExists(prefsKey(PrefKey::isOverrideSettingsRequireApply))) << what;
    EXPECT_FALSE(prefs().objectExists(prefsKey(PrefKey::overrideSettingsLastChangedBootID))) << what;
    EXPECT_TRUE(loggedContains("Something did not work out while applying the display configuration")) << what;
  };

  // Answering no to the prompt is the first failure.
  sim::queueCredentialAnswer(false);
  markLog();
  DisplayOverrides::applyOverrides();
  stillPending("cancelled");
  // The smooth-scale size enabled above is still logged although the prompt was refused.
  EXPECT_TRUE(loggedContains("Smooth resolution added: 1280 x 720 "));

  // A folder where the file should be makes "rm -f" fail.
  std::filesystem::create_directories(platform::hostPath(kMonitorFile));
  // The prompt is accepted this time; the failure comes from the command itself.
  sim::queueCredentialAnswer(true);
  markLog();
  DisplayOverrides::applyOverrides();
  stillPending("failing");
  // The folder is removed so the quoting cases start without it.
  std::filesystem::remove(platform::hostPath(kMonitorFile));

  // A temporary folder with a quote or a backslash would break the command's
  // quoting (single quotes inside the script's double quotes): nothing runs.
  const auto scriptsBefore = sim::adminScripts().size();
  // Each folder holds a single quote, a double quote or a backslash.
  for (const char* folder : {"/private/var/it's/", "/private/var/a\"b/", "/private/var/a\\b/"}) {
    sim::setTemporaryDirectory(folder);
    markLog();
    DisplayOverrides::applyOverrides();
    stillPending(folder);
  }
  // None of the three reached the administrator command.
  EXPECT_EQ(sim::adminScripts().size(), scriptsBefore);
}

// The apply's middle step works from what the first step took: edits made
// meanwhile (the prompt may wait long) are neither installed nor committed,
// and a model that came meanwhile stays pending.
TEST_F(Overrides, AnInstallationCarriesItsSnapshotAndCommitsOnlyItsModels) {
  launchDefault();
  auto d = display(2);
  DisplayOverrides::prepareChange(*d);
  set(*d, PrefKey::isOverrideEnabled, true);
  set(*d, PrefKey::isOverrideDisplayName, true);
  set(*d, PrefKey::overrideDisplayName, "Before");
  // The snapshot of the staged settings is taken here; the file is written only by install().
  const auto installation = DisplayOverrides::prepareInstallation();
  EXPECT_FALSE(platform::dictionaryFromFile(kMonitorFile));  // nothing written before the install

  set(*d, PrefKey::overrideDisplayName, "During");
  // A second model's apply mark, set after the snapshot was taken.
  const std::string later = prefsKey(PrefKey::isOverrideSettingsRequireApply, "v1m2");
  prefs().set(later, true);
  sim::queueCredentialAnswer(true);
  // The install writes the snapshot, so the name is still "Before".
  const auto error = DisplayOverrides::install(installation);
  EXPECT_FALSE(error);
  EXPECT_EQ(platform::dictionaryFromFile(kMonitorFile)->at("DisplayProductName"), Value("Before"));
  // Finishing commits only the snapshot's model: d's mark drops to false while the later one stays
  // true.
  DisplayOverrides::finishInstallation(installation, error);
  EXPECT_EQ(get(*d, PrefKey::isOverrideSettingsRequireApply), Value(false));
  EXPECT_TRUE(prefs().boolForKey(later));
}

TEST_F(Overrides, ARotatedDisplayWritesItsPanelsOwnSize) {
  launchDefault();
  auto d = display(2);
  d->setRotation(90);
  advance(3.0);  // the pass that follows reads the mode list again, turned
  // The display is fetched again after the pass rather than reusing the earlier pointer.
  d = display(2);
  // After the 90-degree turn the reported native width is the panel's height.
  ASSERT_EQ(d->referenceModes.nativeWidth, 2160);
  set(*d, PrefKey::isOverrideEnabled, true);
  set(*d, PrefKey::isOverrideNativeResolution, true);
  set(*d, PrefKey::isOverrideAllowSmoothScale, true);
  set(*d, PrefKey::isCircumventNativeProhibition, true);
  const auto dict = DisplayOverrides::overrideDictionary(*d);
  EXPECT_TRUE(dict.count(DisplayOverrides::kScaleResolutionsKey));
  // The file still gets the panel's own, unturned size.
  EXPECT_EQ(orvane_test::entryAt(dict, "DisplayPixelDimensions", "override entry"), Value(be({3840, 2160})));
  // 81 ladder sizes and the size one line short of native, three entries
  // each, less the 21 plain sizes that equal the doubled form of a smaller one.
  const auto scaledSizes = orvane_test::entryAt(dict, "scale-resolutions", "override entry");
  // 3 × 82 = 246 entries, less 21, leaves 225.
  EXPECT_EQ(orvane_test::required(scaledSizes.asArray(), "scaled resolutions")->size(), 3u * 82u - 21u);
  // No name is written because isOverrideDisplayName is not set.
  EXPECT_FALSE(dict.count("DisplayProductName"));
}

}  // namespace
