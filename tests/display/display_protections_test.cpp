// Protection records (what they store and the main-display token) and their
// enforcement after reconfiguration passes, on the simulated window server;
// reading the EDID.
#include <gtest/gtest.h>

#include "display/display_arrangement.h"
#include "display/mode_fixture.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/sim/graphics.h"
#include "platform/sim/monitor.h"
#include "support/recorded.h"
#include "support/lookups.h"

using namespace orvane;
namespace sim = platform::sim;
using platform::Value;

namespace {

class Protections : public orvane_test::ModeTest {
 protected:
  static std::optional<Value> stored(const Display& d, PrefKey key) { return prefs().object(d.prefsKey(key)); }
  static std::int64_t token() { return prefs().integerForKey(prefsKey(PrefKey::protectAsMainToken)); }
  static int modeSwitches(std::uint32_t id) {
    int n = 0;
    for (const auto& t : sim::transactionLog())
      for (const auto& c : t.changes)
        if (c.kind == sim::ConfigurationChange::Kind::mode && c.display == id &&
            t.outcome == sim::TransactionRecord::Outcome::completed)
          ++n;
    return n;
  }
  // Two monitors side by side; display 2 is main, with HDR and rotation, its
  // mode 7 current (1920x1080 HiDPI).
  void launchTwo() {
    launchDisplays("[" + monitor(2, R"({"width": 3840, "height": 2160, "native": true},
        {"width": 2560, "height": 1440, "hiDPI": true}, {"width": 2560, "height": 1440},
        {"width": 1920, "height": 1080, "hiDPI": true, "refresh": 50}, {"width": 1920, "height": 1080},
        {"width": 1280, "height": 720, "hiDPI": true},
        {"width": 1920, "height": 1080, "hiDPI": true, "default": true},
        {"width": 1920, "height": 1080, "hiDPI": true, "number": 12})",
                                    R"(, "currentMode": 6, "canRotate": true, "hdr": {}, "origin": [0, 0])") + "," +
                   monitor(3, R"({"width": 1920, "height": 1200, "native": true, "default": true},
        {"width": 1680, "height": 1050}, {"width": 1280, "height": 800})",
                           R"(, "origin": [1920, 0])") + "]");
  }
};

TEST_F(Protections, SaveRecordsRemovesAndRefreshes) {
  launchTwo();
  auto d = display(2);
  ASSERT_TRUE(d->isMainDisplay());
  d->saveProtections(std::nullopt, ProtectionState::record, 90);
  EXPECT_EQ(stored(*d, PrefKey::protectResolution), Value("1920x1080 HiDPI"));
  EXPECT_EQ(stored(*d, PrefKey::protectResolutionMode), Value(7));
  EXPECT_EQ(stored(*d, PrefKey::protectRefreshRate), Value("60Hz"));
  EXPECT_EQ(stored(*d, PrefKey::protectRefreshRateMode), Value(7));
  EXPECT_EQ(stored(*d, PrefKey::protectRotation), Value(90));
  EXPECT_EQ(stored(*d, PrefKey::protectHDR), Value(false));
  EXPECT_EQ(stored(*d, PrefKey::protectAsMain), Value(1));
  EXPECT_EQ(token(), 1);

  // Removal keeps the mode twins and the token.
  d->saveProtections(std::nullopt, ProtectionState::remove);
  for (PrefKey k : {PrefKey::protectResolution, PrefKey::protectRefreshRate, PrefKey::protectRotation,
                    PrefKey::protectHDR, PrefKey::protectAsMain})
    EXPECT_FALSE(stored(*d, k)) << rawValue(k);
  EXPECT_EQ(stored(*d, PrefKey::protectResolutionMode), Value(7));
  EXPECT_EQ(token(), 1);

  // A refresh of nothing stores nothing, the token included.
  d->saveProtections(std::nullopt, std::nullopt);
  EXPECT_FALSE(stored(*d, PrefKey::protectResolution));
  EXPECT_FALSE(stored(*d, PrefKey::protectAsMain));
  EXPECT_EQ(token(), 1);

  // A display that cannot rotate or has no HDR records neither.
  auto other = display(3);
  other->saveProtections(PrefKey::protectRotation, ProtectionState::record, 90);
  other->saveProtections(PrefKey::protectHDR, ProtectionState::record);
  EXPECT_FALSE(stored(*other, PrefKey::protectRotation));
  EXPECT_FALSE(stored(*other, PrefKey::protectHDR));

  // Safe mode writes nothing.
  app->safeMode = true;
  d->saveProtections(std::nullopt, ProtectionState::record);
  EXPECT_FALSE(stored(*d, PrefKey::protectResolution));
}

