// The DDC controller against the simulated monitors of the fixture Mac, on the
// virtual clock: value mapping, the coalescing write path and its timing, the
// drop rules, volume and mute, direct writes, set-up, read and restore,
// backlight, power and inputs, termination, and faulty monitors.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_delegate.h"
#include "support/app_fixture.h"
#include "app/application.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/clock.h"
#include "support/hardware_fixture.h"
#include "support/recorded.h"
#include "support/lookups.h"
#include "ui/controller_slider.h"

using namespace orvane;
using orvane_test::kDead;
using orvane_test::kDesk;
using orvane_test::kMute;
using platform::Value;
namespace sim = platform::sim;

namespace {

// Trace times are virtual-clock seconds, so delays written in milliseconds are scaled by this
// before comparison.
constexpr double kMs = 0.001;

// One Set VCP Feature message on the wire.
struct Sent {
  // Byte 3 of the message, the VCP code.
  std::uint8_t code;
  // Bytes 4 and 5 read big-endian, so 00 1E gives 30.
  std::uint16_t value;
  // The defaulted equality lets written() fold repeats and lets EXPECT_EQ compare whole vectors.
  bool operator==(const Sent&) const = default;
};
// Prints the code in hex and the value in decimal, e.g. 0x10=30, so a failed comparison reads like
// the wire.
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  return out << "0x" << std::hex << int(s.code) << std::dec << "=" << s.value;
}

// A seven-byte message whose second and third bytes are 0x84 and 0x03 counts as a write; read
// requests, such as the five-byte one in the read test, are left out.
bool isSetVCP(const sim::I2CTraceEntry& e) { return e.sent.size() == 7 && e.sent[1] == 0x84 && e.sent[2] == 0x03; }

// Every Set VCP message the display's bus carried, one per transaction.
std::vector<sim::I2CTraceEntry> setTransactions(std::uint32_t displayID) {
  std::vector<sim::I2CTraceEntry> out;
  // Read traffic is dropped, so counts in the tests are of set transactions only, two per write
  // with the default cycle count.
  for (auto& e : sim::i2cTraceOf(displayID))
    if (isSetVCP(e)) out.push_back(e);
  return out;
}

// The values written, with the repeated cycles of one write folded into one.
std::vector<Sent> written(std::uint32_t displayID) {
  std::vector<Sent> out;
  for (auto& e : setTransactions(displayID)) {
    Sent s{e.sent[3], static_cast<std::uint16_t>((e.sent[4] << 8) | e.sent[5])};
    // Only adjacent equal messages fold, so two separate writes of the same value also show once:
    // the forced backlight case sees one Sent but two transactions.
    if (out.empty() || !(out.back() == s)) out.push_back(s);
  }
  return out;
}

// Each test starts after the app's first pass on the fixture machine, aimed at the desk monitor.
class DDCTest : public orvane_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("ddc_machine.json");
    launchApp(2.0);
    pick(kDesk);
    // Cleared after launch so the set-up's own restore traffic and log lines never enter a test's
    // expectations.
    sim::clearI2CTrace();
    markLog();
  }
  void TearDown() override {
    // The app goes before the base fixture tears down the simulated platform it uses.
    app.reset();
    AppTest::TearDown();
  }

  void pick(std::uint32_t id) {
    display = displayWithID(id);
    ASSERT_TRUE(display);
    // Held pointers go stale after a full pass, so every pass must be followed by pick to look the
    // controller up again.
    ddc = ddcController(*display);
    ASSERT_TRUE(ddc);
  }
  // A full pass: every display and its DDC controller are made anew and restored.
  void renew(std::uint32_t id = kDesk) {
    // A forced full pass rebuilds the display and its controller, which runs restore again.
    app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::yes);
    pick(id);
  }
  // One second of virtual time covers a queued write at the default 15 ms per cycle many times
  // over.
  void settle() { advance(1.0); }
  double now() const { return platform::secondsSinceReferenceDate(); }

  // Control settings are nested under the controller's own key for that control.
  std::string controlKey(PrefKey key, Control c) const { return prefsKey(key, ddc->prefsKey(c)); }
  void setControlPref(PrefKey key, Control c, Value v) { prefs().set(controlKey(key, c), std::move(v)); }
  void setDisplayPref(PrefKey key, Value v) { prefs().set(display->prefsKey(key), std::move(v)); }
  void removeDisplayPref(PrefKey key) { prefs().remove(display->prefsKey(key)); }
  bool muted() const {
    // An absent value counts as not muted.
    auto v = ddc->getValue(Control::mute);
    return v && std::get<bool>(*v);
  }

  std::shared_ptr<Display> display;
  std::shared_ptr<DDC> ddc;
};

// --- Value mapping -----------------------------------------------------------

