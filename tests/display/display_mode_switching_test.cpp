// Mode switches, the HiDPI toggle, the size lookup, rotation and HDR, read back
// from the simulated window server's state and transaction log.
#include <gtest/gtest.h>

#include "display/mode_fixture.h"
#include "platform/sim/graphics.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

// Adds two readers to the mode fixture: the window server's transaction log filtered to mode
// changes, and a display's raw stored preferences.
class ModeSwitch : public orvane_test::ModeTest {
 protected:
  // Completed mode changes of display `id`, as "mode <number>" in log order.
  static std::vector<std::string> modeTransactions(std::uint32_t id) {
    std::vector<std::string> out;
    // A transaction holding several mode changes of the display yields one entry each; the suffix
    // tells a permanent transaction from any other option.
    for (const auto& t : sim::transactionLog())
      for (const auto& c : t.changes)
        if (c.kind == sim::ConfigurationChange::Kind::mode && c.display == id)
          out.push_back("mode " + std::to_string(c.modeNumber) +
                        (t.option == platform::ConfigureOption::permanently ? " permanently" : " other"));
    return out;
  }
  // Reads the preference under the display's own key; nullopt when the key has never been written.
  static std::optional<platform::Value> stored(const Display& d, PrefKey key) {
    return prefs().object(d.prefsKey(key));
  }
};

TEST_F(ModeSwitch, SetResolutionIsOnePermanentTransactionAndRefreshesOnlyExistingProtections) {
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "native": true, "default": true},
      {"width": 1280, "height": 720, "hiDPI": true}, {"width": 1920, "height": 1080, "refresh": 50})") + "]");
  auto d = display(2);
  // Recording first creates the resolution protection entries that the switch below then
  // refreshes.
  d->saveProtections(PrefKey::protectResolution, ProtectionState::record);
  // Mode numbers count the table from 1, so 2 is the 1280x720 HiDPI mode and the current mode 1
  // becomes the previous one.
  d->setResolution(2);
  EXPECT_EQ(modeTransactions(2), (std::vector<std::string>{"mode 2 permanently"}));
  EXPECT_EQ(serverMode(2), "1280x720 hidpi");
  EXPECT_EQ(d->resolutionModeNumber, 2);
  EXPECT_EQ(d->previousResolutionModeNumber, 1);
  // The stored protection holds both the mode's text and, under its own key, the mode's number.
  EXPECT_EQ(stored(*d, PrefKey::protectResolution), platform::Value("1280x720 HiDPI"));
  EXPECT_EQ(stored(*d, PrefKey::protectResolutionMode), platform::Value(2));
  EXPECT_FALSE(stored(*d, PrefKey::protectRefreshRate));  // a refresh creates nothing
  EXPECT_TRUE(loggedContains("Changing resolution for display " + d->prefsId() + " to 2 "));

  // The same mode again: the list is rebuilt, the previous mode stays.
  markLog();
  // Switching to the current mode again does not push mode 2 into previousResolutionModeNumber.
  d->setResolution(2);
  EXPECT_EQ(d->previousResolutionModeNumber, 1);
  EXPECT_TRUE(loggedContains("Resolution update done for display 2 "));

  // The protections' own restore leaves the records alone.
  d->setResolution(3, KeepProtections::yes);
  // Mode 3 is the 1920x1080 mode at 50 Hz; with KeepProtections::yes the record below still names
  // the earlier mode.
  EXPECT_EQ(serverMode(2), "1920x1080");
  EXPECT_EQ(stored(*d, PrefKey::protectResolution), platform::Value("1280x720 HiDPI"));

  // A switch the window server refuses changes nothing; the list still follows the server.
  sim::DisplayFaults faults;
  faults.refuseModeChange = true;
  sim::setDisplayFaults(2, faults);
  // The refused switch leaves the server on mode 3, and resolutionModeNumber follows the server
  // rather than the request.
  d->setResolution(1);
  EXPECT_EQ(serverMode(2), "1920x1080");
  EXPECT_EQ(d->resolutionModeNumber, 3);
}

