// A display's mode table read from the window server: capability flags, the
// native and default fallbacks with their log lines, variable-refresh texts and
// mode titles.
#include <gtest/gtest.h>

#include "display/mac_model_parameters.h"
#include "display/mode_fixture.h"
#include "platform/sim/graphics.h"

using namespace orvane;

namespace {

// Reuses the mode fixture unchanged; each test boots its own displays.
class ModeList : public orvane_test::ModeTest {};

TEST_F(ModeList, HasHiDPIWantsAUsefulShorterSide) {
  struct Case {
    const char* mode;
    bool hasHiDPI;
  };
  // Landscape modes need a height above 800 and portrait modes a width above 720, as the cases on
  // each side of those limits show.
  const Case cases[] = {
      {R"({"width": 1280, "height": 800, "hiDPI": true})", false},  // 800 is not above 800
      {R"({"width": 1440, "height": 900, "hiDPI": true})", true},
      {R"({"width": 720, "height": 1280, "hiDPI": true})", false},  // portrait: 720 is not above 720
      {R"({"width": 768, "height": 1366, "hiDPI": true})", true},
      {R"({"width": 2560, "height": 1440})", false},                 // not HiDPI at all
  };
  for (const auto& c : cases) {
    // Each case boots a fresh machine without launching the app, then builds the Display directly,
    // so hasHiDPI comes from reading that one table at construction.
    startMachine();
    bootDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "native": true, "default": true}, )" +
                                       std::string(c.mode)) + "]");
    auto d = std::make_shared<Display>(2, std::nullopt, "m", 22962, 1002, 2, IsVirtual::no, IsDummy::no, std::nullopt);
    EXPECT_EQ(d->hasHiDPI, c.hasHiDPI) << c.mode;
  }
}

TEST_F(ModeList, CurrentNativeAndDefaultFieldsComeFromTheFlags) {
  launchDisplays("[" + monitor(2, R"({"width": 1280, "height": 720, "hiDPI": true, "default": true},
      {"width": 2560, "height": 1440, "native": true}, {"width": 1920, "height": 1080, "refresh": 59.94, "depth": 10},
      {"width": 2560, "height": 1440, "native": true})",
                                   R"(, "currentMode": 0)") + "]");
  auto d = display(2);
  ASSERT_EQ(d->resolutions.size(), 4u);
  // The JSON's currentMode 0 picks the first entry, which is mode number 1.
  EXPECT_EQ(d->resolutionModeNumber, 1);
  EXPECT_EQ(d->currentMode.width, 1280u);
  EXPECT_EQ(d->currentMode.height, 720u);
  EXPECT_TRUE(d->currentMode.isHiDPI);
  // The HiDPI mode's pixel size is twice its point size in each direction.
  EXPECT_EQ(d->currentMode.pixelWidth, 2560u);
  EXPECT_EQ(d->currentMode.pixelHeight, 1440u);
  // A mode listed without a refresh reads as 60Hz.
  EXPECT_EQ(d->currentMode.refreshString, "60Hz");
  EXPECT_EQ(d->referenceModes.defaultResolutionModeNumber, 1);
  EXPECT_EQ(d->referenceModes.defaultWidth, 1280);
  // Two native modes of equal pixel and point size: the later one wins.
  EXPECT_EQ(d->referenceModes.nativeResolutionModeNumber, 4);
  EXPECT_EQ(d->referenceModes.nativeWidth, 2560);
  EXPECT_EQ(d->referenceModes.nativeHeight, 1440);
  // A fractional refresh keeps its decimals in the text.
  EXPECT_EQ(orvane_test::entryAt(d->resolutions, 3, "mode").refreshString, "59.94Hz");
  EXPECT_EQ(orvane_test::entryAt(d->resolutions, 3, "mode").bitsPerSample, 10u);
  EXPECT_TRUE(orvane_test::entryAt(d->resolutions, 1, "mode").isActive);
  EXPECT_EQ(d->resolutionAlternatives.size(), 1u);
  // The log names the current pixel size, not the point size.
  EXPECT_TRUE(loggedContains("Display has a current pixel size of 2560 by 1440 with mode id 1 "));
}