TEST_F(Protections, TheMainDisplayTokenOverTwoDisplays) {
  launchTwo();
  auto a = display(2), b = display(3);
  a->saveProtections(PrefKey::protectAsMain, ProtectionState::record);
  EXPECT_EQ(stored(*a, PrefKey::protectAsMain), Value(1));
  b->saveProtections(PrefKey::protectAsMain, ProtectionState::record);  // not main: nothing to hold
  EXPECT_FALSE(stored(*b, PrefKey::protectAsMain));

  setMainDisplay(b->identifier);
  ASSERT_TRUE(b->isMainDisplay());
  b->saveProtections(PrefKey::protectAsMain, ProtectionState::record);
  EXPECT_EQ(stored(*b, PrefKey::protectAsMain), Value(2));
  EXPECT_EQ(token(), 2);
  b->saveProtections(PrefKey::protectAsMain, std::nullopt);  // holds the newest: unchanged
  EXPECT_EQ(token(), 2);
  a->saveProtections(PrefKey::protectAsMain, std::nullopt);  // not main: its record goes
  EXPECT_FALSE(stored(*a, PrefKey::protectAsMain));

  // Main with an older token: a refresh only advances the token; nobody enforces the role then.
  a->saveProtections(PrefKey::protectAsMain, ProtectionState::record);  // not main: removed again
  setMainDisplay(a->identifier);
  b->saveProtections(PrefKey::protectAsMain, std::nullopt);             // b no longer main: removed
  prefs().set(a->prefsKey(PrefKey::protectAsMain), 1);
  a->saveProtections(PrefKey::protectAsMain, std::nullopt);
  EXPECT_EQ(stored(*a, PrefKey::protectAsMain), Value(1));
  EXPECT_EQ(token(), 3);
}

TEST_F(Protections, EnforcementFindsTheProtectedModeInOrder) {
  struct Case {
    const char* what;
    const char* resolution;  // stored "protectResolution"; empty: none
    std::int64_t resolutionMode;
    const char* refresh;  // stored "protectRefreshRate"; empty: none
    std::int64_t refreshMode;
    std::int64_t expected;  // the mode afterwards (7 is current)
  };
  const Case cases[] = {
      {"size, by its mode number", "2560x1440 HiDPI", 2, "", 0, 2},
      {"size, the mode number does not fit: the lookup", "2560x1440 HiDPI", 3, "", 0, 2},
      {"HiDPI only", "1920x1080 LoDPI", 0, "", 0, 5},
      {"refresh, by its mode number", "", 0, "50Hz", 4, 4},
      {"refresh, by the lookup", "", 0, "50Hz", 0, 4},
      {"refresh missing at the size", "2560x1440 HiDPI", 2, "50Hz", 0, 7},
      {"no mismatch", "1920x1080 HiDPI", 12, "60Hz", 12, 7},
      {"unparsable size", "wide HiDPI", 2, "", 0, 7},
      {"a width of 0 is no size", "0x1440 HiDPI", 2, "", 0, 7},
      {"a height of 0 is no size", "2560x0 HiDPI", 2, "", 0, 7},
  };
  for (const auto& c : cases) {
    startMachine();
    resetAppGlobals();
    prefs().removePersistentDomain();
    launchTwo();
    auto d = display(2);
    if (*c.resolution) prefs().set(d->prefsKey(PrefKey::protectResolution), c.resolution);
    if (c.resolutionMode) prefs().set(d->prefsKey(PrefKey::protectResolutionMode), c.resolutionMode);
    if (*c.refresh) prefs().set(d->prefsKey(PrefKey::protectRefreshRate), c.refresh);
    if (c.refreshMode) prefs().set(d->prefsKey(PrefKey::protectRefreshRateMode), c.refreshMode);
    markLog();
    d->enforceProtections();
    EXPECT_EQ(d->resolutionModeNumber, c.expected) << c.what;
    EXPECT_EQ(loggedContains("Protected resolution or refresh rate mismatch detected for display 2 "),
              c.expected != 7 || std::string(c.what) == "refresh missing at the size")
        << c.what;
    // Enforcement never records the protections again.
    if (*c.resolution) {
      EXPECT_EQ(stored(*d, PrefKey::protectResolution), Value(c.resolution)) << c.what;
    }
  }
}

