/*
 * Checks how keyboard shortcuts are named, registered and run. The first test covers the name
 * tables: declaration order, registration order, matcher order and the repeatable subset. After a
 * pass, each registered name has one key-down handler, and each repeatable name also gets a key-up
 * handler. The KeyboardTest fixture boots controls.json, puts the pointer on the laptop panel and
 * counts bezels from a mark, so each bezel stands for one brightness or contrast step. Opening the
 * menu hands key handling to one Carbon local monitor, and tests that change defaults or
 * recordings restart the simulated machine and reset app globals first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "support/app_fixture.h"
#include "controls/combined.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/carbon_local_event_monitor.h"
#include "keyboard/keyboard.h"
#include "keyboard/shortcut_name.h"
#include "menu/status_menu.h"
#include "platform/core/clock.h"
#include "platform/defaults/user_defaults.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"
#include "platform/sim/log.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/system/osd_manager.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::ShortcutName;
constexpr std::uint16_t kF1 = 122;
constexpr std::uint16_t kF2 = 120;
constexpr std::uint16_t kEscape = 53;

// Stores the key and Carbon modifiers under `name`. Lookups go by the stored spelling, so a name
// that is not stored never runs.
void record(const std::string& name, std::uint16_t key, int carbonModifiers = 0) {
  platform::GlobalShortcuts::setShortcut(name, platform::Shortcut{key, carbonModifiers});
}

// The 81 names as stored, in declaration order.
const std::vector<std::string> kDeclared = {
    "brightnessUp", "brightnessDown", "brightnessFineUp", "brightnessFineDown", "contrastUp", "contrastsDown",
    "contrastFineUp", "contrastFineDown", "gammaUp", "gammaDown", "temperatureUp", "temperatureDown", "blueLightUp",
    "blueLightDown", "toggleBlueLight", "toggleTrueTone", "resetDisplayController", "ddcInput1", "ddcInput2",
    "ddcInput3", "ddcInput4", "ddcInput5", "powerOff", "backlightOff", "backlightOn", "volumeUp", "volumeDown",
    "volumeFineUp", "volumeFineDown", "mute", "disconnectDummyWithMouse", "reconnectDummyWithMouse",
    "disconnectAllDummies", "connectAllDummies", "reconnectConnectedDummies", "disconnectDisplayWithMouse",
    "connectAllDisplays", "disconnectAllDisplaysButMain", "resolutionUp", "resolutionDown", "toggleLowResolution",
    "resolutionDefault", "resolutionNative", "resolutionNativeHiDPI", "resolutionPrevious", "resolutionFavorite1",
    "resolutionFavorite2", "resolutionFavorite3", "resolutionFavorite4", "resolutionFavorite5", "toggleHDR",
    "setMainScreen", "swapIdenticalDisplays", "rotate0", "rotate90", "rotate180", "rotate270", "stopAllStreaming",
    "toggleHideAllStreaming", "togglePauseStreaming", "startStopPIPWindow", "streamPartialToggle",
    "streamPartialWidthUp", "streamPartialWidthDown", "streamPartialHeightUp", "streamPartialHeightDown",
    "streamPartialOriginXUp", "streamPartialOriginXDown", "streamPartialOriginYUp", "streamPartialOriginYDown",
    "pipPartialToggle", "pipPartialWidthUp", "pipPartialWidthDown", "pipPartialHeightUp", "pipPartialHeightDown",
    "pipPartialOriginXUp", "pipPartialOriginXDown", "pipPartialOriginYUp", "pipPartialOriginYDown", "quitApp", "none"};

// The 80 names in the order their key-down handlers are registered.
const std::vector<std::string> kRegistered = {
    "brightnessUp", "brightnessDown", "brightnessFineUp", "brightnessFineDown", "contrastUp", "contrastsDown",
    "contrastFineUp", "contrastFineDown", "gammaUp", "gammaDown", "temperatureUp", "temperatureDown",
    "resetDisplayController", "ddcInput1", "ddcInput2", "ddcInput3", "ddcInput4", "ddcInput5", "powerOff",
    "backlightOff", "backlightOn", "volumeUp", "volumeDown", "volumeFineUp", "volumeFineDown", "mute", "blueLightUp",
    "blueLightDown", "toggleBlueLight", "toggleTrueTone", "disconnectDummyWithMouse", "reconnectDummyWithMouse",
    "disconnectAllDummies", "connectAllDummies", "reconnectConnectedDummies", "disconnectDisplayWithMouse",
    "connectAllDisplays", "disconnectAllDisplaysButMain", "setMainScreen", "swapIdenticalDisplays", "rotate0",
    "rotate90", "rotate180", "rotate270", "resolutionUp", "resolutionDown", "toggleHDR", "stopAllStreaming",
    "toggleHideAllStreaming", "togglePauseStreaming", "startStopPIPWindow", "streamPartialToggle",
    "streamPartialWidthUp", "streamPartialWidthDown", "streamPartialHeightUp", "streamPartialHeightDown",
    "streamPartialOriginXUp", "streamPartialOriginXDown", "streamPartialOriginYUp", "streamPartialOriginYDown",
    "pipPartialToggle", "pipPartialWidthUp", "pipPartialWidthDown", "pipPartialHeightUp", "pipPartialHeightDown",
    "pipPartialOriginXUp", "pipPartialOriginXDown", "pipPartialOriginYUp", "pipPartialOriginYDown",
    "toggleLowResolution", "resolutionDefault", "resolutionNative", "resolutionNativeHiDPI", "resolutionPrevious",
    "resolutionFavorite1", "resolutionFavorite2", "resolutionFavorite3", "resolutionFavorite4", "resolutionFavorite5",
    "quitApp"};

// The 36 names that repeat while held (a key-up handler follows their key-down one).
const std::set<std::string> kRepeatable = {
    "brightnessUp", "brightnessDown", "brightnessFineUp", "brightnessFineDown", "contrastUp", "contrastsDown",
    "contrastFineUp", "contrastFineDown", "gammaUp", "gammaDown", "temperatureUp", "temperatureDown", "blueLightUp",
    "blueLightDown", "volumeUp", "volumeDown", "volumeFineUp", "volumeFineDown", "resolutionUp", "resolutionDown",
    "streamPartialWidthUp", "streamPartialWidthDown", "streamPartialHeightUp", "streamPartialHeightDown",
    "streamPartialOriginXUp", "streamPartialOriginXDown", "streamPartialOriginYUp", "streamPartialOriginYDown",
    "pipPartialWidthUp", "pipPartialWidthDown", "pipPartialHeightUp", "pipPartialHeightDown", "pipPartialOriginXUp",
    "pipPartialOriginXDown", "pipPartialOriginYUp", "pipPartialOriginYDown"};

// Maps names to their stored strings, so the tables can be compared with the literal lists.
std::vector<std::string> rawValues(std::span<const ShortcutName> names) {
  std::vector<std::string> out;
  for (auto name : names) out.emplace_back(orvane::rawValue(name));
  return out;
}

TEST(ShortcutNames, EightyOneNamesThirtySixRepeatableSpelledAsStored) {
  // allCases must give all 81 names in declaration order, compared element by element.
  auto all = orvane::allCases<ShortcutName>();
  EXPECT_EQ(rawValues(all), kDeclared);
  std::set<std::string> repeatable;
  for (auto name : all)
    if (orvane::isRepeatable(name)) repeatable.emplace(orvane::rawValue(name));
  EXPECT_EQ(repeatable, kRepeatable);
  for (auto name : all) EXPECT_EQ(orvane::initRawValue<ShortcutName>(orvane::rawValue(name)), name);
  // contrastDown is not a stored name, so parsing it gives no value; the stored spelling is
  // contrastsDown.
  EXPECT_FALSE(orvane::initRawValue<ShortcutName>("contrastDown"));

  // Registration order has 80 entries: every declared name except none, in a different sequence.
  EXPECT_EQ(rawValues(orvane::registrationOrder()), kRegistered);
  // The menu-open matcher tries backlightOn before backlightOff, the rest in registration order.
  auto matcher = kRegistered;
  // In kRegistered, index 19 is backlightOff and index 20 is backlightOn. The assert catches a
  // shifted table before the order check.
  std::swap(matcher[19], matcher[20]);
  ASSERT_EQ(matcher[19], "backlightOn");
  EXPECT_EQ(rawValues(orvane::matcherOrder()), matcher);
}

// Every step of a brightness or contrast key shows one bezel on the display
// under the pointer (the laptop panel): the bezels are the steps.
class KeyboardTest : public AppTest {
 protected:
  // The mark is taken after booting, so bezels shown while booting are not counted.
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("controls.json");
    markBezels();
  }
  void TearDown() override {
    // The on-screen display's own windows are process-wide: let their fades end.
    advance(3.0);
    AppTest::TearDown();
  }
  // Launches the app with the pointer on the panel.
  void launch() {
    // The pointer goes to (100, 100) on the panel, so each step shows its bezel there.
    launchApp();
    platform::sim::setMouseLocation({100, 100});
  }
  void markBezels() { firstBezel = platform::sim::osdShows().size(); }
  // Returns the shows since the mark. std::min keeps the start in range when the list has fewer
  // entries than the mark.
  std::vector<platform::sim::OSDShow> bezels() const {
    auto all = platform::sim::osdShows();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(firstBezel, all.size())), all.end()};
  }
  // Bezel times relative to `start`, to the millisecond.
  std::vector<double> stepTimes(double start) const {
    std::vector<double> out;
    // Rounds to the millisecond, e.g. 0.30999 becomes 0.31, so times compare exactly with the
    // literals.
    for (auto& b : bezels()) out.push_back(std::round((b.time - start) * 1000) / 1000);
    return out;
  }
  std::size_t firstBezel = 0;
};

// Each registered name gives a key-down record (false), and each repeatable name adds a key-up
// record (true) right after it: 80 + 36 = 116.
std::vector<platform::sim::ShortcutHandlerRecord> expectedRegistrations() {
  std::vector<platform::sim::ShortcutHandlerRecord> out;
  for (const auto& name : kRegistered) {
    out.push_back({name, false});
    if (kRepeatable.count(name)) out.push_back({name, true});
  }
  return out;
}

TEST_F(KeyboardTest, PassRegistersTheHandlersOnceInOrderAndTheMenuHandsTheKeysOver) {
  launch();
  const auto expected = expectedRegistrations();
  ASSERT_EQ(expected.size(), 116u);
  EXPECT_EQ(platform::sim::registeredShortcutHandlers(), expected);

  // Opening the menu removes every global handler and installs one Carbon handler in their place.
  orvane::menuWillOpen();
  EXPECT_TRUE(platform::sim::registeredShortcutHandlers().empty());
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 1);
  forcedPass();  // a pass while the menu is open registers them
  orvane::menuDidClose();
  // The pass made while the menu was open must not leave duplicates. After closing, each handler
  // appears once and the Carbon handler is gone.
  EXPECT_EQ(platform::sim::registeredShortcutHandlers(), expected);  // still once each
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 0);

  // After the handover the shortcut still fires: one press gives one bezel.
  record("brightnessUp", kF2);
  platform::sim::pressKey(kF2);
  advance(0);
  EXPECT_EQ(bezels().size(), 1u);
}

TEST_F(KeyboardTest, RecordingsAreFoundUnderTheirStoredNamesOnly) {
  launch();
  // Neither an unstored name nor none runs anything, so no bezel appears.
  record("contrastDown", kF1);
  record("none", kF2);
  platform::sim::pressKey(kF1);
  platform::sim::pressKey(kF2);
  advance(0);
  EXPECT_TRUE(bezels().empty());
  record("contrastsDown", kF1);
  platform::sim::pressKey(kF1);
  advance(0);
  ASSERT_EQ(bezels().size(), 1u);
  EXPECT_EQ(bezels()[0].image, platform::OSDImageNumber::none);  // contrast has no image of the system's
}

// Defaults for one case, and the expected delays in seconds before the first repeat and between
// repeats.
struct RepeatCase {
  std::optional<int> initialKeyRepeat, keyRepeat;
  double initial, interval;
};

TEST_F(KeyboardTest, HeldShortcutStepsAtTheSystemsRepeatRateUpToTheLimit) {
  // No settings give 0.21 and 0.028. InitialKeyRepeat 25 gives 0.35 and KeyRepeat 6 gives 0.084,
  // both 0.014 s per unit. InitialKeyRepeat 10 still gives 0.21.
  for (const RepeatCase& c : {RepeatCase{std::nullopt, std::nullopt, 0.21, 0.028}, RepeatCase{25, std::nullopt, 0.35, 0.028},
                              RepeatCase{10, 6, 0.21, 0.084}}) {
    // Each case restarts the machine and resets globals, so the defaults written next are read at
    // launch.
    startMachine();
    bootMachineFile("controls.json");
    orvane::resetAppGlobals();
    if (c.initialKeyRepeat) platform::UserDefaults::global().set("InitialKeyRepeat", *c.initialKeyRepeat);
    if (c.keyRepeat) platform::UserDefaults::global().set("KeyRepeat", *c.keyRepeat);
    launch();
    record("brightnessUp", kF2);
    markBezels();
    const double start = platform::secondsSinceReferenceDate();
    platform::sim::holdKey(kF2, 20.0);
    advance(20.0);
    auto times = stepTimes(start);
    // A 20-second hold stops at 101 steps: one step at once, then 100 repeats.
    ASSERT_EQ(times.size(), 101u);
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], c.initial);
    EXPECT_NEAR(times[2], c.initial + c.interval, 1e-9);
    // With no settings the 100th repeat falls at 0.21 + 99 × 0.028 = 2.982 s.
    EXPECT_NEAR(times[100], c.initial + 99 * c.interval, 1e-9);
  }
  // With no settings the 101st step comes at 2.982 s; the call at 3.010 s ends the hold.
}

TEST_F(KeyboardTest, QuickPressSecondKeyAndPendingReconfiguration) {
  launch();
  record("brightnessUp", kF2);
  record("contrastUp", kF1);
  double start = platform::secondsSinceReferenceDate();
  platform::sim::pressKey(kF2);
  advance(1.0);
  // A quick press steps once, with no repeat within the second.
  EXPECT_EQ(stepTimes(start), std::vector<double>{0});

  // Contrast up pressed while brightness up is held: a fresh hold with its own initial delay.
  markBezels();
  start = platform::secondsSinceReferenceDate();
  // F2 steps at 0. F1 at 0.1 steps and takes over the hold with its own 0.21 delay, repeating at
  // 0.31 and then every 0.028 until the keys rise at 0.4. Brightness never repeats at 0.21.
  platform::sim::keyDown(kF2);
  advance(0.1);
  platform::sim::keyDown(kF1);
  advance(0.3);
  platform::sim::keyUp(kF1);
  platform::sim::keyUp(kF2);
  advance(1.0);
  EXPECT_EQ(stepTimes(start), (std::vector<double>{0, 0.1, 0.31, 0.338, 0.366, 0.394}));
  ASSERT_EQ(bezels().size(), 6u);
  // The first bezel is brightness, and the second is contrast with no system image.
  EXPECT_EQ(bezels()[0].image, platform::OSDImageNumber::brightness);
  EXPECT_EQ(bezels()[1].image, platform::OSDImageNumber::none);

  // A press while a reconfiguration is pending performs no step.
  markBezels();
  // This call leaves a reconfiguration pending, and the press that follows must show no bezel.
  orvane::app->configureWithToken(0, orvane::AppDelegate::ForcePass::no, orvane::AppDelegate::FullPass::no);
  platform::sim::pressKey(kF2);
  advance(0);
  EXPECT_TRUE(bezels().empty());
}

TEST_F(KeyboardTest, LocalMatcherWithTheMenuOpen) {
  launch();
  record("brightnessDown", kF1, platform::CarbonModifier::control);
  orvane::menuWillOpen();
  platform::sim::pressKey(kF1);  // plain F1 matches Control-F1
  platform::sim::pressKey(kEscape);
  advance(0);
  ASSERT_EQ(bezels().size(), 1u);
  // Four deliveries are recorded: F1 down, F1 up, Escape down and Escape up. Only the first is
  // consumed.
  auto d = platform::sim::eventDeliveries();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_TRUE(d[0].consumedByHandler);     // F1 down: the matcher took it
  EXPECT_TRUE(d[1].reachedApplication);    // key ups are not the monitor's
  EXPECT_TRUE(d[2].reachedApplication);    // Escape goes on to the menu
  // While the app is asleep, F1 reaches the application and no step runs.
  orvane::app->isSleep = true;
  platform::sim::pressKey(kF1);
  advance(0);
  EXPECT_TRUE(entryAt(platform::sim::eventDeliveries(), 4, "event delivery").reachedApplication);
  EXPECT_EQ(bezels().size(), 1u);
}

TEST_F(KeyboardTest, WithTheMenuOpenTheEarlierOfTwoNamesOnOneKeyRuns) {
  struct Case {
    const char* recordedFirst;
    const char* recordedSecond;
    int filledChiclets;  // of 64 (×100), after one step from halfway: a sixteenth up or down
  };
  // brightnessUp comes before brightnessDown, and that before brightnessFineUp, whatever the recording order.
  for (const Case& c : {Case{"brightnessDown", "brightnessUp", 3600}, Case{"brightnessFineUp", "brightnessDown", 2800}}) {
    SCOPED_TRACE(std::string(c.recordedFirst) + " and " + c.recordedSecond);
    // Each case gets a fresh machine and an empty set of recordings.
    startMachine();
    bootMachineFile("controls.json");
    platform::UserDefaults::standard().removePersistentDomain();  // the last case's recordings
    orvane::resetAppGlobals();
    launch();
    // The panel's brightness halfway, so that a step either way shows.
    auto combined = orvane::combinedController(*knownDisplay(1));
    ASSERT_TRUE(combined);
    // An instant set to 0.5 plus a second, so the step starts from 32 of 64.
    combined->setValue(orvane::Control::combinedBrightness, orvane::ControlInput(0.5f),
                       orvane::Controller::Transition::instant);
    advance(1.0);
    markBezels();
    record(c.recordedFirst, kF1);
    // Both recordings are on F1, the second with Control. Plain F1 matches both, so the matcher
    // order decides which one runs.
    record(c.recordedSecond, kF1, platform::CarbonModifier::control);
    orvane::menuWillOpen();
    platform::sim::pressKey(kF1);
    advance(0);
    const auto shown = bezels();
    ASSERT_EQ(shown.size(), 1u) << "one command per key";
    EXPECT_EQ(shown[0].image, platform::OSDImageNumber::brightness);
    EXPECT_EQ(shown[0].filledChiclets, c.filledChiclets);
    EXPECT_EQ(shown[0].totalChiclets, 6400);
    // Closing the menu and letting the bezel fade keeps the next case independent.
    orvane::menuDidClose();
    advance(3.0);
  }
}

TEST(CarbonMonitor, StartTwiceKeepsOneHandlerAndAnEmptySetInstallsNothing) {
  using T = orvane::CarbonLocalEventMonitor::EventType;
  orvane::CarbonLocalEventMonitor monitor({T::keyDown}, orvane::CarbonLocalEventMonitor::Target::application, [](const platform::Event&) { return true; });
  const int before = platform::sim::installedCarbonHandlerCount();
  // Starting twice installs only one Carbon handler, and stopping twice removes it only once.
  monitor.start().start();
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), before + 1);
  monitor.stop();
  monitor.stop();
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), before);
  orvane::CarbonLocalEventMonitor empty({}, orvane::CarbonLocalEventMonitor::Target::eventDispatcher, [](const platform::Event&) { return true; });
  // A monitor with an empty event set installs no handler, even after start.
  empty.start();
  EXPECT_FALSE(empty.eventHandler);
  platform::CarbonEvent key{platform::kEventClassKeyboard, platform::CarbonEventKind::rawKeyDown, {}};
  // The handler answers noErr both for a raw key-down and for a null event.
  EXPECT_EQ(orvane::carbonLocalEventHandler(nullptr, &key, &monitor), platform::noErr);
  EXPECT_EQ(orvane::carbonLocalEventHandler(nullptr, nullptr, &monitor), platform::noErr);
}

}  // namespace
}  // namespace orvane_test