TEST_F(ModeList, ABuiltInPanelWithoutANativeModeTakesItsSizeFromTheModelTable) {
  // A MacBookPro16,1 panel turned by 90 degrees: its native size is the table's, turned.
  bootDisplays(R"([{"name": "panel", "kind": "builtIn", "displayID": 1, "vendor": "0x610", "model": "0xA001",
      "rotation": 90, "canRotate": true,
      "modes": [{"width": 1536, "height": 960, "hiDPI": true, "default": true}, {"width": 1920, "height": 1200}]}])");
  // The mark is set before launchApp() so the launch's own log lines are searched.
  markLog();
  launchApp();
  auto d = display(1);
  // The table's size for this model, turned by the 90-degree rotation so the height is the longer
  // side.
  EXPECT_EQ(d->referenceModes.nativeWidth, 1920);
  EXPECT_EQ(d->referenceModes.nativeHeight, 3072);
  EXPECT_TRUE(loggedContains("Mac does not report native resolution - using native resolution from predefined table "
                             "for this Mac model's built-in display "));
  // No mode of that size: the default mode stands in as the native mode.
  EXPECT_EQ(d->referenceModes.nativeResolutionModeNumber, d->referenceModes.defaultResolutionModeNumber);
  // Also checks the model table itself: its entry count, an entry for a Mac without a built-in
  // display, and no entry for an unknown model.
  EXPECT_EQ(macModelParameters().size(), 77u);
  EXPECT_FALSE(orvane_test::required(macModelParameters("Macmini9,1"), "parameters of Macmini9,1")->hasBuiltIn);
  EXPECT_FALSE(macModelParameters("Nonexistent1,1"));
}

// Neither the model table nor the mode flags help here, so two fallbacks are logged in turn: the
// current mode becomes the default, then the default's pixel size becomes the native size.
TEST_F(ModeList, WithoutTheModelOrADefaultModeTheCurrentAndDefaultSizesStandIn) {
  bootDisplays(R"([{"name": "panel", "kind": "builtIn", "displayID": 1, "vendor": "0x610", "model": "0xA001",
      "modes": [{"width": 1440, "height": 900, "hiDPI": true}, {"width": 1440, "height": 900},
                {"width": 1280, "height": 800}]}])",
               "Macmini9,1");
  markLog();
  launchApp();
  auto d = display(1);
  EXPECT_TRUE(loggedContains("Mac does not report default resolution - taking current as default "));
  EXPECT_EQ(d->referenceModes.defaultWidth, 1440);
  // Mode 1, 1440x900 HiDPI, is current and so becomes the default.
  EXPECT_EQ(d->referenceModes.defaultResolutionModeNumber, 1);
  EXPECT_TRUE(loggedContains("Mac does not report native resolution, no predefined match found for Macmini9,1 - taking "
                             "default pixel size as native resolution "));
  // The default mode's pixel size (2880 x 1800) has no low-resolution mode: the default mode stands in.
  EXPECT_EQ(d->referenceModes.nativeWidth, 2880);
  EXPECT_EQ(d->referenceModes.nativeHeight, 1800);
  EXPECT_EQ(d->referenceModes.nativeResolutionModeNumber, 1);
}

