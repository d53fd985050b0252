// A display's identity, kind, capability, mirroring and HDR fields and its
// icon, read from fixture machines; the registry's lookups and identification.
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "support/app_fixture.h"
#include "support/results.h"
#include "support/test_devices.h"
#include "base/device.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_info.h"
#include "platform/graphics/displays.h"
#include "platform/iokit/registry.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "platform/sim/system.h"
#include "resources/image_assets.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

// Each test boots a machine description and builds Display objects with make, which reads the
// identity the simulated registry reports at that moment.
class DisplayModel : public orvane_test::AppTest {
 protected:
  void bootFixture(const std::string& name) { bootMachineFile(name); }
  // Boots the machine description kept in the source tree's machines folder, which most tests here
  // start from.
  void bootDefault() { bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json"); }

  // A display for `id` identified as the registry identifies it.
  static std::shared_ptr<Display> make(std::uint32_t id, IsVirtual isVirtual = IsVirtual::no,
                                       IsDummy isDummy = IsDummy::no) {
    // The registry's 0xFFFFFFFF reads as an unknown vendor or model number, so it is passed on as
    // nullopt rather than as a number.
    auto known = [](std::uint32_t v) { return v == 0xFFFFFFFF ? std::nullopt : std::optional<std::uint32_t>(v); };
    // A serial number of 0 is passed on as absent in the constructor call below.
    const std::uint32_t serial = platform::displaySerialNumber(id);
    // The display derives its flags from the simulated machine's state when it is built, so a test
    // must set the system version and dictionary entries before calling make.
    return std::make_shared<Display>(id, platform::displayUUID(id), displayName(id),
                                     known(platform::displayVendorNumber(id)), known(platform::displayModelNumber(id)),
                                     serial ? std::optional<std::uint32_t>(serial) : std::nullopt, isVirtual, isDummy,
                                     displayInfoDictionary(id));
  }
  // Makes display a software mirror of source by beginning, configuring and completing a
  // configuration; completing it permanently applies it, so later reads of the mirroring state see
  // it.
  static void mirror(std::uint32_t display, std::uint32_t source) {
    platform::ConfigurationRef config{};
    ASSERT_EQ(platform::beginConfiguration(config), platform::GraphicsStatus::success);
    ASSERT_EQ(platform::configureDisplayMirrorOfDisplay(config, display, source), platform::GraphicsStatus::success);
    // A failing ASSERT here returns from this helper only, and the calling test goes on.
    ASSERT_EQ(platform::completeConfiguration(config, platform::ConfigureOption::permanently),
              platform::GraphicsStatus::success);
  }
  // The capability flags that are set, in a fixed order.
  static std::string flags(const Display& d) {
    // Names are joined by single spaces in the order of the add calls, so every expected string
    // must list its flags in that order.
    std::string out;
    auto add = [&](bool on, const char* name) {
      if (on) out += (out.empty() ? "" : " ") + std::string(name);
    };
    add(d.isAppleCapable, "appleCapable");
    add(d.isAppleMade, "appleMade");
    add(d.isNonAppleRealDisplay, "nonAppleReal");
    add(d.isOverrideCapable, "override");
    add(d.isColorTableCapable, "colorTable");
    add(d.isBuiltIn, "builtIn");
    add(d.canChangeOrientation, "rotation");
    add(d.hasUnderscanSupport, "underscan");
    add(d.isTV, "tv");
    add(d.isAirPlay, "airPlay");
    add(d.hasHDR, "hdr");
    add(d.hasAutoBrightness, "autoBrightness");
    return out;
  }
};

TEST_F(DisplayModel, SerialIdentityDropsEveryWhitespaceAndStandsInForMissingNumbers) {
  EXPECT_EQ(Display::serialIdentity("My Monitor", 12719, 30471, std::nullopt, 2), "MyMonitor12719304712");
  EXPECT_EQ(Display::serialIdentity("A\tB  C\xC2\xA0" "D\xE3\x80\x80" "E", std::nullopt, std::nullopt, 5, 9),
            "ABCDE005");
}

// Every character Unicode counts as white space goes, whatever its length in
// bytes; other invisible characters and bytes that are not UTF-8 stay.
TEST_F(DisplayModel, SerialIdentityDropsUnicodeWhiteSpaceAndKeepsEverythingElse) {
  const std::string spaces =
      " \t\n\v\f\r\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83\xE2\x80\x84"
      "\xE2\x80\x85\xE2\x80\x86\xE2\x80\x87\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9"
      "\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80";
  EXPECT_EQ(Display::serialIdentity("A" + spaces + "B", 1, 2, 3, 9), "AB123");
  // A zero-width space, a word joiner and a byte-order mark are no white space.
  EXPECT_EQ(Display::serialIdentity("A\xE2\x80\x8B" "B\xE2\x81\xA0" "C\xEF\xBB\xBF", 1, 2, 3, 9),
            "A\xE2\x80\x8B" "B\xE2\x81\xA0" "C\xEF\xBB\xBF" "123");
  // Malformed bytes are kept as they are, a space cut short included.
  EXPECT_EQ(Display::serialIdentity("A\xFF B\xC2 C\xE2\x80", 1, 2, 3, 9), "A\xFF" "B\xC2" "C\xE2\x80" "123");
}

// One row: the display to build and how, what is changed before it derives its flags, and the
// string flags() must then give.
struct CapabilityCase {
  const char* what;
  std::uint32_t id;
  IsVirtual isVirtual;
  IsDummy isDummy;
  std::vector<PrefKey> settings;           // per-display settings switched on
  std::vector<const char*> removedKeys;    // info dictionary keys the display does not give
  int osMajor;
  const char* expected;
};

TEST_F(DisplayModel, CapabilityFlagsFollowTheSystemTheDictionaryAndTheSettings) {
  // The last two rows differ only in the system version: without an underscan entry the display
  // still reports underscan on 14, but not on 10.
  const std::vector<CapabilityCase> cases = {
      {"laptop panel", 1, IsVirtual::no, IsDummy::no, {}, {}, 14,
       "appleCapable appleMade override colorTable builtIn autoBrightness"},
      {"DDC monitor", 2, IsVirtual::no, IsDummy::no, {}, {}, 14, "nonAppleReal override colorTable rotation hdr"},
      {"television", 4, IsVirtual::no, IsDummy::no, {}, {}, 14, "nonAppleReal override colorTable underscan tv hdr"},
      {"Apple display", 6, IsVirtual::no, IsDummy::no, {}, {}, 14, "appleCapable appleMade override colorTable"},
      {"Apple display as third party", 6, IsVirtual::no, IsDummy::no, {PrefKey::forceAsThirdParty}, {}, 14,
       "nonAppleReal override colorTable"},
      {"monitor as dummy, silent dictionary", 2, IsVirtual::no, IsDummy::yes, {}, {"kCGDisplaySupportsRotation",
       "DisplaySupportsUnderscan"}, 14, "hdr"},
      {"virtual with forced colour tables", 2, IsVirtual::yes, IsDummy::no, {PrefKey::forceColorManipulation},
       {"kCGDisplaySupportsRotation"}, 14, "colorTable hdr"},
      {"external without underscan entry", 3, IsVirtual::no, IsDummy::no, {}, {"DisplaySupportsUnderscan"}, 14,
       "nonAppleReal override colorTable rotation underscan"},
      {"same before macOS 11", 3, IsVirtual::no, IsDummy::no, {}, {"DisplaySupportsUnderscan"}, 10,
       "nonAppleReal override colorTable rotation"},
  };
  // Each row restarts the machine and the app's globals and boots the default machine again, so
  // the settings and removed keys of one row never reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine();
    resetAppGlobals();
    bootDefault();
    ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("appledisplay")));
    // The version is set before make, because the display reads its attributes as it is built.
    sim::setOperatingSystemVersion(c.osMajor, 15, 0);
    // Passing nullopt removes the key from both the CoreDisplay and the SkyLight dictionary, so
    // the display finds no entry at all.
    for (const char* key : c.removedKeys)
      ASSERT_TRUE(sim::setInfoDictionaryEntry(c.id, sim::InfoDictionary::both, key, std::nullopt));
    auto d = make(c.id, c.isVirtual, c.isDummy);
    // Settings are keyed by the display, so they can be stored only after make; updateAttributes
    // then derives the flags again with them in force.
    for (PrefKey key : c.settings) prefs().set(d->prefsKey(key), true);
    d->updateAttributes();
    EXPECT_EQ(flags(*d), c.expected);
  }
}

