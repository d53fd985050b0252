// The media keys: the tap's decoding and its run-loop thread, the target
// displays, media-application arbitration and the on-screen display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "support/app_fixture.h"
#include "base/audio.h"
#include "base/prefs.h"
#include "controls/controller.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_targets.h"
#include "keyboard/media_application_watcher.h"
#include "keyboard/presslane.h"
#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/sim/input.h"
#include "platform/sim/log.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/sim/widgets.h"
#include "platform/system/osd_manager.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/window.h"
#include "support/recorded.h"
#include "support/lookups.h"
#include "ui/native_osd.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::KeyEvent;
using orvane::MediaKey;
namespace sim = platform::sim;
namespace Flag = platform::ModifierFlag;
constexpr std::uint32_t kBuiltIn = 1, kNorvik = 2, kHelmar = 3, kTevra = 4;

TEST(MediaKeyDecoding, SystemEventsAndKeyCodes) {
  struct Case {
    std::int64_t data1;
    KeyEvent expected;
  };
  const Case cases[] = {
      {0x00010A00, {1, 0x0A00, true, false}},
      {0x00010B00, {1, 0x0B00, false, false}},
      {0x00010A01, {1, 0x0A01, true, true}},
      {0x7FFF00070A00, {7, 0x0A00, true, false}},  // only the low 32 bits count
  };
  for (const auto& c : cases) EXPECT_EQ(orvane::decodeSystemKeyEvent(c.data1), c.expected) << std::hex << c.data1;
  EXPECT_EQ(orvane::mediaKeyForSystemKeyType(1), MediaKey::volumeDown);
  EXPECT_EQ(orvane::mediaKeyForSystemKeyType(16), MediaKey::playPause);
  for (int none : {4, 6, 8, 15, 21}) EXPECT_FALSE(orvane::mediaKeyForSystemKeyType(none)) << none;
  platform::Event fourth;
  fourth.type = platform::EventType::systemDefined;
  fourth.subtype = 8;
  fourth.data1 = platform::MediaKeyEvent::data1(4, true, false);
  EXPECT_FALSE(orvane::isMediaKeySystemEvent(fourth));
  fourth.data1 = platform::MediaKeyEvent::data1(7, true, false);
  EXPECT_TRUE(orvane::isMediaKeySystemEvent(fourth));
  fourth.subtype = 7;
  EXPECT_FALSE(orvane::isMediaKeySystemEvent(fourth));

  EXPECT_EQ(orvane::mediaKeyForKeyCode(145), MediaKey::brightnessDown);
  EXPECT_EQ(orvane::mediaKeyForKeyCode(144), MediaKey::brightnessUp);
  orvane::alternativeKeysEnabled = false;
  EXPECT_FALSE(orvane::mediaKeyForKeyCode(107));
  orvane::alternativeKeysEnabled = true;
  EXPECT_EQ(orvane::mediaKeyForKeyCode(107), MediaKey::brightnessDown);
  EXPECT_EQ(orvane::mediaKeyForKeyCode(113), MediaKey::brightnessUp);
}

class MediaKeysTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
  }
  void TearDown() override {
    orvane::alternativeKeysEnabled = true;
    AppTest::TearDown();
  }
  static void set(orvane::PrefKey key, platform::Value value, std::string_view suffix = {}) {
    orvane::prefs().set(orvane::prefsKey(key) + std::string(suffix), std::move(value));
  }
  static std::vector<std::uint32_t> ids(const std::vector<std::shared_ptr<orvane::Display>>& list) {
    std::vector<std::uint32_t> out;
    for (auto& d : list) out.push_back(d->identifier);
    return out;
  }
  // The default machine: the built-in display, two DDC monitors and a television.
  void launchDefault() {
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp();
    markSteps();
  }
  // Every brightness step shows one bezel on the display it stepped.
  void markSteps() { firstBezel_ = sim::osdShows().size(); }
  std::vector<sim::OSDShow> steps() const {
    auto all = sim::osdShows();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(firstBezel_, all.size())), all.end()};
  }
  std::size_t firstBezel_ = 0;
};