TEST_F(ModeSwitch, ToggleHighResolutionPicksTheNearestOtherDensity) {
  struct Case {
    const char* what;
    const char* modes;  // the first mode is current: 1920x1080 HiDPI
    const char* expected;
  };
  // A mode of the same size at the other density wins; otherwise the nearest size, so 2048x1152
  // beats 1680x1050; modes differing in refresh or depth are passed over.
  const Case cases[] = {
      {"same size", R"({"width": 3840, "height": 2160, "native": true}, {"width": 1920, "height": 1080})",
       "1920x1080"},
      {"by distance", R"({"width": 1680, "height": 1050}, {"width": 2048, "height": 1152})", "2048x1152"},
      // Equal distance (100): the later in size order, whatever the table's order.
      {"tie", R"({"width": 2020, "height": 1080}, {"width": 1820, "height": 1080})", "2020x1080"},
      {"refresh and depth", R"({"width": 1920, "height": 1080, "refresh": 50},
          {"width": 1920, "height": 1080, "depth": 10}, {"width": 2560, "height": 1440})", "2560x1440"},
  };
  for (const auto& c : cases) {
    // Each case boots afresh and clears app globals, so no display state from the previous case
    // carries over.
    startMachine();
    resetAppGlobals();
    launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "hiDPI": true, "default": true}, )" +
                                        std::string(c.modes)) + "]");
    const auto before = modeTransactions(2).size();
    // The forced pass runs first so its log lines land before the mark and cannot satisfy the
    // check below.
    forcedPass();  // settle the log mark
    markLog();
    display(2)->toggleHighResolution();
    EXPECT_EQ(serverMode(2), c.expected) << c.what;
    // Exactly one new mode transaction per toggle.
    EXPECT_EQ(modeTransactions(2).size(), before + 1) << c.what;
    // The toggle goes through a configure request carrying token 0.
    EXPECT_TRUE(loggedContains("Request for configure with token 0 ")) << c.what;
  }
}

TEST_F(ModeSwitch, ToggleWithoutACandidateSwitchesNothingAndStartsNoPass) {
  // The 2560x1440 mode is HiDPI too and the other 1920x1080 mode runs at 30 Hz, so neither is a
  // candidate at the other density.
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "hiDPI": true, "default": true},
      {"width": 2560, "height": 1440, "hiDPI": true}, {"width": 1920, "height": 1080, "refresh": 30})") + "]");
  markLog();
  display(2)->toggleHighResolution();
  // Two seconds let any deferred pass run before checking that none was started.
  advance(2.0);
  EXPECT_TRUE(modeTransactions(2).empty());
  EXPECT_FALSE(loggedContains("Request for configure with token"));
  EXPECT_FALSE(loggedContains("Changing resolution"));
}

TEST_F(ModeSwitch, SteppedLookupAndTheModeTableFilters) {
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "hiDPI": true, "default": true},
      {"width": 1280, "height": 720, "hiDPI": true}, {"width": 2560, "height": 1440, "hiDPI": true},
      {"width": 3840, "height": 2160, "native": true}, {"width": 1600, "height": 900, "hiDPI": true},
      {"width": 1024, "height": 576, "hiDPI": true}, {"width": 2560, "height": 1440, "hiDPI": true, "refresh": 50},
      {"width": 1920, "height": 1080, "hiDPI": true})") + "]");
  auto d = display(2);
  struct Case {
    std::uint32_t w, h;
    std::optional<std::string> refresh;
    std::int64_t step;
    std::optional<std::int64_t> expected;
  };
  // Kept modes at 60 Hz, smallest first: 1280x720 (2), 1600x900 (5), 1920x1080 (1 and 8),
  // 2560x1440 (3), 3840x2160 (4); 1024x576 (6) is dropped and 2560x1440 (7) runs at 50 Hz.
  const Case cases[] = {
      {1920, 1080, "60Hz", 0, 1},    // exact; the first of two equal sizes
      {2000, 1100, "60Hz", 0, 1},    // not offered: the last not wider
      {800, 450, "60Hz", 0, 2},      // below every kept mode: the first (576 is below 720)
      {1920, 1080, "60Hz", 1, 3},    // one step up
      {1920, 1080, "60Hz", 5, 4},    // limited to the last: the native mode joins HiDPI ones
      {2560, 1440, "50Hz", 0, 7},
      {1920, 1080, "24Hz", 0, std::nullopt},
  };
  // The step moves along that order from the matched size: one step up from 1920x1080 reaches mode
  // 3, five steps stop at mode 4.
  for (const auto& c : cases)
    EXPECT_EQ(d->steppedResolutionModeNumber(c.w, c.h, true, c.refresh, 8, c.step), c.expected)
        << c.w << "x" << c.h << " step " << c.step;
  // With sizes below 720p allowed, 1024x576 is kept and, as the smallest, now answers for 800x450.
  setAppSetting(PrefKey::enableLessThan720p, true);
  EXPECT_EQ(d->steppedResolutionModeNumber(800, 450, true, "60Hz", 8, 0), 6);

  EXPECT_EQ(d->defaultResolutionModeNumberForCurrentRefresh(), 1);
  // Only mode 4 carries the native flag.
  EXPECT_EQ(d->nativeResolutionModes(d->resolutions).size(), 1u);
  const auto halves = d->nativeHiDPIResolutionModes(d->resolutions);
  EXPECT_EQ(halves.size(), 2u);  // 1920x1080 HiDPI twice, at 60Hz
}

