#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/app_fixture.h"
#include "keyboard/carbon_local_event_monitor.h"
#include "keyboard/keyboard.h"
#include "keyboard/shortcut_name.h"
#include "menu/status_menu.h"
#include "platform/core/clock.h"
#include "platform/defaults/user_defaults.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"
#include "platform/sim/log.h"

namespace orvane_test {
namespace {

using orvane::ShortcutName;
constexpr std::uint16_t kF1 = 122;
constexpr std::uint16_t kF2 = 120;
constexpr std::uint16_t kEscape = 53;

void record(const std::string& name, std::uint16_t key, int carbonModifiers = 0) {
  platform::GlobalShortcuts::setShortcut(name, platform::Shortcut{key, carbonModifiers});
}

TEST(ShortcutNames, EightyOneNamesThirtySixRepeatableSpelledAsStored) {
  auto all = orvane::allCases<ShortcutName>();
  ASSERT_EQ(all.size(), 81u);
  EXPECT_EQ(all.back(), ShortcutName::none);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), orvane::isRepeatable), 36);
  EXPECT_EQ(orvane::rawValue(ShortcutName::contrastsDown), "contrastsDown");
  EXPECT_EQ(orvane::initRawValue<ShortcutName>("contrastsDown"), ShortcutName::contrastsDown);
  EXPECT_FALSE(orvane::initRawValue<ShortcutName>("contrastDown"));
  for (auto name : all) EXPECT_EQ(orvane::initRawValue<ShortcutName>(orvane::rawValue(name)), name);

  auto order = orvane::registrationOrder();
  ASSERT_EQ(order.size(), 80u);
  std::set<ShortcutName> unique(order.begin(), order.end());
  EXPECT_EQ(unique.size(), 80u);
  EXPECT_FALSE(unique.count(ShortcutName::none));
  auto matcher = orvane::matcherOrder();
  auto pos = [&](ShortcutName n) { return std::find(matcher.begin(), matcher.end(), n) - matcher.begin(); };
  EXPECT_LT(pos(ShortcutName::backlightOn), pos(ShortcutName::backlightOff));
}

class KeyboardTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    platform::sim::setLogEcho([this](const std::string& m) {
      if (m.starts_with("Keyboard step ")) steps.emplace_back(platform::secondsSinceReferenceDate(), m);
    });
  }
  void TearDown() override {
    platform::sim::setLogEcho(nullptr);
    AppTest::TearDown();
  }
  // Step times relative to `start`, to the millisecond.
  std::vector<double> stepTimes(double start) const {
    std::vector<double> out;
    for (auto& [t, m] : steps) out.push_back(std::round((t - start) * 1000) / 1000);
    return out;
  }
  std::vector<std::pair<double, std::string>> steps;
};

std::vector<platform::sim::ShortcutHandlerRecord> expectedRegistrations() {
  std::vector<platform::sim::ShortcutHandlerRecord> out;
  for (auto name : orvane::registrationOrder()) {
    out.push_back({std::string(orvane::rawValue(name)), false});
    if (orvane::isRepeatable(name)) out.push_back({std::string(orvane::rawValue(name)), true});
  }
  return out;
}

TEST_F(KeyboardTest, PassRegistersTheHandlersOnceInOrderAndTheMenuHandsTheKeysOver) {
  launchApp();
  const auto expected = expectedRegistrations();
  ASSERT_EQ(expected.size(), 116u);
  EXPECT_EQ(platform::sim::registeredShortcutHandlers(), expected);

  orvane::menuWillOpen();
  EXPECT_TRUE(platform::sim::registeredShortcutHandlers().empty());
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 1);
  forcedPass();  // a pass while the menu is open registers them
  orvane::menuDidClose();
  EXPECT_EQ(platform::sim::registeredShortcutHandlers(), expected);  // still once each
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), 0);

  record("brightnessUp", kF2);
  platform::sim::pressKey(kF2);
  advance(0);
  EXPECT_EQ(steps.size(), 1u);
}

TEST_F(KeyboardTest, RecordingsAreFoundUnderTheirStoredNamesOnly) {
  launchApp();
  record("contrastDown", kF1);
  record("none", kF2);
  platform::sim::pressKey(kF1);
  platform::sim::pressKey(kF2);
  advance(0);
  EXPECT_TRUE(steps.empty());
  record("contrastsDown", kF1);
  platform::sim::pressKey(kF1);
  advance(0);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].second, "Keyboard step changeContrast up false fine false (stand-in) ");
}

struct RepeatCase {
  std::optional<int> initialKeyRepeat, keyRepeat;
  double initial, interval;
};