TEST_F(MediaKeysTest, TheTapRunsOnItsOwnQueueTakesWatchedKeysAndPassesTheRest) {
  launchDefault();
  auto& keyboard = *orvane::app->keyboard;
  ASSERT_TRUE(keyboard.presslane);
  auto taps = sim::eventTaps();
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].location, platform::EventTapLocation::session);
  EXPECT_EQ(taps[0].placement, platform::EventTapPlacement::headInsert);
  EXPECT_EQ(taps[0].mask, 0x4400u);
  EXPECT_EQ(taps[0].runLoop, "Presslane Runloop");
  EXPECT_TRUE(keyboard.presslane->interceptMediaKeys());
  // Default settings: the brightness keys are taken; the speakers keep the volume keys.
  EXPECT_EQ(keyboard.presslane->keysToWatch, (std::vector<MediaKey>{MediaKey::brightnessUp, MediaKey::brightnessDown}));

  sim::clearEventDeliveries();
  pointAt(kNorvik);
  sim::pressKey(145);                  // a keyboard that sends brightness down as a key code
  sim::pressMediaKey(4);               // key type 4: not a media key of the tap
  sim::pressMediaKey(0);               // volume up: not watched
  sim::pressMediaKey(2, Flag::control);  // brightness up with Control: the built-in display alone
  advance(0);
  auto d = sim::eventDeliveries();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[0].swallowedByTap, taps[0].id);
  EXPECT_FALSE(d[1].swallowedByTap);  // the key-up is not tapped
  EXPECT_TRUE(d[2].handledBySystem);
  EXPECT_TRUE(d[4].handledBySystem);
  EXPECT_EQ(d[6].swallowedByTap, taps[0].id);
  EXPECT_EQ(d[7].swallowedByTap, taps[0].id);  // a release is swallowed too
  // Down on the display under the pointer, then up on the built-in display alone.
  ASSERT_EQ(steps().size(), 2u);
  EXPECT_EQ(steps()[0].displayID, kNorvik);
  EXPECT_EQ(steps()[1].displayID, kBuiltIn);

  // F14 with the alternative keys switched off is an ordinary key.
  set(orvane::PrefKey::disableMediaKeyAlternativeKeys, true);
  keyboard.setupMediaKeys();
  sim::clearEventDeliveries();
  sim::pressKey(107);
  advance(0);
  EXPECT_FALSE(firstRecorded(sim::eventDeliveries(), "the event deliveries").swallowedByTap);
  EXPECT_FALSE(firstRecorded(sim::eventTaps(), "the event taps").valid) << "the previous tap was stopped";

  // The system disables the tap for a slow callback: the notice enables it again.
  const auto id = lastRecorded(sim::eventTaps(), "the event taps").id;
  ASSERT_TRUE(sim::disableEventTapByTimeout(id));
  advance(0);
  EXPECT_TRUE(lastRecorded(sim::eventTaps(), "the event taps").enabled);
  EXPECT_EQ(lastRecorded(sim::eventTaps(), "the event taps").timeouts, 1);
}

TEST_F(MediaKeysTest, CreationFailureIsWrittenOutAndLeavesTheKeysToTheSystem) {
  launchDefault();
  sim::setEventTapCreationFails(true);
  sim::clearStandardOutput();
  testing::internal::CaptureStdout();
  orvane::app->keyboard->setupMediaKeys();
  // The failure goes to the program's standard output through the platform,
  // never straight to the process's (which is the console's).
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(sim::standardOutput(), (std::vector<std::string>{"Event tap creation failed: is your application sandboxed?"}));
  sim::clearEventDeliveries();
  sim::pressMediaKey(2);
  advance(0);
  EXPECT_TRUE(firstRecorded(sim::eventDeliveries(), "the event deliveries").handledBySystem);
  EXPECT_TRUE(steps().empty());
}