TEST_F(DisplayModel, AttributesWithoutDictionaryKeepTheDictionaryFlags) {
  bootDefault();
  auto tv = make(4);
  ASSERT_TRUE(tv->isTV);
  ASSERT_TRUE(sim::setInfoDictionaryAvailable(4, sim::InfoDictionary::both, false));
  // Besides making the system's dictionaries unavailable, the test drops the one the display
  // already holds, so updateAttributes has no dictionary to read; the flags derived at make must
  // survive that.
  tv->infoDictionary.reset();
  tv->updateAttributes();
  EXPECT_TRUE(tv->isTV);
  EXPECT_TRUE(tv->hasUnderscanSupport);
  EXPECT_EQ(tv->overridePrefsId, "v21202m257");
}

// One row: the machine to boot, an optional software mirror made first, the display ID to build,
// and the mirroring fields it must report.
struct MirrorCase {
  const char* machine;
  std::uint32_t display, source;  // a software mirror made first (0: none)
  std::uint32_t id;
  bool inSet, isSource, isTarget;
  std::uint32_t mirrorSource, effective;
  std::vector<std::uint32_t> targets;
};

TEST_F(DisplayModel, MirroringFieldsForSourcesTargetsAndLoneDisplays) {
  // A lone display is its own effective display with mirror source 0. A target names its source
  // both as mirror source and as effective display, and only the source lists the targets.
  const std::vector<MirrorCase> cases = {
      {"three_displays.json", 0, 0, 2, false, false, false, 0, 2, {}},
      {"hardware_mirror.json", 0, 0, 10, true, true, false, 0, 10, {11}},
      {"hardware_mirror.json", 0, 0, 11, true, false, true, 10, 10, {}},
      {"three_displays.json", 2, 1, 1, true, true, false, 0, 1, {2}},
      {"three_displays.json", 2, 1, 2, true, false, true, 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " #" + std::to_string(c.id));
    startMachine();
    resetAppGlobals();
    bootFixture(c.machine);
    // The mirror is made before make, so the display reads the mirrored configuration when it is
    // built.
    if (c.display) mirror(c.display, c.source);
    auto d = make(c.id);
    EXPECT_EQ(d->mirroring.isInMirrorSet, c.inSet);
    EXPECT_EQ(d->mirroring.isMirrorSource, c.isSource);
    EXPECT_EQ(d->mirroring.isMirrorTarget, c.isTarget);
    EXPECT_EQ(d->mirroring.mirrorSourceDisplayId, c.mirrorSource);
    EXPECT_EQ(d->mirroring.effectiveDisplayId, c.effective);
    EXPECT_EQ(d->mirroring.mirrorTargetDisplayIdList, c.targets);
  }
}