TEST_F(DDCTest, NormalisedValuesMapToTheRawRangeWithSkewAndInversion) {
  struct Case {
    const char* name;
    // An unset optional means the setting is removed, so the controller's default applies.
    std::optional<int> low, high, skew;
    bool inverted;
    float value;
    std::uint16_t raw;
  };
  const Case cases[] = {
      {"defaults", {}, {}, {}, false, 0.5f, 50},
      {"skew 3", {}, {}, 3, false, 0.5f, 37},
      {"skew -5", {}, {}, -5, false, 0.25f, 50},
      {"skew 10, the table's top", {}, {}, 10, false, 0.9f, 12},
      {"skew -10, the table's bottom", {}, {}, -10, false, 0.5f, 97},
      {"skew outside the table counts as none", {}, {}, 11, false, 0.5f, 50},
      {"skew outside the table below it too", {}, {}, -11, false, 0.5f, 50},
      {"inverted", {}, {}, {}, true, 0.25f, 75},
      {"own range", 20, 60, {}, false, 0.5f, 40},
      {"rounds halves away from zero", 0, 5, {}, false, 0.5f, 3},
      {"above 1 is the top", 20, 60, {}, false, 1.5f, 60},
      {"below 0 is the bottom", 20, 60, {}, false, -0.2f, 20},
      {"NaN is the bottom", 20, 60, {}, false, std::nanf(""), 20},
      {"negative low reads as 0", -5, {}, {}, false, 0.0f, 0},
      {"high beyond 16 bits is limited", {}, 70000, {}, false, 1.0f, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Control control = Control::hardwareContrast;
    // All four settings are cleared before each case so one case's range, skew or inversion cannot
    // leak into the next.
    for (PrefKey k : {PrefKey::ddcControlLowValue, PrefKey::ddcControlHighValue, PrefKey::ddcControlSkew,
                      PrefKey::ddcControlIsInvertedScale})
      prefs().remove(controlKey(k, control));
    if (c.low) setControlPref(PrefKey::ddcControlLowValue, control, Value(*c.low));
    if (c.high) setControlPref(PrefKey::ddcControlHighValue, control, Value(*c.high));
    if (c.skew) setControlPref(PrefKey::ddcControlSkew, control, Value(*c.skew));
    if (c.inverted) setControlPref(PrefKey::ddcControlIsInvertedScale, control, Value(true));
    // Own range 20...60 at 0.5 gives 20 + 0.5 × 40 = 40; range 0...5 at 0.5 gives 2.5, rounded to
    // 3; inverted 0.25 gives 100 − 25 = 75.
    EXPECT_EQ(ddc->toRawValue(control, c.value), c.raw);
    // Back again, the raw value lands where it came from (within rounding) on the 0...1 scale.
    const auto back = ddc->toNormalizedValue(control, c.raw);
    ASSERT_TRUE(back);
    EXPECT_GE(*back, 0.0f);
    EXPECT_LE(*back, 1.0f);
    // Inputs outside 0...1 are clamped on the way in, so only inputs within it must survive the
    // round trip to the same raw value.
    if (c.value >= 0 && c.value <= 1) {
      EXPECT_EQ(ddc->toRawValue(control, *back), c.raw);
    }
  }
  // The 70000 case above was limited to 65535 and logged once.
  EXPECT_TRUE(loggedContains("The stored ddcControlHighValue of hardwareContrast is 70000, beyond the largest DDC value"));
  // A monitor value below the low end is the bottom of the scale, not a negative power.
  setControlPref(PrefKey::ddcControlLowValue, Control::hardwareBrightness, Value(30));
  setControlPref(PrefKey::ddcControlSkew, Control::hardwareBrightness, Value(4));
  // Raw 10 lies below the low end of 30, so it maps to 0 even with a skew of 4.
  EXPECT_EQ(ddc->toNormalizedValue(Control::hardwareBrightness, 10), 0.0f);
  // An empty range cannot place a value at all.
  setControlPref(PrefKey::ddcControlHighValue, Control::hardwareBrightness, Value(30));
  EXPECT_EQ(ddc->toNormalizedValue(Control::hardwareBrightness, 30), std::nullopt);
  EXPECT_TRUE(loggedContains("The DDC range of hardwareBrightness is empty"));
}

TEST_F(DDCTest, CodeListsReplaceTheDefaultCommandOnTheWire) {
  struct Case {
    const char* list;
    std::vector<std::uint8_t> codes;
  };
  // Unparseable tokens such as zz are dropped, and so are 00, values above a byte and negatives; a
  // list with nothing left falls back to the default 0x10; duplicates are kept.
  const Case cases[] = {
      {"10, 6c,zz ,00", {0x10, 0x6C}},
      {"zz, 0x10", {0x10}},  // nothing usable: the default command
      {"+1A", {0x1A}},
      {" 62 , 62", {0x62, 0x62}},
      {"", {0x10}},
      {"100,-5", {0x10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    setControlPref(PrefKey::ddcControlCodeList, Control::hardwareBrightness, Value(c.list));
    EXPECT_EQ(ddc->commandCodes(Control::hardwareBrightness), c.codes);
  }
  // Gamma sends nothing on the wire, and the backlight uses 0xD6 without any list.
  EXPECT_TRUE(ddc->commandCodes(Control::gamma).empty());
  EXPECT_EQ(ddc->commandCodes(Control::hardwareBacklight), std::vector<std::uint8_t>{0xD6});

  // The value goes to every code of the list, in order.
  setControlPref(PrefKey::ddcControlCodeList, Control::hardwareBrightness, Value("6C, 10"));
  ddc->queueWrite(Control::hardwareBrightness, 42);
  settle();
  // The same value goes to each listed code, in list order, then lands in the monitor's 0x6C.
  EXPECT_EQ(written(kDesk), (std::vector<Sent>{{0x6C, 42}, {0x10, 42}}));
  EXPECT_EQ(sim::monitorValue(kDesk, 0x6C), 42);
}

// --- Write path --------------------------------------------------------------

TEST_F(DDCTest, ABurstSendsOnlyTheNewestValueOncePerCycleOnTheGlobalQueue) {
  // Times are measured from here, before the first request is queued.
  const double start = now();
  // Thirty requests in a row; the coalescing keeps only the newest, 30.
  for (std::uint16_t raw = 1; raw <= 30; ++raw) ddc->queueWrite(Control::hardwareBrightness, raw);
  EXPECT_TRUE(sim::i2cTraceOf(kDesk).empty()) << "requests return before anything is sent";
  // Nothing is sent until the clock runs the queued work.
  clock().runUntilIdle();
  const auto trace = sim::i2cTraceOf(kDesk);
  ASSERT_EQ(trace.size(), 2u) << "one write, in its two cycles";
  for (std::size_t i = 0; i < trace.size(); ++i) {
    // Bytes 4 and 5 are 00 1E, the 30 of the last request.
    EXPECT_EQ(trace[i].sent, orvane_test::hex("51 84 03 10 00 1E B6"));
    EXPECT_EQ(trace[i].queue, "Global DDC queue");
    // Each cycle waits the write delay (10 ms), then the send delay (5 ms).
    EXPECT_NEAR(trace[i].time - start, 15 * kMs * (i + 1), 1e-6);
  }
  EXPECT_EQ(sim::monitorValue(kDesk, 0x10), 30);

  // The value last sent is not sent again, even after the monitor's own buttons changed it.
  sim::setMonitorValue(kDesk, 0x10, 80);
  ddc->queueWrite(Control::hardwareBrightness, 30);
  settle();
  EXPECT_EQ(sim::i2cTraceOf(kDesk).size(), 2u);
  EXPECT_EQ(sim::monitorValue(kDesk, 0x10), 80);
  // 65535 marks "nothing pending" and is never sent by this path.
  ddc->queueWrite(Control::hardwareBrightness, 65535);
  settle();
  EXPECT_EQ(sim::i2cTraceOf(kDesk).size(), 2u);
  // 31 differs from the last sent 30, so it goes out.
  ddc->queueWrite(Control::hardwareBrightness, 31);
  settle();
  EXPECT_EQ(orvane_test::lastRecorded(written(kDesk), "the VCP writes"), (Sent{0x10, 31}));
}

TEST_F(DDCTest, TimingSettingsCountOnlyWhenStoredAndAreRaisedToTheirFloor) {
  struct Case {
    const char* name;
    std::optional<int> cycles, writeSleep, retrySleep;
    std::size_t transactions;
    double firstAfterMs;
  };
  // Defaults give two transactions, the first at 10 + 5 = 15 ms; zero or negative cycles send one;
  // a write sleep of 0 gives 1 + 5 = 6 ms; a negative retry sleep gives 10 + 1 = 11 ms; 40 and 20
  // give 60 ms.
  const Case cases[] = {
      {"defaults", {}, {}, {}, 2, 15},
      {"no cycles", 0, {}, {}, 1, 15},
      {"negative cycles", -5, {}, {}, 1, 15},
      {"three cycles", 3, {}, {}, 3, 15},
      {"no write sleep", {}, 0, {}, 2, 6},
      {"negative retry sleep", {}, {}, -2, 2, 11},
      {"own delays", {}, 40, 20, 2, 60},
  };
  // Raised before each case so no value repeats the last sent one and every case really writes.
  std::uint16_t raw = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (PrefKey k : {PrefKey::ddcWriteNumOfCycles, PrefKey::ddcWriteSleepMilliseconds, PrefKey::ddcRetrySleepMilliseconds})
      removeDisplayPref(k);
    if (c.cycles) setDisplayPref(PrefKey::ddcWriteNumOfCycles, Value(*c.cycles));
    if (c.writeSleep) setDisplayPref(PrefKey::ddcWriteSleepMilliseconds, Value(*c.writeSleep));
    if (c.retrySleep) setDisplayPref(PrefKey::ddcRetrySleepMilliseconds, Value(*c.retrySleep));
    sim::clearI2CTrace();
    const double start = now();
    ddc->queueWrite(Control::hardwareContrast, ++raw);
    settle();
    const auto trace = setTransactions(kDesk);
    ASSERT_EQ(trace.size(), c.transactions);
    EXPECT_NEAR(trace[0].time - start, c.firstAfterMs * kMs, 1e-6);
  }
}

TEST_F(DDCTest, DroppedRequestsSendNothingNowOrLater) {
  struct Case {
    const char* name;
    std::function<void()> set, unset;
    Control control = Control::hardwareBrightness;
  };
  // A non-forced, non-full configure leaves a reconfiguration pending, which the two seconds in
  // its unset step let finish.
  const Case cases[] = {
      {"safe mode", [&] { app->safeMode = true; }, [&] { app->safeMode = false; }},
      {"asleep", [&] { app->isSleep = true; }, [&] { app->isSleep = false; }},
      {"reconfiguration pending", [&] { app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no); }, [&] { advance(2.0); }},
      {"control unavailable",
       [&] { setControlPref(PrefKey::ddcControlIsUnavailable, Control::hardwareBrightness, Value(true)); },
       [&] { prefs().remove(controlKey(PrefKey::ddcControlIsUnavailable, Control::hardwareBrightness)); }},
      {"no control", [] {}, [] {}, Control::none},
  };
  // The five cases send 61 to 65 in turn, so raw ends at 65.
  std::uint16_t raw = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    ddc->queueWrite(c.control, ++raw);
    clock().runUntilIdle();
    EXPECT_TRUE(written(kDesk).empty());
    c.unset();
    settle();
    // Nothing goes out once the blocking condition is lifted, so a dropped request is not queued
    // for later.
    EXPECT_TRUE(written(kDesk).empty()) << "a dropped request is not deferred";
  }
  // The pending pass has finished, so it cannot block the requests below.
  ASSERT_FALSE(app->displayReconfigurationToken->value);

  // Direct writes stop only in safe mode.
  app->safeMode = true;
  // Plain writes, one-shot triggers and raw commands all bypass the queue but still stop in safe
  // mode.
  ddc->writeNow(0x10, 5);
  EXPECT_TRUE(ddc->trigger(Control::hardwareFactoryReset));
  EXPECT_TRUE(ddc->sendCommand(Control::hardwareInputSource, 17));
  settle();
  EXPECT_TRUE(written(kDesk).empty());
  app->safeMode = false;

  // The same request goes out once nothing stops it.
  ddc->queueWrite(Control::hardwareBrightness, raw);
  settle();
  EXPECT_EQ(written(kDesk), (std::vector<Sent>{{0x10, raw}}));
}