TEST_F(ModeSwitch, ARefusedRotationIsLoggedAndLeavesTheProtectionAlone) {
  launchDisplays("[" + monitor(2, R"({"width": 1920, "height": 1080, "native": true, "default": true})",
                               R"(, "canRotate": true)") + "]");
  auto d = display(2);
  // Recording stores the current rotation, 0, before any turn.
  d->saveProtections(PrefKey::protectRotation, ProtectionState::record);
  ASSERT_EQ(stored(*d, PrefKey::protectRotation), platform::Value(0));
  sim::DisplayFaults faults;
  faults.refuseRotation = true;
  sim::setDisplayFaults(2, faults);
  markLog();
  // The refused rotation is logged, and neither the system nor the stored record moves from 0.
  d->setRotation(90);
  EXPECT_TRUE(loggedContains("Orientation went wrong, rotation not applied "));
  EXPECT_EQ(stored(*d, PrefKey::protectRotation), platform::Value(0));
  EXPECT_EQ(orvane_test::systemDisplay(2).rotation, 0);

  // An empty fault set lifts the refusal.
  sim::setDisplayFaults(2, {});
  d->setRotation(90);
  EXPECT_EQ(orvane_test::systemDisplay(2).rotation, 90);
  EXPECT_TRUE(loggedContains("Orientation successfully changed to 90 "));
  // A successful rotation refreshes the existing record to 90.
  EXPECT_EQ(stored(*d, PrefKey::protectRotation), platform::Value(90));
}

TEST_F(ModeSwitch, HDRTurnsNightShiftAndTrueToneOffAndBackOnce) {
  launchDisplays("[" + monitor(2, R"({"width": 3840, "height": 2160, "native": true, "default": true})",
                               R"(, "hdr": {})") + "]");
  auto d = display(2);
  ASSERT_TRUE(d->hasHDR);
  // Both are switched on from outside, so the app holds no record of having set them.
  sim::setNightShiftFromOutside(true);
  sim::setTrueToneFromOutside(true);

  // With the setting off nothing is touched.
  d->setHDR(true);
  EXPECT_TRUE(orvane_test::systemDisplay(2).hdrEnabled);
  EXPECT_TRUE(sim::nightShiftState().enabled);
  EXPECT_TRUE(sim::nightShiftState().trueToneEnabled);
  // Switching HDR back off first, so the case below starts with HDR off.
  d->setHDR(false);

  setAppSetting(PrefKey::turnOffBlueLightOnHDR, true);
  // Turning HDR on now switches both off and records that it did; the switch-off below relies on
  // those records to turn them back on.
  d->setHDR(true);
  EXPECT_FALSE(sim::nightShiftState().enabled);
  EXPECT_FALSE(sim::nightShiftState().trueToneEnabled);
  EXPECT_TRUE(d->restoreState.blueLightWasTurnedOffByHDRSwitch);
  EXPECT_TRUE(d->restoreState.trueToneWasTurnedOffByHDRSwitch);
  d->setHDR(false);
  EXPECT_FALSE(orvane_test::systemDisplay(2).hdrEnabled);
  EXPECT_TRUE(sim::nightShiftState().enabled);
  EXPECT_TRUE(sim::nightShiftState().trueToneEnabled);
  // The records are cleared as the two settings are restored, so they no longer claim the HDR
  // switch turned anything off.
  EXPECT_FALSE(d->restoreState.blueLightWasTurnedOffByHDRSwitch || d->restoreState.trueToneWasTurnedOffByHDRSwitch);

  // A protected HDR state is refreshed by a switch, unless the protections make it.
  d->saveProtections(PrefKey::protectHDR, ProtectionState::record);
  // With a record present, the switch refreshes it to true.
  d->setHDR(true);
  EXPECT_EQ(stored(*d, PrefKey::protectHDR), platform::Value(true));
  // KeepProtections::yes leaves the record at true although HDR is now off.
  d->setHDR(false, KeepProtections::yes);
  EXPECT_EQ(stored(*d, PrefKey::protectHDR), platform::Value(true));
}

TEST_F(ModeSwitch, HDROnAnAppleDisplayNeverTouchesNightShift) {
  launchDisplays(R"([{"name": "studio", "kind": "appleExternal", "displayID": 3, "vendor": "0x610",
      "model": "0xAE21", "modes": [{"width": 2560, "height": 1440, "native": true, "default": true}], "hdr": {}}])");
  // The setting is on and Night Shift is on, yet HDR on this Apple-made display leaves Night Shift
  // on and records nothing.
  setAppSetting(PrefKey::turnOffBlueLightOnHDR, true);
  sim::setNightShiftFromOutside(true);
  display(3)->setHDR(true);
  EXPECT_TRUE(sim::nightShiftState().enabled);
  EXPECT_FALSE(display(3)->restoreState.blueLightWasTurnedOffByHDRSwitch);
}

}  // namespace