TEST_F(MediaKeysTest, TargetDisplays) {
  launchDefault();
  auto& keyboard = *orvane::app->keyboard;
  using B = orvane::BuiltInOnly;
  using A = orvane::AllDisplays;
  pointAt(kBuiltIn);
  EXPECT_EQ(ids(keyboard.targetDisplays(B::no, A::yes)), (std::vector<std::uint32_t>{kNorvik, kHelmar, kTevra}));
  EXPECT_EQ(ids(keyboard.targetDisplays(B::yes, A::no)), (std::vector<std::uint32_t>{kBuiltIn}));
  pointAt(kHelmar);
  EXPECT_EQ(ids(keyboard.targetDisplays(B::no, A::no)), (std::vector<std::uint32_t>{kHelmar}));
  set(orvane::PrefKey::videoKeyboardControlTarget, 5);  // unknown: the pointer's display
  EXPECT_EQ(ids(keyboard.targetDisplays(B::no, A::no)), (std::vector<std::uint32_t>{kHelmar}));
  set(orvane::PrefKey::disableKeyboardControl, true, display(kBuiltIn)->prefsId());
  EXPECT_TRUE(keyboard.targetDisplays(B::yes, A::no).empty()) << "nothing falls back to another display";
  set(orvane::PrefKey::videoKeyboardControlTarget, 9);
  EXPECT_EQ(ids(keyboard.targetDisplays(B::yes, A::no)), (std::vector<std::uint32_t>{kNorvik, kHelmar, kTevra}));
  set(orvane::PrefKey::videoKeyboardControlTarget, 0);
  set(orvane::PrefKey::disableKeyboardControl, false, display(kBuiltIn)->prefsId());

  // Helmar mirrors Norvik: on the mirror that display alone, on the source the whole set.
  orvane::configureMirror(kNorvik, kHelmar);
  advance(2.0);
  pointAt(kNorvik);
  EXPECT_EQ(ids(keyboard.targetDisplays(B::no, A::no)), (std::vector<std::uint32_t>{kNorvik, kHelmar}));
  sim::setMouseLocation(platform::Point{-100000, -100000});
  EXPECT_TRUE(keyboard.targetDisplays(B::no, A::no).empty());

  // Audio targets by the output device's name: digits, spaces and parentheses do not count, case does.
  set(orvane::PrefKey::audioKeyboardControlTarget, 3);
  set(orvane::PrefKey::audioDeviceNameOverride, "Orla", display(kTevra)->prefsId());
  set(orvane::PrefKey::audioDeviceNameOverride, "", display(kBuiltIn)->prefsId());
  orvane::Audio::deviceName = "Orla (2)";
  EXPECT_EQ(ids(keyboard.audioTargetDisplays()), (std::vector<std::uint32_t>{kTevra}));
  orvane::Audio::deviceName = "orla";
  EXPECT_TRUE(keyboard.audioTargetDisplays().empty());
  orvane::Audio::deviceName = display(kBuiltIn)->rawName + " 2";
  EXPECT_EQ(ids(keyboard.audioTargetDisplays()), (std::vector<std::uint32_t>{kBuiltIn})) << "an empty override";

  // Whether the tap takes the volume keys.
  struct Mode {
    int mode;
    bool virtualMainVolume;
    bool expected;
  };
  orvane::Audio::deviceName = "Orla";
  for (auto [mode, virtualVolume, expected] : {Mode{3, true, true}, Mode{2, true, true}, Mode{0, true, false},
                                               Mode{0, false, true}, Mode{1, false, false}}) {
    set(orvane::PrefKey::audioMediaKeyAssumeControlMode, mode);
    orvane::Audio::hasVirtualMainVolume = virtualVolume;
    EXPECT_EQ(keyboard.audioKeysNeeded(), expected) << mode << " " << virtualVolume;
  }
}