TEST_F(KeyboardTest, HeldShortcutStepsAtTheSystemsRepeatRateUpToTheLimit) {
  for (const RepeatCase& c : {RepeatCase{std::nullopt, std::nullopt, 0.21, 0.028}, RepeatCase{25, std::nullopt, 0.35, 0.028},
                              RepeatCase{10, 6, 0.21, 0.084}}) {
    steps.clear();
    startMachine();
    orvane::resetAppGlobals();
    platform::sim::setLogEcho([this](const std::string& m) {
      if (m.starts_with("Keyboard step ")) steps.emplace_back(platform::secondsSinceReferenceDate(), m);
    });
    if (c.initialKeyRepeat) platform::UserDefaults::global().set("InitialKeyRepeat", *c.initialKeyRepeat);
    if (c.keyRepeat) platform::UserDefaults::global().set("KeyRepeat", *c.keyRepeat);
    launchApp();
    record("brightnessUp", kF2);
    const double start = platform::secondsSinceReferenceDate();
    platform::sim::holdKey(kF2, 20.0);
    advance(20.0);
    auto times = stepTimes(start);
    ASSERT_EQ(times.size(), 101u);
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], c.initial);
    EXPECT_NEAR(times[2], c.initial + c.interval, 1e-9);
    EXPECT_NEAR(times[100], c.initial + 99 * c.interval, 1e-9);
  }
  // With no settings the 101st step comes at 2.982 s; the call at 3.010 s ends the hold.
}

TEST_F(KeyboardTest, QuickPressSecondKeyAndPendingReconfiguration) {
  launchApp();
  record("brightnessUp", kF2);
  record("volumeUp", kF1);
  double start = platform::secondsSinceReferenceDate();
  platform::sim::pressKey(kF2);
  advance(1.0);
  EXPECT_EQ(stepTimes(start), std::vector<double>{0});

  // Volume up pressed while brightness up is held: a fresh hold with its own initial delay.
  steps.clear();
  start = platform::secondsSinceReferenceDate();
  platform::sim::keyDown(kF2);
  advance(0.1);
  platform::sim::keyDown(kF1);
  advance(0.3);
  platform::sim::keyUp(kF1);
  platform::sim::keyUp(kF2);
  advance(1.0);
  std::vector<std::string> kinds;
  for (auto& [t, m] : steps) kinds.push_back(m.substr(14, 12));
  EXPECT_EQ(stepTimes(start), (std::vector<double>{0, 0.1, 0.31, 0.338, 0.366, 0.394}));
  EXPECT_EQ(kinds[0], "changeBright");
  EXPECT_EQ(kinds[1], "changeVolume");

  // A press while a reconfiguration is pending performs no step.
  steps.clear();
  orvane::app->configureWithToken(0, orvane::AppDelegate::ForcePass::no, orvane::AppDelegate::FullPass::no);
  platform::sim::pressKey(kF2);
  advance(0);
  EXPECT_TRUE(steps.empty());
}

TEST_F(KeyboardTest, LocalMatcherWithTheMenuOpen) {
  launchApp();
  record("brightnessDown", kF1, platform::CarbonModifier::control);
  orvane::menuWillOpen();
  platform::sim::pressKey(kF1);  // plain F1 matches Control-F1
  platform::sim::pressKey(kEscape);
  advance(0);
  ASSERT_EQ(steps.size(), 1u);
  auto d = platform::sim::eventDeliveries();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_TRUE(d[0].consumedByHandler);     // F1 down: the matcher took it
  EXPECT_TRUE(d[1].reachedApplication);    // key ups are not the monitor's
  EXPECT_TRUE(d[2].reachedApplication);    // Escape goes on to the menu
  orvane::app->isSleep = true;
  platform::sim::pressKey(kF1);
  advance(0);
  EXPECT_TRUE(platform::sim::eventDeliveries()[4].reachedApplication);
  EXPECT_EQ(steps.size(), 1u);
}

TEST(CarbonMonitor, StartTwiceKeepsOneHandlerAndAnEmptySetInstallsNothing) {
  using T = orvane::CarbonLocalEventMonitor::EventType;
  orvane::CarbonLocalEventMonitor monitor({T::keyDown}, orvane::CarbonLocalEventMonitor::Target::application, [](const platform::Event&) { return true; });
  const int before = platform::sim::installedCarbonHandlerCount();
  monitor.start().start();
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), before + 1);
  monitor.stop();
  monitor.stop();
  EXPECT_EQ(platform::sim::installedCarbonHandlerCount(), before);
  orvane::CarbonLocalEventMonitor empty({}, orvane::CarbonLocalEventMonitor::Target::eventDispatcher, [](const platform::Event&) { return true; });
  empty.start();
  EXPECT_FALSE(empty.eventHandler);
  platform::CarbonEvent key{platform::kEventClassKeyboard, platform::CarbonEventKind::rawKeyDown, {}};
  EXPECT_EQ(orvane::carbonLocalEventHandler(nullptr, &key, &monitor), platform::noErr);
  EXPECT_EQ(orvane::carbonLocalEventHandler(nullptr, nullptr, &monitor), platform::noErr);
}

}  // namespace
}  // namespace orvane_test
