/*
 * Tests for the global shortcut store and the simulated key dispatch. A recorded shortcut is kept
 * as JSON in user defaults under a key prefix plus its name. Handlers registered by name run when
 * a simulated press or release matches that name's recorded key code and modifiers. The press and
 * release helpers return how many handlers ran.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/defaults/user_defaults.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

// Counts checked at the end of a test, such as seven registrations, assume each test starts with
// none recorded.
class Shortcuts : public orvane_test::FreshMachine {};

// These key codes are passed as they stand to the simulated key events; the tests only need the
// two to differ.
constexpr int kF1 = 122;
constexpr int kF2 = 120;

TEST_F(Shortcuts, RecordedShortcutIsStoredAsJSONUnderThePrefix) {
  GlobalShortcuts::setShortcut("brightnessUp", Shortcut{kF2, CarbonModifier::control | CarbonModifier::option});
  auto stored = UserDefaults::standard().stringForKey(std::string(kShortcutDefaultsPrefix) + "brightnessUp");
  ASSERT_TRUE(stored);
  auto json = nlohmann::json::parse(*stored);
  // The stored JSON holds the key code and the combined modifier bits, and control with option
  // gives 0x1800 here.
  EXPECT_EQ(json, (nlohmann::json{{"carbonKeyCode", kF2}, {"carbonModifiers", 0x1800}}));
  EXPECT_EQ(GlobalShortcuts::shortcut("brightnessUp"), (Shortcut{kF2, 0x1800}));
  // Setting nullopt clears the recording, so the lookup then answers nothing.
  GlobalShortcuts::setShortcut("brightnessUp", std::nullopt);
  EXPECT_FALSE(GlobalShortcuts::shortcut("brightnessUp"));
}

TEST_F(Shortcuts, KeysRunTheHandlersOfMatchingNamesOnly) {
  GlobalShortcuts::setShortcut("brightnessUp", Shortcut{kF2, CarbonModifier::control});
  GlobalShortcuts::setShortcut("brightnessDown", Shortcut{kF1, CarbonModifier::control});
  std::vector<std::string> ran;
  GlobalShortcuts::onKeyDown("brightnessUp", [&] { ran.push_back("up down"); });
  GlobalShortcuts::onKeyUp("brightnessUp", [&] { ran.push_back("up up"); });
  GlobalShortcuts::onKeyDown("brightnessDown", [&] { ran.push_back("down down"); });
  // volumeUp has a handler but no recorded shortcut, so no key ever runs it.
  GlobalShortcuts::onKeyDown("volumeUp", [&] { ran.push_back("never recorded"); });

  // Only the exact modifier set matches, so adding shift or dropping control runs no handler.
  EXPECT_EQ(sim::pressShortcutKey(kF2, CarbonModifier::control), 1);
  EXPECT_EQ(sim::pressShortcutKey(kF2, CarbonModifier::control | CarbonModifier::shift), 0);
  EXPECT_EQ(sim::pressShortcutKey(kF2, 0), 0);
  EXPECT_EQ(sim::releaseShortcutKey(kF2, CarbonModifier::control), 1);
  EXPECT_EQ(sim::pressShortcutKey(kF1, CarbonModifier::control), 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"up down", "up up", "down down"}));

  // The recordings stay, but with no handlers left the press runs nothing and the list keeps its
  // three entries.
  GlobalShortcuts::removeAllHandlers();
  EXPECT_EQ(sim::pressShortcutKey(kF2, CarbonModifier::control), 0);
  EXPECT_EQ(ran.size(), 3u);
}

// Handlers run in the order they were registered, across names, and the
// library keeps a record of what is registered now.
TEST_F(Shortcuts, HandlersRunInRegistrationOrderAndRegistrationsAreRecorded) {
  // All three names share one shortcut, so a single press reaches every handler.
  for (const char* name : {"zeta", "alpha", "mid"}) GlobalShortcuts::setShortcut(name, Shortcut{kF1, 0});
  std::vector<std::string> ran;
  for (const char* name : {"zeta", "alpha", "mid"}) {
    GlobalShortcuts::onKeyDown(name, [&ran, name] { ran.push_back(name); });
    GlobalShortcuts::onKeyUp(name, [&ran, name] { ran.push_back(std::string(name) + " up"); });
  }
  GlobalShortcuts::onKeyDown("alpha", [&ran] { ran.push_back("alpha again"); });
  // The press runs four key-down handlers, one per name plus alpha's second, and the release runs
  // the three key-up handlers.
  EXPECT_EQ(sim::pressShortcutKey(kF1, 0), 4);
  EXPECT_EQ(sim::releaseShortcutKey(kF1, 0), 3);
  EXPECT_EQ(ran, (std::vector<std::string>{"zeta", "alpha", "mid", "alpha again", "zeta up", "alpha up", "mid up"}));
  // The record lists each registration in order, with true marking a key-up handler.
  EXPECT_EQ(sim::registeredShortcutHandlers(),
            (std::vector<sim::ShortcutHandlerRecord>{{"zeta", false},
                                                     {"zeta", true},
                                                     {"alpha", false},
                                                     {"alpha", true},
                                                     {"mid", false},
                                                     {"mid", true},
                                                     {"alpha", false}}));
  GlobalShortcuts::removeAllHandlers();
  EXPECT_TRUE(sim::registeredShortcutHandlers().empty());
  // The counters outlive the removal: seven registrations (six in the loop plus "alpha again") and
  // one removal.
  EXPECT_EQ(sim::shortcutRegistrationCount(), 7);
  EXPECT_EQ(sim::shortcutRemoveAllCount(), 1);
}

TEST_F(Shortcuts, UnreadableRecordingIsLoggedAndKept) {
  const std::string key = std::string(kShortcutDefaultsPrefix) + "mute";
  // The three unreadable forms are broken JSON, a key code given as text, and an array instead of
  // an object.
  for (const char* bad : {"{not json", "{\"carbonKeyCode\": \"F1\", \"carbonModifiers\": 0}", "[1, 2]"}) {
    UserDefaults::standard().set(key, bad);
    EXPECT_FALSE(GlobalShortcuts::shortcut("mute")) << bad;
    // The unreadable text stays in defaults as it was written.
    EXPECT_EQ(UserDefaults::standard().stringForKey(key), bad);
  }
  EXPECT_TRUE(loggedContains("Recorded shortcut mute cannot be read"));
  GlobalShortcuts::onKeyDown("mute", [] { ADD_FAILURE() << "an unreadable shortcut ran"; });
  // No shortcut could be read for mute, so the press runs none of its handlers.
  EXPECT_EQ(sim::pressShortcutKey(kF1, 0), 0);
}

}  // namespace