// The displays a keyboard command acts on. Each row differs from the base (the
// pointer on the 27" monitor, "videoKeyboardControlTarget" 0, no modifier,
// every display under keyboard control, no stream) in one thing; the app's
// virtual display "Side" is connected throughout.
TEST_F(MediaKeysTest, TargetDisplaysByModifierSettingAndStream) {
  launchDefault();
  auto dummy = connectNamedDummy("Side");
  ASSERT_TRUE(dummy);
  const std::uint32_t kSide = dummy->virtualDisplay->displayID();
  ASSERT_TRUE(display(kSide)->isDummy);
  auto& keyboard = *orvane::app->keyboard;
  using B = orvane::BuiltInOnly;
  using A = orvane::AllDisplays;
  using Ids = std::vector<std::uint32_t>;
  struct Case {
    const char* what;
    int setting;
    B builtInOnly;
    A all;
    std::uint32_t disabled;  // the display with "disableKeyboardControl"; 0: none
    std::uint32_t streamTo;  // the display showing the 27" monitor's full-screen stream; 0: none
    Ids expected;
  };
  const Case cases[] = {
      {"the base: the display under the pointer", 0, B::no, A::no, 0, 0, {kNorvik}},
      {"an unknown setting acts as 0", 5, B::no, A::no, 0, 0, {kNorvik}},
      {"setting 1: the main screen's display", 1, B::no, A::no, 0, 0, {kBuiltIn}},
      {"setting 9: every present display", 9, B::no, A::no, 0, 0, {kBuiltIn, kNorvik, kHelmar, kTevra, kSide}},
      {"setting 9 leaves a display out of keyboard control", 9, B::no, A::no, kHelmar, 0,
       {kBuiltIn, kNorvik, kTevra, kSide}},
      {"setting 9 overrides the built-in-only modifier", 9, B::yes, A::no, 0, 0,
       {kBuiltIn, kNorvik, kHelmar, kTevra, kSide}},
      {"setting 9 overrides the all modifier", 9, B::no, A::yes, 0, 0, {kBuiltIn, kNorvik, kHelmar, kTevra, kSide}},
      {"built-in only", 0, B::yes, A::no, 0, 0, {kBuiltIn}},
      {"built-in only on the main-screen setting", 1, B::yes, A::no, 0, 0, {kBuiltIn}},
      {"built-in only, the built-in display out of keyboard control", 0, B::yes, A::no, kBuiltIn, 0, {}},
      {"built-in only wins over all", 0, B::yes, A::yes, 0, 0, {kBuiltIn}},
      {"all: neither built-in nor virtual", 0, B::no, A::yes, 0, 0, {kNorvik, kHelmar, kTevra}},
      {"all, one out of keyboard control", 0, B::no, A::yes, kTevra, 0, {kNorvik, kHelmar}},
      {"the display under the pointer out of keyboard control", 0, B::no, A::no, kNorvik, 0, {}},
      {"another display out of keyboard control", 0, B::no, A::no, kHelmar, 0, {kNorvik}},
      {"the stream's target follows", 0, B::no, A::no, 0, kHelmar, {kNorvik, kHelmar}},
      {"the stream's target out of keyboard control", 0, B::no, A::no, kHelmar, kHelmar, {kNorvik}},
      {"a stream onto an unknown display", 0, B::no, A::no, 0, 99, {kNorvik}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set(orvane::PrefKey::videoKeyboardControlTarget, c.setting);
    for (std::uint32_t id : {kBuiltIn, kNorvik, kHelmar, kTevra, kSide})
      set(orvane::PrefKey::disableKeyboardControl, id == c.disabled, display(id)->prefsId());
    orvane::streamWindows(*display(kNorvik)).fullScreenWindowTargetDisplayID = c.streamTo;
    pointAt(kNorvik);
    EXPECT_EQ(ids(keyboard.targetDisplays(c.builtInOnly, c.all)), c.expected);
  }
  orvane::streamWindows(*display(kNorvik)).fullScreenWindowTargetDisplayID = 0;
  for (std::uint32_t id : {kBuiltIn, kNorvik, kHelmar, kTevra, kSide})
    set(orvane::PrefKey::disableKeyboardControl, false, display(id)->prefsId());
  set(orvane::PrefKey::videoKeyboardControlTarget, 0);

  // The modifiers of a brightness key: Control alone the built-in display,
  // Control with Command every external one, anything else the display under
  // the pointer. Each stepped display shows its bezel.
  struct Press {
    std::uint64_t modifiers;
    Ids stepped;
  };
  const Press presses[] = {
      {0, {kNorvik}},
      {Flag::command, {kNorvik}},
      {Flag::shift, {kNorvik}},
      {Flag::control, {kBuiltIn}},
      {Flag::control | Flag::shift, {kBuiltIn}},
      {Flag::control | Flag::command, {kNorvik, kHelmar, kTevra}},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.modifiers);
    pointAt(kNorvik);
    markSteps();
    keyboard.handleMediaKey(MediaKey::brightnessDown, KeyEvent{3, 0, true, false}, p.modifiers);
    Ids stepped;
    for (const auto& show : steps()) stepped.push_back(show.displayID);
    std::sort(stepped.begin(), stepped.end());
    EXPECT_EQ(stepped, p.stepped);
  }

  // The source of a mirror set brings its mirror; a stream onto that mirror adds it only once.
  orvane::configureMirror(kNorvik, kHelmar);
  advance(2.0);
  orvane::streamWindows(*display(kNorvik)).fullScreenWindowTargetDisplayID = kHelmar;
  pointAt(kNorvik);
  EXPECT_EQ(ids(keyboard.targetDisplays(B::no, A::no)), (Ids{kNorvik, kHelmar}));
}