TEST_F(DDCTest, NonFiniteValuesAreRefusedWithNothingStoredOrSent) {
  // A known contrast of 0.4 and an unmuted state give the refused inputs something to leave
  // untouched.
  ddc->setValue(Control::hardwareContrast, ControlInput(0.4f));
  ddc->setValue(Control::mute, ControlInput(false));
  settle();
  sim::clearI2CTrace();
  // Snapshots of the stored values to compare after the refusals.
  const auto storedContrast = prefs().object(ddc->prefsKey(Control::hardwareContrast));
  const auto storedMute = prefs().object(ddc->prefsKey(Control::mute));
  for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
    for (Control c : {Control::hardwareContrast, Control::hardwareBrightness, Control::mute}) {
      SCOPED_TRACE(std::string(rawValue(c)) + " " + std::to_string(bad));
      markLog();
      // Each of NaN and the two infinities is refused for a float control and for the boolean mute
      // alike, with a log line.
      EXPECT_FALSE(ddc->setValue(c, ControlInput(bad)));
      EXPECT_TRUE(loggedContains("it is not a finite number"));
    }
  }
  settle();
  EXPECT_TRUE(sim::i2cTraceOf(kDesk).empty());
  EXPECT_EQ(prefs().object(ddc->prefsKey(Control::hardwareContrast)), storedContrast);
  EXPECT_EQ(prefs().object(ddc->prefsKey(Control::mute)), storedMute);
  EXPECT_EQ(ddc->recordOf(Control::hardwareContrast).value.value(), 0.4f);
  // The monitor keeps the 40 that the earlier 0.4 sent.
  EXPECT_EQ(sim::monitorValue(kDesk, 0x12), 40);
}