TEST_F(ModeList, VariableRefreshAndProMotionTexts) {
  // Three modes: a real range, a minimum equal to the rate, and a minimum below 1.
  const std::string vrr = monitor(2, R"({"width": 2560, "height": 1440, "refresh": 120, "minimumRefreshRate": 48,
      "native": true, "default": true}, {"width": 2560, "height": 1440, "refresh": 60, "minimumRefreshRate": 60},
      {"width": 1920, "height": 1080, "refresh": 60, "minimumRefreshRate": 0.4})");
  const std::string apple = R"({"name": "xdr", "kind": "appleExternal", "displayID": 3, "vendor": "0x610",
      "model": "0xAE22", "modes": [{"width": 3008, "height": 1692, "hiDPI": true, "refresh": 120, "proMotion": true,
      "minimumRefreshRate": 24, "default": true}, {"width": 6016, "height": 3384, "native": true}]})";
  const std::string foreignProMotion = monitor(4, R"({"width": 1920, "height": 1080, "refresh": 120,
      "proMotion": true, "minimumRefreshRate": 24, "native": true, "default": true})");
  launchDisplays("[" + vrr + "," + apple + "," + foreignProMotion + "]");
  auto d = display(2);
  // A minimum below the rate gives the range text and fills minRefreshRate.
  EXPECT_EQ(orvane_test::entryAt(d->resolutions, 1, "mode").refreshString, "VRR (48-120Hz)");
  EXPECT_EQ(orvane_test::entryAt(d->resolutions, 1, "mode").minRefreshRate, 48u);
  EXPECT_EQ(orvane_test::entryAt(d->resolutions, 2, "mode").refreshString, "60Hz");  // the minimum reaches the rate
  EXPECT_EQ(orvane_test::entryAt(d->resolutions, 3, "mode").refreshString, "60Hz");  // the minimum comes to 0
  // hasVRR is set because mode 1 is variable.
  EXPECT_TRUE(d->hasVRR);
  // On the Apple-made display the same kind of mode reads as ProMotion rather than a range.
  EXPECT_EQ(orvane_test::entryAt(display(3)->resolutions, 1, "mode").refreshString, "ProMotion");
  EXPECT_TRUE(display(3)->hasVRR);
  // Not made by Apple: a ProMotion mode falls to the variable-refresh test.
  EXPECT_EQ(orvane_test::entryAt(display(4)->resolutions, 1, "mode").refreshString, "VRR (24-120Hz)");

  // Before macOS 12 neither form exists.
  startMachine();
  // App globals are cleared before the second boot so nothing from the first launch carries over.
  orvane::resetAppGlobals();
  // The third argument gives the system version, here below 12.
  bootDisplays("[" + vrr + "]", "MacBookPro16,1", "11.6");
  launchApp();
  EXPECT_EQ(orvane_test::entryAt(display(2)->resolutions, 1, "mode").refreshString, "120Hz");
  EXPECT_FALSE(display(2)->hasVRR);
}

// Three layouts: refresh first, depth first, and the default one with a three-digit mode number in
// front.
TEST_F(ModeList, TitlesInTheirThreeLayouts) {
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "hiDPI": true, "number": 12},
      {"width": 3840, "height": 2160, "native": true, "number": 13},
      {"width": 2560, "height": 1440, "depth": 10, "default": true, "number": 14},
      {"width": 3840, "height": 2159, "usable": false, "number": 15})") + "]");
  auto d = display(2);
  // Native is appended for mode 13 and Default for mode 14, after the other parts.
  EXPECT_EQ(d->resolutionTitle(13, {.includeRefreshAndDepth = true, .includeDPI = true, .refreshFirst = true}),
            "60Hz - 3840x2160 LoDPI, 8 bpc, Native");
  EXPECT_EQ(d->resolutionTitle(14, {.includeRefreshAndDepth = true, .includeDPI = true, .depthFirst = true}),
            "10 bpc - 2560x1440 LoDPI, 60Hz, Default");
  EXPECT_EQ(d->resolutionTitle(12, {.includeRefreshAndDepth = true, .includeModeNumber = true, .includeDPI = true}),
            "012 - 1920x1080 HiDPI, 60Hz, 8 bpc");
  // Without options only the size and the flags appear: 3840x2159 is one line short of the native
  // height, and the mode marked not usable is called Unsafe.
  EXPECT_EQ(d->resolutionTitle(15, {}), "3840x2159, Near-native, Unsafe");
  // A mode number missing from the table gives "Unknown".
  EXPECT_EQ(d->resolutionTitle(99, {}), "Unknown");
}

}  // namespace