struct HDRCase {
  const char* what;
  const char* machine;
  std::uint32_t id;
  IsDummy isDummy;
  bool forceAsThirdParty;
  std::uint32_t mirrorOnto;  // the display is made a software mirror of this one (0: none)
  int osMajor;
  bool expected;
};

TEST_F(DisplayModel, HDRCapabilityRules) {
  // In these rows HDR needs macOS 11 or later and a source that has HDR when the display is a
  // mirror target. An Apple-made display reports none unless forced to count as third party, and
  // being a dummy does not take HDR away.
  const std::vector<HDRCase> cases = {
      {"HDR monitor", "three_displays.json", 2, IsDummy::no, false, 0, 14, true},
      {"HDR monitor before macOS 11", "three_displays.json", 2, IsDummy::no, false, 0, 10, false},
      {"mirror target of a source without HDR", "three_displays.json", 2, IsDummy::no, false, 1, 14, false},
      {"monitor without HDR", "three_displays.json", 3, IsDummy::no, false, 0, 14, false},
      {"Apple-made with HDR", "registry.json", 8, IsDummy::no, false, 0, 14, false},
      {"Apple-made with HDR as third party", "registry.json", 8, IsDummy::no, true, 0, 14, true},
      {"dummy with HDR", "three_displays.json", 2, IsDummy::yes, false, 0, 14, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine();
    resetAppGlobals();
    bootFixture(c.machine);
    // Only the Apple-made rows use display 8, and they plug in the tablet first.
    if (c.id == 8) {
      ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("tablet")));
    }
    // The mirror and the version are both set before make, since hasHDR is derived when the
    // display is built.
    if (c.mirrorOnto) mirror(c.id, c.mirrorOnto);
    sim::setOperatingSystemVersion(c.osMajor, 15, 0);
    auto d = make(c.id, IsVirtual::no, c.isDummy);
    // make has already derived hasHDR, so the setting takes effect only through the
    // updateAttributes call that follows.
    if (c.forceAsThirdParty) {
      prefs().set(d->prefsKey(PrefKey::forceAsThirdParty), true);
      d->updateAttributes();
    }
    EXPECT_EQ(d->hasHDR, c.expected);
  }
}