TEST_F(MediaKeysTest, OptionOpensAPaneMuteTogglesOncePerHoldAndTheSettingsChooseTheKeys) {
  launchDefault();
  auto& keyboard = *orvane::app->keyboard;
  pointAt(kNorvik);
  entryAt(display(kNorvik)->controller, orvane::Control::combinedBrightness, "controller")
      ->setValue(orvane::Control::combinedBrightness, 0.5f, orvane::Controller::Transition::instant);
  markSteps();
  keyboard.handleMediaKey(MediaKey::brightnessUp, KeyEvent{2, 0, true, false}, Flag::option | Flag::capsLock);
  ASSERT_FALSE(sim::openedItems().empty());
  EXPECT_EQ(lastRecorded(sim::openedItems(), "the opened items").target, "/System/Library/PreferencePanes/Displays.prefPane");
  EXPECT_TRUE(steps().empty());
  keyboard.handleMediaKey(MediaKey::brightnessUp, KeyEvent{2, 0, true, false}, Flag::option | Flag::shift);
  ASSERT_EQ(steps().size(), 1u);
  EXPECT_EQ(steps()[0].filledChiclets, 3300) << "a fine step: 0.5 to 33 of 64";
  keyboard.handleMediaKey(MediaKey::volumeUp, KeyEvent{0, 0, true, true}, Flag::option);
  EXPECT_EQ(sim::openedItems().size(), 1u) << "a repeat is a step, not a pane request";

  // Mute: the audio targets are the displays under the pointer; the held key's repeats are ignored.
  pointAt(kNorvik);
  auto mute = entryAt(display(kNorvik)->controller, orvane::Control::mute, "controller");
  auto before = mute->getValue(orvane::Control::mute);
  keyboard.handleMediaKey(MediaKey::mute, KeyEvent{7, 0, true, false}, 0);
  keyboard.handleMediaKey(MediaKey::mute, KeyEvent{7, 0, true, true}, 0);
  advance(1.0);
  EXPECT_NE(mute->getValue(orvane::Control::mute), before);
  keyboard.handleMediaKey(MediaKey::mute, std::nullopt, std::nullopt);  // no event counts as a press
  advance(1.0);
  EXPECT_EQ(mute->getValue(orvane::Control::mute), before);

  // Volume keys taken, mute left to the system.
  set(orvane::PrefKey::audioMediaKeyAssumeControlMode, 2);
  set(orvane::PrefKey::audioMediaDoNotUseMute, true);
  keyboard.setupMediaKeys();
  EXPECT_EQ(keyboard.presslane->keysToWatch, (std::vector<MediaKey>{MediaKey::brightnessUp, MediaKey::brightnessDown,
                                                                    MediaKey::volumeUp, MediaKey::volumeDown}));
  // Nothing to take: no tap is made and the last one stays stopped.
  set(orvane::PrefKey::videoMediaKeyAssumeControlMode, 1);
  set(orvane::PrefKey::audioMediaKeyAssumeControlMode, 1);
  const auto tapCount = sim::eventTaps().size();
  keyboard.setupMediaKeys();
  EXPECT_EQ(sim::eventTaps().size(), tapCount);
  EXPECT_FALSE(lastRecorded(sim::eventTaps(), "the event taps").valid);
}