TEST_F(DDCTest, FactoryResetAndInputSelectionAreWrittenOnTheCallingThread) {
  // Hold the global queue busy: direct writes must not wait for it.
  ddc->queueWrite(Control::hardwareBrightness, 20);
  EXPECT_TRUE(ddc->trigger(Control::hardwareFactoryReset));
  EXPECT_TRUE(ddc->sendCommand(Control::hardwareInputSource, 17));
  // Written before the clock moved on and before the queued write.
  auto trace = setTransactions(kDesk);
  // Four transactions are the two cycles of each direct write, all on the calling thread and
  // before any advance.
  ASSERT_EQ(trace.size(), 4u);
  for (const auto& e : trace) EXPECT_EQ(e.queue, "com.apple.main-thread");
  // The factory reset writes 1 to 0x04; the input switch writes 17 to 0x60.
  EXPECT_EQ(written(kDesk), (std::vector<Sent>{{0x04, 1}, {0x60, 17}}));
  EXPECT_EQ(sim::monitorValue(kDesk, 0x60), 17);
  settle();
  // The queued brightness write is sent only after settling, last, and on the global queue.
  EXPECT_EQ(orvane_test::lastRecorded(written(kDesk), "the VCP writes"), (Sent{0x10, 20}));
  EXPECT_EQ(orvane_test::lastRecorded(setTransactions(kDesk), "the set transactions").queue, "Global DDC queue");

  // Only the switch controls take raw commands; only the factory reset is a one-shot.
  sim::clearI2CTrace();
  // Brightness is neither a one-shot nor a switch control, so both calls refuse and nothing is
  // sent.
  EXPECT_FALSE(ddc->trigger(Control::hardwareBrightness));
  EXPECT_FALSE(ddc->sendCommand(Control::hardwareBrightness, 3));
  EXPECT_TRUE(sim::i2cTraceOf(kDesk).empty());
}

// --- Volume and mute ---------------------------------------------------------