struct IconCase {
  bool isDummy, isBuiltIn, isTV, isAirPlay, isVirtual, isImac;
  const char* expected;
};

TEST_F(DisplayModel, IconFollowsTheKindAndTheCustomSymbol) {
  bootDefault();
  // iconImage reads app->isImac, so the test installs an app delegate before asking for any icon.
  app = std::make_shared<AppDelegate>();
  auto d = make(2);
  // One display serves every row. Each row sets all five kind flags and isImac, so nothing carries
  // over. The rows give the order of precedence: dummy, then built-in (desktop on an iMac), then
  // TV, then AirPlay, then virtual, then the plain display.
  const std::vector<IconCase> cases = {
      {true, true, true, false, true, false, "rectangle.and.paperclip"},
      {false, true, true, false, false, false, "laptopcomputer"},  // a laptop's panel flagged as TV
      {false, true, false, false, false, true, "desktopcomputer"},
      {false, false, true, true, false, false, "tv"},
      {false, false, false, true, true, false, "tv.and.mediabox"},
      {false, false, false, false, true, false, "ipad.landscape"},
      {false, false, false, false, false, false, "display"},
  };
  for (const auto& c : cases) {
    d->isDummy = c.isDummy;
    d->isBuiltIn = c.isBuiltIn;
    d->isTV = c.isTV;
    d->isAirPlay = c.isAirPlay;
    d->isVirtual = c.isVirtual;
    app->isImac = c.isImac;
    auto image = d->iconImage(1, {}, 16.0, 3.0);
    ASSERT_TRUE(image) << c.expected;
    EXPECT_EQ(image->name, c.expected);
    EXPECT_TRUE(image->isSymbol);
  }
  // A custom symbol the system has replaces the choice and is drawn at the system font size.
  prefs().set(d->prefsKey(PrefKey::customDisplayedImage), std::string("tv"));
  auto custom = d->iconImage(1, {}, 16.0, 3.0);
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->name, "tv");
  // One it lacks falls back to the standard choice.
  prefs().set(d->prefsKey(PrefKey::customDisplayedImage), std::string("no.such.symbol"));
  // The loop's last row left every kind flag false, so the fallback is the plain display icon.
  EXPECT_EQ(d->iconImage(1, {}, 16.0, 3.0)->name, "display");
  // Before macOS 11 the custom symbol is not asked for and assets carry "_" for ".".
  // The app's image is centred in a square of the point size and padding.
  sim::setOperatingSystemVersion(10, 15, 7);
  loadImageAssets();
  // Only AirPlay is now set, so the choice is the AirPlay icon, looked up as an asset whose name
  // has underscores in place of dots.
  d->isAirPlay = true;
  auto asset = d->iconImage(1, {}, 16.0, 3.0);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->name, "tv_and_mediabox");
  EXPECT_FALSE(asset->isSymbol);
  ASSERT_TRUE(asset->alignmentRect);
  // The point size 16 plus the padding 3 gives the 19 x 19 square.
  EXPECT_EQ(asset->alignmentRect->size, (platform::Size{19, 19}));
}