TEST_F(MediaKeysTest, ArbitrationAnswersOtherTapsRefusesMalformedNamesAndRestartsForPlayers) {
  launchDefault();
  auto lane = orvane::app->keyboard->presslane;
  ASSERT_TRUE(lane);
  auto& watcher = *lane->mediaApplicationWatcher;
  ASSERT_FALSE(sim::distributedPosts().empty());
  EXPECT_EQ(lastRecorded(sim::distributedPosts(), "the distributed notifications").name, "PresslaneDidStart");
  EXPECT_EQ(lastRecorded(sim::distributedPosts(), "the distributed notifications").object, platform::bundleIdentifier());

  const auto posts = sim::distributedPostCount();
  sim::postDistributedAsOtherApplication("PresslaneDidStart", "com.example.player");
  advance(0);
  EXPECT_TRUE(watcher.dynamicWhitelist.count("com.example.player"));
  ASSERT_EQ(sim::distributedPostCount(), posts + 1);
  EXPECT_EQ(lastRecorded(sim::distributedPosts(), "the distributed notifications").name, "PresslaneReply");
  sim::postDistributedAsOtherApplication("PresslaneDidStart", platform::bundleIdentifier());
  sim::postDistributedAsOtherApplication("PresslaneReply", std::nullopt);
  for (const char* bad : {"", "noDots", "a..b", "com.example.$(rm -rf)", ".com.x"})
    sim::postDistributedAsOtherApplication("PresslaneDidStart", std::string(bad));
  advance(0);
  EXPECT_EQ(sim::distributedPostCount(), posts + 1) << "no answer to itself or to malformed names";
  EXPECT_EQ(watcher.dynamicWhitelist.size(), 1u);
  for (int i = 0; i < 100; ++i) sim::postDistributedAsOtherApplication("PresslaneReply", "com.example.p" + std::to_string(i));
  advance(0);
  EXPECT_EQ(watcher.dynamicWhitelist.size(), 64u);

  // Activations keep the list in order, once each; a player's launch restarts the tap.
  sim::launchApplication("com.spotify.client");
  advance(0);
  EXPECT_EQ(sim::eventTaps().size(), 2u);
  EXPECT_FALSE(firstRecorded(sim::eventTaps(), "the event taps").valid);
  EXPECT_TRUE(entryAt(sim::eventTaps(), 1, "event tap").valid);
  EXPECT_EQ(entryAt(sim::eventTaps(), 1, "event tap").runLoop, "Presslane Runloop");
  sim::activateApplication("com.spotify.client");
  sim::activateApplication("com.spotify.client");
  advance(0);
  ASSERT_EQ(watcher.mediaApps.size(), 1u);
  EXPECT_EQ(watcher.mediaApps[0]->bundleIdentifier, "com.spotify.client");
  EXPECT_TRUE(lane->interceptMediaKeys()) << "no playback key is watched";
  sim::terminateApplication("com.spotify.client");
  advance(0);
  EXPECT_TRUE(watcher.mediaApps.empty());

  // A stopped watcher answers nobody.
  lane->stop();
  const auto afterStop = sim::distributedPostCount();
  sim::postDistributedAsOtherApplication("PresslaneDidStart", "com.example.late");
  advance(0);
  EXPECT_EQ(sim::distributedPostCount(), afterStop);
}

TEST_F(MediaKeysTest, OnScreenDisplay) {
  launchDefault();
  sim::setOSDAvailable(true);
  const auto shows = sim::osdShows().size();
  orvane::NativeOSD::show({.displayID = kNorvik, .control = orvane::Control::hardwareBrightness, .value = 32});
  // A value that is not a level is clamped before it becomes chiclets.
  for (float bad : {-5.0f, 1e30f, std::nanf("")})
    orvane::NativeOSD::show({.displayID = kNorvik, .control = orvane::Control::volume, .value = bad});
  orvane::NativeOSD::showImage(kNorvik, orvane::Control::volume, std::nullopt);
  auto all = sim::osdShows();
  ASSERT_EQ(all.size(), shows + 5);
  const auto& first = all[shows];
  EXPECT_EQ(first.image, platform::OSDImageNumber::brightness);
  EXPECT_EQ(first.filledChiclets, 3200);
  EXPECT_EQ(first.totalChiclets, 6400);
  EXPECT_EQ(first.priority, 500);
  EXPECT_EQ(first.msecUntilFade, 1000);
  EXPECT_EQ(all[shows + 1].filledChiclets, 0);
  EXPECT_EQ(all[shows + 1].image, platform::OSDImageNumber::volume);
  EXPECT_EQ(all[shows + 2].filledChiclets, 6400);
  EXPECT_EQ(all[shows + 3].filledChiclets, 0);
  EXPECT_FALSE(all[shows + 4].withLevel);
  EXPECT_EQ(all[shows + 4].image, platform::OSDImageNumber::volume);

  // A contrast step: no system image, the own icon 121 points wide at the bezel's place.
  auto iconWindows = [] {
    std::vector<std::shared_ptr<platform::Window>> out;
    for (auto& w : sim::openWindows())
      if (w->isVisible() && std::dynamic_pointer_cast<platform::ImageView>(w->contentView())) out.push_back(w);
    return out;
  };
  orvane::NativeOSD::dismissAllWindows();
  advance(3.0);
  orvane::NativeOSD::show({.displayID = kHelmar, .control = orvane::Control::contrast, .value = 10});
  EXPECT_EQ(lastRecorded(sim::osdShows(), "the bezels shown").image, platform::OSDImageNumber::none);
  auto windows = iconWindows();
  ASSERT_EQ(windows.size(), 1u);
  auto screen = orvane::screenForDisplayID(kHelmar);
  ASSERT_TRUE(screen);
  const auto frame = windows[0]->frame();
  EXPECT_EQ(frame.size.width, 121);
  EXPECT_DOUBLE_EQ(frame.origin.x, screen->frame.minX() + screen->frame.size.width / 2 - 60.5 + 0.5);
  EXPECT_DOUBLE_EQ(frame.origin.y, screen->frame.minY() + 254 - 60.5);
  EXPECT_EQ(std::dynamic_pointer_cast<platform::ImageView>(windows[0]->contentView())->image->name,
            "circle.righthalf.fill");
  EXPECT_EQ(windows[0]->level, platform::WindowLevel::shielding);

  // A second step on the same display orders the first window out at once; another display's stays.
  orvane::NativeOSD::show({.displayID = kHelmar, .control = orvane::Control::contrast, .value = 12});
  orvane::NativeOSD::show({.displayID = kNorvik, .control = orvane::Control::gamma, .value = 12});
  EXPECT_FALSE(windows[0]->isVisible());
  auto shown = iconWindows();
  EXPECT_EQ(shown.size(), 2u);
  shown.push_back(windows[0]);
  // After the delay and the fade every window is closed, and the app keeps it with its closed windows.
  advance(2.5);
  EXPECT_TRUE(iconWindows().empty());
  for (const auto& w : shown) {
    EXPECT_TRUE(w->isClosed());
    const auto& closed = orvane::app->closedWindows;
    EXPECT_NE(std::find(closed.begin(), closed.end(), w), closed.end());
  }
  EXPECT_EQ(orvane::NativeOSD::iconWindowCount(), 0u);
  EXPECT_EQ(orvane::NativeOSD::textWindowCount(), 0u);
}