TEST_F(DDCTest, MutingAndUnmutingWriteInTheOrderOfTheirMethods) {
  // Volume 0.6 is 60 on the wire, which unmuting must restore.
  ddc->setValue(Control::volume, ControlInput(0.6f));
  settle();
  struct Case {
    int method;
    std::vector<Sent> mute, unmute;
  };
  // Method 0 zeroes the volume then writes 1 to 0x8D and unmutes in reverse; 1 uses the volume
  // alone; 2 swaps the order of 0; 3 uses 0x8D alone, with 2 for unmute.
  const Case cases[] = {
      {0, {{0x62, 0}, {0x8D, 1}}, {{0x8D, 2}, {0x62, 60}}},
      {1, {{0x62, 0}}, {{0x62, 60}}},
      {2, {{0x8D, 1}, {0x62, 0}}, {{0x62, 60}, {0x8D, 2}}},
      {3, {{0x8D, 1}}, {{0x8D, 2}}},
  };
  const auto& volumeSlider = ddc->recordOf(Control::volume).slider;
  // The view must exist for the icon checked below.
  volumeSlider->makeView(false);
  auto iconName = [&] { return volumeSlider->icon->image ? volumeSlider->icon->image->name : std::string(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    setDisplayPref(PrefKey::ddcMethodForMute, Value(c.method));
    setDisplayPref(PrefKey::ddcMethodForUnmute, Value(c.method));
    sim::clearI2CTrace();
    // toggle returns the new mute state, true on muting and false on unmuting.
    EXPECT_TRUE(ddc->toggle(Control::mute));
    settle();
    EXPECT_EQ(written(kDesk), c.mute);
    EXPECT_TRUE(volumeSlider->minValued);
    // While muted the slider shows 0 and is marked min-valued; unmuting puts back 0.6.
    EXPECT_EQ(volumeSlider->keenSlider->doubleValue(), 0.0);
    EXPECT_EQ(iconName(), "speaker.slash");
    sim::clearI2CTrace();
    EXPECT_FALSE(ddc->toggle(Control::mute));
    settle();
    EXPECT_EQ(written(kDesk), c.unmute);
    EXPECT_FALSE(volumeSlider->minValued);
    EXPECT_NEAR(volumeSlider->keenSlider->doubleValue(), 0.6, 1e-6);
    EXPECT_EQ(iconName(), "speaker");
  }
  // The mute state is kept like any value.
  ddc->toggle(Control::mute);
  // The mute state is stored as a number, 1.0 for muted.
  EXPECT_EQ(prefs().object(ddc->prefsKey(Control::mute)), Value(1.0));
}

TEST_F(DDCTest, VolumeChangesMuteAndUnmuteTheMonitor) {
  struct Case {
    const char* name;
    bool startMuted;
    std::optional<int> unmuteMethod, zeroVolumeMethod;
    float volume;
    std::vector<Sent> sent;
    bool mutedAfter;
  };
  // Raising while muted writes 2 to 0x8D before the volume; volume 0 mutes unless the zero-volume
  // method is 1, which writes the 0 only.
  const Case cases[] = {
      {"raising while muted unmutes first", true, {}, {}, 0.4f, {{0x8D, 2}, {0x62, 40}}, false},
      {"unmute command alone, then the volume path", true, 3, {}, 0.4f, {{0x8D, 2}, {0x62, 40}}, false},
      {"staying at the lowest while muted writes nothing", true, {}, {}, 0.0f, {}, true},
      {"the lowest volume mutes", false, {}, {}, 0.0f, {{0x62, 0}, {0x8D, 1}}, true},
      {"the lowest volume written as a volume", false, {}, 1, 0.0f, {{0x62, 0}}, false},
      {"an ordinary change", false, {}, {}, 0.3f, {{0x62, 30}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts unmuted at volume 0.5 with the method settings removed.
    removeDisplayPref(PrefKey::ddcMethodForUnmute);
    removeDisplayPref(PrefKey::ddcMethodZeroVolume);
    ddc->setValue(Control::mute, ControlInput(false));
    ddc->setValue(Control::volume, ControlInput(0.5f));
    // Muting after the volume so the case starts muted with 0.5 behind it.
    if (c.startMuted) ddc->setValue(Control::mute, ControlInput(true));
    settle();
    if (c.unmuteMethod) setDisplayPref(PrefKey::ddcMethodForUnmute, Value(*c.unmuteMethod));
    if (c.zeroVolumeMethod) setDisplayPref(PrefKey::ddcMethodZeroVolume, Value(*c.zeroVolumeMethod));
    sim::clearI2CTrace();
    ddc->setValue(Control::volume, ControlInput(c.volume));
    settle();
    EXPECT_EQ(written(kDesk), c.sent);
    EXPECT_EQ(muted(), c.mutedAfter);
  }
}

// --- Set-up, read and restore -------------------------------------------------

TEST_F(DDCTest, TheDisplaySettingsChooseTheControlsItsControllerServes) {
  // The built-in panel has no DDC controller at all.
  EXPECT_FALSE(ddcController(*orvane_test::knownDisplay(orvane_test::kBuiltIn)));
  // The colour controller serves the software controls beside it.
  const auto ddcEntries = [&] {
    // Counts the controller map entries pointing at this controller.
    std::size_t n = 0;
    for (auto& [control, controller] : display->controller) n += controller == ddc;
    return n;
  };
  // Eleven controls, none among them, map to the DDC controller.
  const std::vector<Control> served = {
      Control::none,           Control::hardwareBrightness,    Control::hardwareContrast,
      Control::volume,         Control::mute,                  Control::redHardwareGain,
      Control::greenHardwareGain, Control::blueHardwareGain,   Control::redHardwareBlackLevel,
      Control::greenHardwareBlackLevel, Control::blueHardwareBlackLevel};
  EXPECT_EQ(ddcEntries(), served.size());
  for (Control c : served) EXPECT_EQ(display->controller[c], ddc) << describe(c);
  // Contrast snaps at its neutral value; brightness has no snap point.
  EXPECT_EQ(ddc->recordOf(Control::hardwareContrast).slider->snapTo, (std::map<std::string, float>{{"", 0.75f}}));
  EXPECT_TRUE(ddc->recordOf(Control::hardwareBrightness).slider->snapTo.empty());
  ddc->recordOf(Control::hardwareContrast).slider->makeView(false);
  EXPECT_EQ(ddc->recordOf(Control::hardwareContrast).slider->valueBoxLeft->stringValue, "75%");

  // Making volume unavailable also takes mute away, and disabling hardware brightness removes
  // brightness.
  setControlPref(PrefKey::ddcControlIsUnavailable, Control::volume, Value(true));
  setDisplayPref(PrefKey::disableHardwareBrightness, Value(true));
  display->setupControllers();
  for (Control c : {Control::volume, Control::mute, Control::hardwareBrightness}) EXPECT_EQ(display->controller.count(c), 0u);
  EXPECT_EQ(ddcController(*display), ddc) << "the same controller serves the rest";

  // With every real control unavailable the controller is still reached through none.
  for (Control c : served)
    if (c != Control::none) setControlPref(PrefKey::ddcControlIsUnavailable, c, Value(true));
  display->setupControllers();
  // Only the none entry is left, yet the controller is still found through it.
  EXPECT_EQ(ddcEntries(), 1u);
  EXPECT_EQ(ddcController(*display), ddc);
  // With no controls served the backlight off still reaches the wire as 4 on 0xD6.
  EXPECT_FALSE(ddc->setBacklight(false, DDC::BacklightForce::no, DDC::BacklightWait::yes));
  settle();
  EXPECT_EQ(written(kDesk), (std::vector<Sent>{{0xD6, 4}}));

  // Turning DDC off drops the controller; turning it on again makes a new one, which restores.
  setDisplayPref(PrefKey::disableDDC, Value(true));
  display->setupControllers();
  EXPECT_FALSE(ddcController(*display));
  removeDisplayPref(PrefKey::disableDDC);
  // A neutral value of 1.4 is stored before the new controller is made.
  prefs().set(prefsKey(PrefKey::scaleNeutralValue, ddc->prefsKey(Control::hardwareContrast)), Value(1.4));
  display->setupControllers();
  auto renewed = ddcController(*display);
  ASSERT_TRUE(renewed);
  EXPECT_NE(renewed, ddc);
  EXPECT_TRUE(renewed->restoreCompleted);
  EXPECT_TRUE(renewed->intelDDC);
  // The stored 1.4 is limited to 1.0, and the contrast slider then has no snap point.
  EXPECT_EQ(renewed->recordOf(Control::hardwareContrast).neutralValue.value(), 1.0f);
  EXPECT_TRUE(renewed->recordOf(Control::hardwareContrast).slider->snapTo.empty());
}

TEST_F(DDCTest, ReadsTryAsOftenAsTheDisplaySettingsSay) {
  // This monitor never answers, so every try fails and the trace counts the tries.
  pick(kDead);
  struct Case {
    std::optional<int> attempts;
    std::size_t tries;
  };
  // Default gives 5 tries; −3 and 0 give 1; 2 gives 3; 300 is limited to 254 attempts, 255 tries:
  // one try plus the stored number of retries.
  for (const Case& c : {Case{{}, 5}, Case{-3, 1}, Case{0, 1}, Case{2, 3}, Case{300, 255}}) {
    SCOPED_TRACE(c.attempts.value_or(-99));
    removeDisplayPref(PrefKey::ddcRetryNumOfAttempts);
    if (c.attempts) setDisplayPref(PrefKey::ddcRetryNumOfAttempts, Value(*c.attempts));
    sim::clearI2CTrace();
    const double start = now();
    EXPECT_EQ(ddc->read(Control::hardwareBrightness), std::nullopt);
    const auto trace = sim::i2cTraceOf(kDead);
    ASSERT_EQ(trace.size(), c.tries);
    // A read request for code 0x10.
    EXPECT_EQ(trace[0].sent, orvane_test::hex("51 82 01 10 AC"));
    EXPECT_EQ(trace[0].minReplyDelay, 10u);
    // Write delay, then the send delay twice (before the try and inside the send).
    EXPECT_NEAR(trace[0].time - start, 20 * kMs, 1e-6);
  }
  EXPECT_TRUE(loggedContains("The stored ddcRetryNumOfAttempts of 300 is too many, using 254"));
  // Nothing is read for an unavailable control, or for none.
  sim::clearI2CTrace();
  // An unavailable control and none are refused before any bus traffic.
  setControlPref(PrefKey::ddcControlIsUnavailable, Control::hardwareContrast, Value(true));
  EXPECT_EQ(ddc->read(Control::hardwareContrast), std::nullopt);
  EXPECT_EQ(ddc->read(Control::none), std::nullopt);
  EXPECT_TRUE(sim::i2cTraceOf(kDead).empty());
}

TEST_F(DDCTest, RestoreReadsTheMonitorOnceWithoutWritingOrStoring) {
  // Restore mode 1 reads the monitor: brightness 70 becomes 0.7, and 0x8D at 1 reads as muted.
  setDisplayPref(PrefKey::ddcRestoreMode, Value(1));
  sim::setMonitorValue(kDesk, 0x10, 70);
  sim::setMonitorValue(kDesk, 0x8D, 1);
  // An empty contrast range cannot place the monitor's value: contrast keeps its own.
  setControlPref(PrefKey::ddcControlLowValue, Control::hardwareContrast, Value(50));
  setControlPref(PrefKey::ddcControlHighValue, Control::hardwareContrast, Value(50));
  renew();
  EXPECT_NEAR(ddc->recordOf(Control::hardwareBrightness).value.value(), 0.7f, 1e-6);
  EXPECT_NEAR(ddc->recordOf(Control::hardwareBrightness).seekerValue.value(), 0.7f, 1e-6);
  EXPECT_NEAR(ddc->recordOf(Control::hardwareBrightness).slider->value, 0.7f, 1e-6);
  // Contrast keeps its neutral 0.75 because the read value cannot be placed.
  EXPECT_EQ(ddc->recordOf(Control::hardwareContrast).value.value(), 0.75f);
  EXPECT_TRUE(loggedContains("The DDC range of hardwareContrast is empty"));
  EXPECT_TRUE(muted());
  EXPECT_TRUE(ddc->recordOf(Control::volume).slider->minValued);
  // Read values are applied without storing them.
  EXPECT_FALSE(prefs().objectExists(ddc->prefsKey(Control::hardwareBrightness)));
  settle();
  EXPECT_TRUE(written(kDesk).empty());
  const auto reads = sim::i2cTraceOf(kDesk);
  ASSERT_FALSE(reads.empty());
  // The restore reads run on the global queue, with nothing written.
  for (const auto& e : reads) EXPECT_EQ(e.queue, "Global DDC queue");

  // Every later pass calls restore again; it does nothing.
  sim::clearI2CTrace();
  // A non-full pass keeps the same controller, and restore does nothing once it is done.
  app->configureWithToken(0, AppDelegate::ForcePass::yes, AppDelegate::FullPass::no);
  ddc->restore();
  settle();
  EXPECT_TRUE(sim::i2cTraceOf(kDesk).empty());
}

TEST_F(DDCTest, RestoreWritesStoredValuesInOneStepAndNothingInSafeMode) {
  // Restore mode 2 writes the stored 0.3 and 0.6 as 30 and 60, brightness first.
  setDisplayPref(PrefKey::ddcRestoreMode, Value(2));
  prefs().set(ddc->prefsKey(Control::hardwareBrightness), Value(0.3));
  prefs().set(ddc->prefsKey(Control::hardwareContrast), Value(0.6));
  renew();
  settle();
  EXPECT_EQ(written(kDesk), (std::vector<Sent>{{0x10, 30}, {0x12, 60}}));

  // In safe mode neither mode touches the monitor, and the controller counts as restored.
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    setDisplayPref(PrefKey::ddcRestoreMode, Value(mode));
    app->safeMode = true;
    sim::clearI2CTrace();
    renew();
    EXPECT_TRUE(ddc->restoreCompleted);
    app->safeMode = false;
    // Already done, so leaving safe mode and restoring again still sends nothing.
    ddc->restore();
    settle();
    EXPECT_TRUE(sim::i2cTraceOf(kDesk).empty());
    // The stored brightness survives untouched.
    EXPECT_EQ(prefs().object(ddc->prefsKey(Control::hardwareBrightness)), Value(0.3f));
  }
}

// --- Backlight, power and inputs -----------------------------------------------

TEST_F(DDCTest, BacklightOnAfterOffWaitsOutTheCoolOff) {
  struct Case {
    // Unset gives a 2 s default; 500 ms gives 0.5 s; a negative −100 gives 0.
    std::optional<int> coolOffMs;
    double expected;
  };
  for (const Case& c : {Case{{}, 2.0}, Case{500, 0.5}, Case{-100, 0.0}}) {
    SCOPED_TRACE(c.expected);
    // The stored setting stays for later cases unless one overrides it.
    if (c.coolOffMs) setDisplayPref(PrefKey::ddcBacklightCoolOffMilliseconds, Value(*c.coolOffMs));
    sim::clearI2CTrace();
    // Off goes out at once; the immediate on must wait out the cool-off after it.
    EXPECT_FALSE(ddc->setBacklight(false, DDC::BacklightForce::no, DDC::BacklightWait::no));
    EXPECT_TRUE(ddc->setBacklight(true, DDC::BacklightForce::no, DDC::BacklightWait::no));
    // The state is recorded before the delayed write.
    EXPECT_TRUE(display->backlightState) << "recorded at once";
    advance(5.0);
    const auto trace = setTransactions(kDesk);
    ASSERT_EQ(written(kDesk), (std::vector<Sent>{{0xD6, 4}, {0xD6, 1}}));
    // trace[0] is the first cycle of the off write and trace[2] the first cycle of the on write.
    EXPECT_GE(trace[2].time - trace[0].time, c.expected);
    // The wait stays within 0.1 s of the cool-off.
    EXPECT_LT(trace[2].time - trace[0].time, c.expected + 0.1);
  }
}

TEST_F(DDCTest, BacklightRequestsAreJudgedAgainstTheRecordedState) {
  // nullopt and an on that matches the recorded state send nothing.
  EXPECT_TRUE(ddc->setBacklight(std::nullopt, DDC::BacklightForce::no, DDC::BacklightWait::no));
  EXPECT_TRUE(ddc->setBacklight(true, DDC::BacklightForce::no, DDC::BacklightWait::no)) << "already on";
  advance(3.0);
  EXPECT_TRUE(sim::i2cTraceOf(kDesk).empty());
  // Forcing sends, but the same value twice goes out once.
  EXPECT_TRUE(ddc->setBacklight(true, DDC::BacklightForce::yes, DDC::BacklightWait::no));
  advance(1.0);
  EXPECT_TRUE(ddc->setBacklight(true, DDC::BacklightForce::yes, DDC::BacklightWait::no));
  advance(3.0);
  EXPECT_EQ(written(kDesk), (std::vector<Sent>{{0xD6, 1}}));
  EXPECT_EQ(setTransactions(kDesk).size(), 2u);
  // A dropped request still records the new state.
  app->safeMode = true;
  EXPECT_FALSE(ddc->setBacklight(false, DDC::BacklightForce::no, DDC::BacklightWait::yes));
  EXPECT_FALSE(display->backlightState);
  settle();
  EXPECT_EQ(setTransactions(kDesk).size(), 2u);
}

TEST_F(DDCTest, PowerOffIsSentAfterABacklightOffOnTheSameCode) {
  for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{4}}) {
    SCOPED_TRACE(stored.value_or(0));
    renew();
    // The monitor is switched on again before each case.
    sim::setMonitorValue(kDesk, 0xD6, 1);
    // A stored high value of 4 makes the power-off value 4, equal to the backlight off, so
    // written() folds the two writes into one; unset gives 5.
    if (stored) setControlPref(PrefKey::ddcControlHighValue, Control::hardwarePower, Value(*stored));
    sim::clearI2CTrace();
    ddc->setBacklight(false, DDC::BacklightForce::no, DDC::BacklightWait::yes);
    settle();
    ddc->powerOff();
    settle();
    EXPECT_EQ(written(kDesk).size(), stored ? 1u : 2u);
    EXPECT_EQ(setTransactions(kDesk).size(), 4u) << "the power command is sent although 4 was the last value on 0xD6";
    EXPECT_EQ(orvane_test::lastRecorded(written(kDesk), "the VCP writes"), (Sent{0xD6, static_cast<std::uint16_t>(stored.value_or(5))}));
  }
  // The last power-off left the simulated monitor off.
  EXPECT_FALSE(sim::monitorPoweredOn(kDesk));
  // An unavailable power control sends nothing.
  setControlPref(PrefKey::ddcControlIsUnavailable, Control::hardwarePower, Value(true));
  sim::clearI2CTrace();
  ddc->powerOff();
  settle();
  EXPECT_TRUE(sim::i2cTraceOf(kDesk).empty());
}