TEST_F(Protections, WithoutHiDPIModesOnlyTheSizeCounts) {
  launchTwo();
  auto d = display(3);
  ASSERT_FALSE(d->hasHiDPI);
  prefs().set(d->prefsKey(PrefKey::protectResolution), "1920x1200 HiDPI");
  markLog();
  d->enforceProtections();
  EXPECT_FALSE(loggedContains("mismatch"));
  EXPECT_EQ(modeSwitches(3), 0);
}

TEST_F(Protections, AfterEveryPassTheProtectedStateComesBackOnceThenStaysSteady) {
  launchTwo();
  display(2)->setRotation(90);
  advance(5.0);
  auto d = display(2);
  d->saveProtections(std::nullopt, ProtectionState::record);  // 1080x1920 HiDPI (turned), 60Hz, 90, no HDR, main
  ASSERT_EQ(stored(*d, PrefKey::protectResolution), Value("1080x1920 HiDPI"));
  const int before = modeSwitches(2);
  // Someone else changes the mode, the rotation, HDR and the arrangement.
  platform::ConfigurationRef config;
  platform::beginConfiguration(config);
  platform::configureDisplayMode(config, 2, 3);
  platform::completeConfiguration(config, platform::ConfigureOption::permanently);
  platform::setDisplayRotation(2, 0);
  platform::setDisplayHDREnabled(2, true);
  setMainDisplay(3);
  markLog();
  // The callbacks, the pass and its enforcement (the rotation comes back before
  // the turned size can be found), the pass that follows and its enforcement.
  advance(10.0);
  EXPECT_EQ(serverMode(2), "1920x1080 hidpi");
  EXPECT_EQ(orvane_test::systemDisplay(2).rotation, 90);
  EXPECT_FALSE(orvane_test::systemDisplay(2).hdrEnabled);
  EXPECT_TRUE(orvane_test::systemDisplay(2).main);
  EXPECT_EQ(orvane_test::systemDisplay(2).modeNumber, 7u);
  EXPECT_EQ(modeSwitches(2), before + 2);  // the outside switch and the one restore
  // The main-display protection was refreshed at once and survives.
  EXPECT_EQ(stored(*display(2), PrefKey::protectAsMain), Value(token()));
  EXPECT_TRUE(loggedContains("Protected Main status mismatch detected for display 2 "));
  EXPECT_TRUE(loggedContains("Protected rotation mismatch detected for display 2 "));
  EXPECT_TRUE(loggedContains("Protected HDR status mismatch detected for display 2 "));
  markLog();
  advance(10.0);
  forcedPass();
  advance(10.0);
  EXPECT_EQ(modeSwitches(2), before + 2);
  EXPECT_FALSE(loggedContains("mismatch"));
}

TEST_F(Protections, ReadEDIDLimitsARequestedLength) {
  bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  launchApp();
  auto d = display(2);
  ASSERT_TRUE(d->intelServicePort);
  auto lastReply = [] { return orvane_test::lastRecorded(sim::i2cTraceOf(2), "the I2C trace").received.size(); };
  EXPECT_TRUE(d->readEDID(EDIDSource::i2c, 0, EDIDLength::requested));
  EXPECT_EQ(lastReply(), 1u);
  EXPECT_EQ(d->edid.data->size(), 1u);
  d->readEDID(EDIDSource::i2c, 10000, EDIDLength::requested);
  EXPECT_EQ(lastReply(), 4096u);
  EXPECT_TRUE(d->readEDID(EDIDSource::i2c, 0, EDIDLength::automatic));
  EXPECT_EQ(d->edid.data->size(), 128u);
  EXPECT_EQ(d->edid.i2c, true);
  EXPECT_EQ(d->edid.success, true);

  d->releaseIntelServicePort();
  EXPECT_FALSE(d->readEDID(EDIDSource::registry, 0, EDIDLength::automatic));
  EXPECT_FALSE(d->edid.data);
  EXPECT_EQ(d->edid.success, false);
  EXPECT_EQ(d->edid.i2c, false);
}

}  // namespace