// On real threads: the tap's run loop serves it from the "Presslane Runloop"
// queue, each key waits for the main thread's decision, and a stopped tap
// frees its thread.
class RealTap : public FreshMachine {
 protected:
  void SetUp() override {
    startMachine(false);
    sim::setAccessibilityTrusted(true);  // as a tap on keys needs
  }
};

struct Recorder : orvane::PresslaneDelegate {
  std::mutex mutex;
  std::vector<std::string> seen;
  void handleMediaKey(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t>) override {
    std::lock_guard lock(mutex);
    seen.push_back(std::string(orvane::rawValue(key)) + (event && event->keyPressed ? " down" : " up") +
                   (platform::isMainThread() ? " on main" : " off main"));
  }
};

TEST_F(RealTap, KeysReachTheDelegateOnTheMainThreadAndStopFreesTheTapThread) {
  auto recorder = std::make_shared<Recorder>();
  auto lane = orvane::Presslane::create(recorder, orvane::KeyPressMode::keyDownAndUp, {MediaKey::volumeUp}, true);
  lane->start();
  for (int i = 0; i < 400 && !lane->internals->runLoop(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(lane->internals->runLoop());
  std::thread person([&] {
    sim::pressMediaKey(platform::SystemKeyType::soundUp);
    sim::pressMediaKey(platform::SystemKeyType::soundDown);
    for (int i = 0; i < 400; ++i) {
      auto d = sim::eventDeliveries();
      if (d.size() == 4 && std::all_of(d.begin(), d.end(), [](auto& e) { return e.done; })) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    platform::mainQueue().async([] { platform::stopMainLoop(); });
  });
  platform::runMainLoop();
  person.join();
  {
    std::lock_guard lock(recorder->mutex);
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"volumeUp down on main", "volumeUp up on main"}));
  }
  auto d = sim::eventDeliveries();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_TRUE(d[0].swallowedByTap);
  EXPECT_TRUE(d[2].handledBySystem);
  auto queue = *lane->internals->runLoopQueue;
  lane->stop();
  bool free = false;
  queue.sync([&] { free = true; });
  EXPECT_TRUE(free);
  EXPECT_FALSE(lastRecorded(sim::eventTaps(), "the event taps").valid);
  lane.reset();  // the tap object goes; nothing on its thread reaches it any more
}

}  // namespace
}  // namespace orvane_test