TEST_F(DDCTest, InputSourcesComeFromTheDefaultsOrTheDisplaysReadableCustomList) {
  // Value, description, priority and icon of the 31 default sources.
  const std::vector<DDC::InputSource> defaults = {
      {1, "VGA 1", 2, "input_vga"},
      {2, "VGA 2", 2, "input_vga"},
      {3, "DVI 1", 2, "input_dvi"},
      {4, "DVI 2", 2, "input_dvi"},
      {5, "Composite 1", 3, "input_component"},
      {6, "Composite 2", 3, "input_component"},
      {7, "S-Video 1", 3, "input_svideo"},
      {8, "S-Video 2", 3, "input_svideo"},
      {9, "Tuner 1", 3, "input_tuner"},
      {10, "Tuner 2", 3, "input_tuner"},
      {11, "Tuner 3", 3, "input_tuner"},
      {12, "Component 1", 3, "input_component"},
      {13, "Component 2", 3, "input_component"},
      {14, "Component 3", 3, "input_component"},
      {15, "DisplayPort 1", 1, "input_displayport"},
      {16, "DisplayPort 2", 1, "input_displayport"},
      {17, "HDMI 1", 1, "input_hdmi"},
      {18, "HDMI 2", 1, "input_hdmi"},
      {19, "HDMI 3", 1, "input_hdmi"},
      {20, "Other 1", 4, ""},
      {21, "Other 2", 4, ""},
      {22, "Other 3", 4, ""},
      {23, "Other 4", 4, ""},
      {24, "Other 5", 4, ""},
      {25, "USB-C / TB 1", 1, "input_usbc"},
      {26, "USB-C / TB 2", 1, "input_usbc"},
      {27, "USB-C / TB 3", 1, "input_usbc"},
      {28, "Other 6", 4, ""},
      {29, "Other 7", 4, ""},
      {30, "Other 8", 4, ""},
      {31, "Other 9", 4, ""},
  };
  EXPECT_EQ(DDC::ddcInputSources(), defaults);

  setControlPref(PrefKey::ddcUseCustomInputSources, Control::hardwareInputSource, Value(true));
  // With the custom flag set but no stored list, the defaults apply.
  EXPECT_EQ(ddc->inputSources(), defaults) << "no stored list";

  // A saved list comes back as it is, including a negative value and priority 0.
  const std::vector<DDC::InputSource> custom = {{15, "Laptop", 1, "input_displayport"}, {-2, "Console", 0, ""}};
  ddc->saveCustomInputSources(custom);
  EXPECT_EQ(ddc->inputSources(), custom);

  // Builds one stored entry whose fields are all text.
  auto entry = [](const char* value, const char* priority) {
    return Value(platform::Dictionary{{"value", Value(value)},
                                      {"description", Value("In")},
                                      {"priority", Value(priority)},
                                      {"iconName", Value("")}});
  };
  const std::string key = controlKey(PrefKey::ddcCustomInputSources, Control::hardwareInputSource);
  // Entries 17 and +19 are kept; x, 40000 and an empty priority are skipped, each with a log line.
  prefs().set(key, Value(platform::Array{entry("17", "1"), entry("x", "1"), entry("40000", "1"), entry("18", ""),
                                         entry("+19", "2")}));
  EXPECT_EQ(ddc->inputSources(), (std::vector<DDC::InputSource>{{17, "In", 1, ""}, {19, "In", 2, ""}}));
  EXPECT_TRUE(loggedContains("Skipping custom input source 2 under " + key));

  // One element that is not a dictionary rejects the whole list, so the defaults come back.
  prefs().set(key, Value(platform::Array{entry("17", "1"), Value("not a dictionary")}));
  EXPECT_EQ(ddc->inputSources(), defaults);
  EXPECT_TRUE(loggedContains("not a list of text dictionaries"));

  ddc->saveCustomInputSources(custom);
  // Removing the stored list brings the defaults back.
  ddc->removeCustomInputSources();
  EXPECT_FALSE(prefs().objectExists(key));
  EXPECT_EQ(ddc->inputSources(), defaults);
}