TEST_F(DisplayModel, DisplayedNameIgnoresAnEmptyCustomName) {
  bootDefault();
  auto d = make(2);
  // The registry's name for display 2, as long as no custom name is stored.
  EXPECT_EQ(d->displayedName(), "Norvik 27Q");
  prefs().set(d->prefsKey(PrefKey::customDisplayedName), std::string(""));
  EXPECT_EQ(d->displayedName(), "Norvik 27Q");
  prefs().set(d->prefsKey(PrefKey::customDisplayedName), std::string("Left"));
  EXPECT_EQ(d->displayedName(), "Left");
}

TEST_F(DisplayModel, LookupsReturnDisplaysOnlyInListOrderWithMementosOnRequest) {
  bootFixture("three_displays.json");
  // oldWide is a separate Display built for the same ID 2 as wide, not a copy of it.
  auto panel = make(1), wide = make(2), square = make(3), oldWide = make(2);
  oldWide->isMemento = true;  // remembered first, under the same ID
  square->vendorNumber.reset();
  square->modelNumber.reset();
  // Tags follow the order of the addDevice calls, starting at 1, so oldWide comes before wide in
  // the device list.
  ASSERT_TRUE(addDevice(oldWide));                                       // tag 1
  ASSERT_TRUE(addDevice(std::make_shared<orvane_test::TestDummy>("1")));  // tag 2
  ASSERT_TRUE(addDevice(panel));                                         // tag 3
  ASSERT_TRUE(addDevice(wide));                                          // tag 4
  ASSERT_TRUE(addDevice(square));                                        // tag 5

  struct Case {
    const char* what;
    std::shared_ptr<Display> found, expected;
  };
  // The test dummy under tag 2 is a device but not a Display, so a lookup by its tag finds nothing
  // even with mementos. The parameter lookups match an absent number only to an absent number, and
  // a differing virtual flag fails the match.
  const std::vector<Case> cases = {
      {"by ID, mementos left out", displayWithID(2), wide},
      {"by ID, first in list order with mementos", displayWithID(2, IncludeMementos::yes), oldWide},
      {"by tag of a memento", displayWithTag(1), nullptr},
      {"by tag of a memento, included", displayWithTag(1, IncludeMementos::yes), oldWide},
      {"by the tag of a virtual display", displayWithTag(2, IncludeMementos::yes), nullptr},
      {"by prefsId", displayWithPrefsId(panel->prefsId()), panel},
      {"by UUID", displayWithUUID("00000000-0000-0000-0000-000000000002"), wide},
      {"by unknown UUID", displayWithUUID("00000000-0000-0000-0000-00000000000F", IncludeMementos::yes), nullptr},
      {"by parameters, both numbers absent",
       displayWithParameters(3, "Quadrat", std::nullopt, std::nullopt, IsVirtual::no, IsDummy::no), square},
      {"by parameters, one number absent",
       displayWithParameters(3, "Quadrat", 22962, std::nullopt, IsVirtual::no, IsDummy::no), nullptr},
      {"by parameters, other flags",
       displayWithParameters(2, "Wide Monitor", 22962, 1001, IsVirtual::yes, IsDummy::no), nullptr},
      {"built-in", builtInDisplay(), panel},
      {"main screen", activeDisplay(UseMainScreen::yes), panel},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
  // Only panel, wide and square count: the memento and the test dummy are left out. With mementos
  // included, oldWide comes first because it was added first.
  EXPECT_EQ(allDisplays().size(), 3u);
  EXPECT_EQ(allDisplays(IncludeMementos::yes).front(), oldWide);

  // The display under the mouse (AppKit coordinates); none off every screen.
  sim::setMouseLocation({1500, 500});
  EXPECT_EQ(activeDisplay(UseMainScreen::no), wide);
  sim::setMouseLocation({-50, 500});
  EXPECT_EQ(activeDisplay(UseMainScreen::no), nullptr);
  // Display 1 is the main screen's display; 2 is not, and 99 has no screen at all.
  EXPECT_TRUE(isMainDisplay(1));
  EXPECT_FALSE(isMainDisplay(2));
  EXPECT_FALSE(isMainDisplay(99));
}

// The display under the pointer at the edges of its screen, in the app's
// coordinates (origin at the main screen's bottom-left corner, y up): a screen
// holds the points of its left and top edges but not those of its right and
// bottom ones, so where two screens meet the point belongs to the right one.
// The panel (0, 0, 1440 x 900) sits left of the wide monitor (1440, -180,
// 1920 x 1080), which sits left of the square one (3360, -124, 1280 x 1024).
// Asked for the main screen's display, the lookup ignores the pointer.
TEST_F(DisplayModel, TheDisplayUnderThePointerHoldsTheLeftAndTopEdgesOfItsScreen) {
  bootFixture("three_displays.json");
  auto panel = make(1), wide = make(2), square = make(3);
  for (const auto& d : {panel, wide, square}) ASSERT_TRUE(addDevice(d));
  // Checks the fixture's frame for the wide monitor before its edges are probed, so a changed
  // fixture fails here and not in every row.
  ASSERT_EQ(screenForDisplayID(2).value_or(platform::Screen{}).frame, platform::makeRect(1440, -180, 1920, 1080));
  struct Case {
    const char* what;
    platform::Point at;
    std::shared_ptr<Display> expected;
  };
  // The wide monitor's bottom edge is y = -180, which is left out, while -179.5 is in; the square
  // monitor's right edge is 3360 + 1280 = 4640, also left out.
  const std::vector<Case> cases = {
      {"inside the panel", {100, 450}, panel},
      {"the panel's left edge", {0, 450}, panel},
      {"left of the panel", {-0.5, 450}, nullptr},
      {"the panel's top edge", {100, 900}, panel},
      {"above the panel", {100, 900.5}, nullptr},
      {"just above the panel's bottom edge", {100, 0.5}, panel},
      {"the panel's bottom edge", {100, 0}, nullptr},
      {"just left of the panel's right edge", {1439.5, 450}, panel},
      {"where the panel meets the wide monitor", {1440, 450}, wide},
      {"the wide monitor's top edge", {2000, 900}, wide},
      {"the wide monitor's bottom edge", {2000, -180}, nullptr},
      {"just above the wide monitor's bottom edge", {2000, -179.5}, wide},
      {"just left of where the wide monitor meets the square one", {3359.5, 450}, wide},
      {"where the wide monitor meets the square one", {3360, 450}, square},
      {"just left of the square monitor's right edge", {4639.5, 450}, square},
      {"the square monitor's right edge", {4640, 450}, nullptr},
  };
  for (const auto& c : cases) {
    sim::setMouseLocation(c.at);
    EXPECT_EQ(activeDisplay(UseMainScreen::no), c.expected) << c.what;
    EXPECT_EQ(activeDisplay(UseMainScreen::yes), panel) << c.what << ": the main screen's display wherever the pointer is";
  }
}

TEST_F(DisplayModel, IdentificationOfDisplayIDs) {
  bootFixture("three_displays.json");
  // The fixture's three displays are online, in ID order.
  EXPECT_EQ(onlineDisplayIDs(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(displayName(3), "Quadrat") << "no English name: the first of the map";
  EXPECT_EQ(displayName(2), "Wide Monitor");
  EXPECT_EQ(displayName(99), "Unknown");

  struct Case {
    const char* what;
    std::optional<platform::Dictionary> info;
    const char* name;
    bool expected;
  };
  using platform::Dictionary;
  // When the virtual-device entry is present it decides, even when it is false. AirPlay counts
  // only without it, and names match whatever their letter case.
  const std::vector<Case> cases = {
      {"plain", Dictionary{}, "Wide Monitor", false},
      {"virtual device", Dictionary{{"kCGDisplayIsVirtualDevice", true}}, "Wide Monitor", true},
      {"AirPlay", Dictionary{{"kCGDisplayIsAirPlay", true}}, "Wide Monitor", true},
      {"virtual-device entry decides over AirPlay",
       Dictionary{{"kCGDisplayIsVirtualDevice", false}, {"kCGDisplayIsAirPlay", true}}, "Wide Monitor", false},
      {"name in any case", Dictionary{}, "My SIDECAR screen", true},
      {"luna display", Dictionary{}, "Luna Display", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isVirtualDisplay(2, c.name, c.info), c.expected) << c.what;

  // With the display list call made to fail, the ID list comes back empty and the failure is
  // logged.
  sim::failDisplayList(true);
  markLog();
  EXPECT_TRUE(onlineDisplayIDs().empty());
  EXPECT_TRUE(loggedContains("Unable to get display list "));
}

// The name of a display ID from the product names of its information
// dictionary: English of the United States, then plain English, then British,
// then Australian, then the first entry of the map; without a usable map the
// screen's name. On macOS 11 and later the dictionary comes from CoreDisplay,
// before from SkyLight (and from SkyLight when CoreDisplay has none). The wide
// monitor's screen is named "Wide Monitor", a name no row's map holds.
TEST_F(DisplayModel, DisplayNameChoosesAmongTheLocalisedProductNames) {
  bootFixture("three_displays.json");
  using platform::Dictionary;
  using platform::Value;
  using Which = sim::InfoDictionary;
  // Each English variant the lookup tries, plus one German entry that the map lists first.
  const Dictionary all{{"de", "DE"}, {"en", "EN"}, {"en_AU", "AU"}, {"en_GB", "GB"}, {"en_US", "US"}};
  // Copies the full map without the given languages and wraps it as a Value, the form
  // setInfoDictionaryEntry takes.
  auto without = [&](std::initializer_list<const char*> languages) {
    Dictionary names = all;
    for (const char* language : languages) names.erase(language);
    return Value(names);
  };
  struct Case {
    const char* what;
    std::optional<Value> core, sky;  // the product names of each dictionary; none: no entry
    int major, minor;                // the system's version
    bool coreAvailable;
    const char* name;
  };
  // Up to the row without a product name, both dictionaries carry the same names, so which one is
  // read does not matter. The last three rows give them different names to show which one is
  // chosen.
  const Case cases[] = {
      {"every language", Value(all), Value(all), 14, 0, true, "US"},
      {"no en_US: en", without({"en_US"}), without({"en_US"}), 14, 0, true, "EN"},
      {"nor en: en_GB", without({"en_US", "en"}), without({"en_US", "en"}), 14, 0, true, "GB"},
      {"nor en_GB: en_AU", without({"en_US", "en", "en_GB"}), without({"en_US", "en", "en_GB"}), 14, 0, true, "AU"},
      {"no English: the first entry", without({"en_US", "en", "en_GB", "en_AU"}),
       without({"en_US", "en", "en_GB", "en_AU"}), 14, 0, true, "DE"},
      {"an empty map: the screen's name", Value(Dictionary{}), Value(Dictionary{}), 14, 0, true, "Wide Monitor"},
      {"no map: the screen's name", Value("Flat"), Value("Flat"), 14, 0, true, "Wide Monitor"},
      {"no product name: the screen's name", std::nullopt, std::nullopt, 14, 0, true, "Wide Monitor"},
      {"macOS 11: CoreDisplay's dictionary", Value(Dictionary{{"en_US", "CORE"}}),
       Value(Dictionary{{"en_US", "SKY"}}), 11, 0, true, "CORE"},
      {"macOS 10.15: SkyLight's dictionary", Value(Dictionary{{"en_US", "CORE"}}),
       Value(Dictionary{{"en_US", "SKY"}}), 10, 15, true, "SKY"},
      {"no CoreDisplay dictionary: SkyLight's", Value(Dictionary{{"en_US", "CORE"}}),
       Value(Dictionary{{"en_US", "SKY"}}), 14, 0, false, "SKY"},
  };
  // Every row sets the version, CoreDisplay's availability and both entries, so nothing from the
  // row before remains.
  for (const auto& c : cases) {
    sim::setOperatingSystemVersion(c.major, c.minor, 0);
    ASSERT_TRUE(sim::setInfoDictionaryAvailable(2, Which::coreDisplay, c.coreAvailable));
    ASSERT_TRUE(sim::setInfoDictionaryEntry(2, Which::coreDisplay, platform::DisplayInfoKey::productName, c.core));
    ASSERT_TRUE(sim::setInfoDictionaryEntry(2, Which::skyLight, platform::DisplayInfoKey::productName, c.sky));
    EXPECT_EQ(displayName(2), c.name) << c.what;
  }
}

// Without a product name the screen names the display: its localised name
// from macOS 10.15 on, before that the product name the registry gives for
// the screen's numbers; a display ID no screen carries is "Unknown".
TEST_F(DisplayModel, DisplayNameWithoutProductNameAsksTheScreen) {
  bootFixture("laptop_alone.json");
  // Neither dictionary is available for display 1, so every name must come from the screen.
  ASSERT_TRUE(sim::setInfoDictionaryAvailable(1, sim::InfoDictionary::both, false));
  struct Case {
    int major, minor;
    std::uint32_t id;
    const char* name;
  };
  // macOS 10.15 and 14 give the localised name, 10.14 the registry's product name, and ID 99 has
  // no screen on either path.
  const Case cases[] = {
      {14, 0, 1, "Built-in Retina Display"},
      {10, 15, 1, "Built-in Retina Display"},
      {10, 14, 1, "Color LCD"},
      {14, 0, 99, "Unknown"},
      {10, 14, 99, "Unknown"},
  };
  for (const auto& c : cases) {
    sim::setOperatingSystemVersion(c.major, c.minor, 0);
    EXPECT_EQ(displayName(c.id), c.name) << c.major << "." << c.minor << " display " << c.id;
  }
}

TEST_F(DisplayModel, ReleasingTheServicePortGivesBackItsReference) {
  bootDefault();
  auto d = make(2);
  // Takes the first IOFramebuffer service and releases the iterator, keeping one reference to the
  // service for the display to own.
  platform::IOIterator it{};
  ASSERT_EQ(platform::ioServiceGetMatchingServices(platform::serviceMatching("IOFramebuffer"), it),
            platform::IOReturn::success);
  const platform::IOObject service = platform::ioIteratorNext(it);
  platform::ioObjectRelease(it);
  ASSERT_NE(service, platform::kIONullObject);
  // The display now owns that one reference, stored under display ID 2.
  d->intelServicePort = IntelService{2, service};
  markLog();
  d->releaseIntelServicePort();
  EXPECT_FALSE(d->intelServicePort);
  EXPECT_TRUE(loggedContains("Releasing Intel service port "));
  // A further release fails with badArgument, which shows that releaseIntelServicePort dropped the
  // last reference.
  EXPECT_EQ(platform::ioObjectRelease(service), platform::IOReturn::badArgument) << "no reference is left";
  d->releaseIntelServicePort();  // nothing held: nothing happens
}

}  // namespace