// --- Termination and faults ----------------------------------------------------

TEST_F(DDCTest, TerminationSendsTheBacklightOnBeforeItReturns) {
  ddc->setBacklight(false, DDC::BacklightForce::no, DDC::BacklightWait::no);
  // Half a second lets the off go out.
  advance(0.5);
  ASSERT_EQ(written(kDesk), (std::vector<Sent>{{0xD6, 4}}));
  // Switches still waiting for the lock must not undo the termination's on.
  ddc->setBacklight(true, DDC::BacklightForce::no, DDC::BacklightWait::no);
  ddc->setBacklight(false, DDC::BacklightForce::no, DDC::BacklightWait::no);
  // Termination writes the on synchronously before returning.
  terminateApplication();
  EXPECT_EQ(written(kDesk), (std::vector<Sent>{{0xD6, 4}, {0xD6, 1}}));
  EXPECT_TRUE(loggedContains("Done terminating"));
  EXPECT_FALSE(loggedContains("still pending"));
  // Five seconds later the waiting switches have not undone the on: the monitor holds 1 and it was
  // the last write.
  advance(5.0);
  EXPECT_EQ(sim::monitorValue(kDesk, 0xD6), 1);
  EXPECT_EQ(orvane_test::lastRecorded(written(kDesk), "the VCP writes"), (Sent{0xD6, 1}));
}

TEST_F(DDCTest, FaultyMonitorsNeitherCrashNorHangAndKeepTheStoredValues) {
  struct Case {
    const char* name;
    std::uint32_t id;
    std::function<void()> fault;
    // Each case pairs a monitor with a fault and the log line it must produce.
    bool beforeRestore;  // else between the restore and the burst
    const char* logged;
  };
  const Case cases[] = {
      {"never answers", kDead, [] {}, true, "did not return success"},
      {"answers not supported", kMute, [] {}, true, "is not supported"},
      {"bad checksums", kDesk, [] { sim::setMonitorFault(kDesk, sim::MonitorFault::badChecksum, true); }, true,
       "Checksum of reply does not match"},
      {"vanishes mid-burst", kDesk, [] { sim::vanishMonitor(kDesk, 3); }, false, "did not return success"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pick(c.id);
    // Restore mode 1 reads the monitor; contrast has a stored 0.35.
    setDisplayPref(PrefKey::ddcRestoreMode, Value(1));
    prefs().set(ddc->prefsKey(Control::hardwareContrast), Value(0.35));
    // A fault set before the pass makes the restore reads fail.
    if (c.beforeRestore) c.fault();
    markLog();
    renew(c.id);
    if (c.beforeRestore) {
      // Nothing was read: the created values stand (the stored one, or the neutral one).
      EXPECT_EQ(ddc->recordOf(Control::hardwareContrast).value.value(), 0.35f);
      // Brightness keeps the 1.0 it was created with.
      EXPECT_EQ(ddc->recordOf(Control::hardwareBrightness).value.value(), 1.0f);
    } else {
      // Vanishing is set only after the restore, so it cuts into the burst.
      c.fault();
    }
    for (int step = 1; step <= 5; ++step) {
      // Five steps from 0.1 to 0.5, 20 ms apart.
      ddc->setValue(Control::hardwareContrast, ControlInput(0.1f * step));
      advance(0.02);
    }
    // Everything queued must finish within ten virtual seconds, so a faulty monitor cannot hang
    // the queue.
    ASSERT_TRUE(clock().advanceUntilIdle(10.0));
    EXPECT_TRUE(loggedContains(c.logged));
    // The last value, 0.5, is stored and kept whether or not the monitor took it.
    EXPECT_EQ(prefs().object(ddc->prefsKey(Control::hardwareContrast)), Value(0.5f));
    EXPECT_EQ(ddc->recordOf(Control::hardwareContrast).value.value(), 0.5f);
    // Only the desk monitor has faults set, so both are cleared before the next case.
    sim::setMonitorFault(kDesk, sim::MonitorFault::badChecksum, false);
    sim::returnMonitor(kDesk);
  }
}

}  // namespace
