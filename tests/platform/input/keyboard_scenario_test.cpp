#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/clock.h"
#include "platform/defaults/user_defaults.h"
#include "platform/input/carbon_events.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "support/input_test_support.h"
#include "support/fresh_machine.h"
#include "support/recorded.h"

using namespace platform;

namespace orvane_test {
namespace {

constexpr std::uint16_t kF2 = 120;
constexpr std::uint16_t kF15 = 113;
constexpr std::uint16_t kEscape = 53;
constexpr EventMask kKeys = eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp);
constexpr EventMask kMedia = eventMaskBit(EventType::systemDefined);

// A Carbon handler that records the kinds it sees and answers a fixed status.
struct Handler {
  OSStatus answer = eventNotHandledErr;
  std::vector<std::pair<std::uint32_t, double>> kinds;
  std::optional<std::uint16_t> currentKeyCode;  // the app's current event, seen from the handler
  static OSStatus proc(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<Handler*>(data);
    self->kinds.emplace_back(event->eventKind, secondsSinceReferenceDate());
    if (auto current = currentEvent()) self->currentKeyCode = current->keyCode;
    return self->answer;
  }
  std::optional<EventHandlerRef> install(EventTargetRef target = GetApplicationEventTarget()) {
    return InstallEventHandler(target, &Handler::proc,
                               {{kEventClassKeyboard, CarbonEventKind::rawKeyDown},
                                {kEventClassKeyboard, CarbonEventKind::rawKeyRepeat},
                                {kEventClassKeyboard, CarbonEventKind::rawKeyUp}},
                               this);
  }
};

class Keyboard : public FreshMachine {
 protected:
  double start_ = 0;
  void SetUp() override {
    FreshMachine::SetUp();
    // The person has allowed the process: the system gives key taps only then.
    sim::setAccessibilityTrusted(true);
    start_ = secondsSinceReferenceDate();
  }
  // Times since the start of the test, rounded to the millisecond.
  std::vector<double> times(const std::vector<SeenEvent>& seen) {
    std::vector<double> out;
    for (auto& s : seen) out.push_back(std::round((s.time - start_) * 1000) / 1000);
    return out;
  }
};

// What a tap and the app's handler see of a key held for one second.
struct HoldCase {
  std::optional<int> initialKeyRepeat, keyRepeat;
  std::vector<double> repeats;  // key-repeat times
};

TEST_F(Keyboard, HeldKeyRepeatsAtTheGlobalDomainsRateForTapsAndHandlers) {
  const std::vector<HoldCase> cases = {
      {std::nullopt, std::nullopt, {0.375, 0.465, 0.555, 0.645, 0.735, 0.825, 0.915}},
      {15, 2, {0.225, 0.255, 0.285, 0.315, 0.345, 0.375, 0.405, 0.435, 0.465, 0.495, 0.525, 0.555, 0.585, 0.615,
               0.645, 0.675, 0.705, 0.735, 0.765, 0.795, 0.825, 0.855, 0.885, 0.915, 0.945, 0.975}},
      {68, 30, {}},
  };
  for (auto& c : cases) {
    startMachine();
    sim::setAccessibilityTrusted(true);
    start_ = secondsSinceReferenceDate();
    if (c.initialKeyRepeat) UserDefaults::global().set("InitialKeyRepeat", *c.initialKeyRepeat);
    if (c.keyRepeat) UserDefaults::global().set("KeyRepeat", *c.keyRepeat);
    TappedQueue tapped(kKeys);
    Handler handler;
    ASSERT_TRUE(handler.install());
    sim::holdKey(kF2, 1.0);
    advance(1.0);

    std::vector<double> expected{0};
    expected.insert(expected.end(), c.repeats.begin(), c.repeats.end());
    expected.push_back(1.0);
    EXPECT_EQ(times(tapped.seen()), expected);
    ASSERT_EQ(tapped.seen().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Event& e = tapped.seen()[i].event;
      EXPECT_EQ(e.keyCode, kF2);
      EXPECT_EQ(e.type, i + 1 == expected.size() ? EventType::keyUp : EventType::keyDown);
      EXPECT_EQ(e.isARepeat, i > 0 && i + 1 < expected.size());
    }
    std::vector<std::uint32_t> kinds;
    for (auto& [kind, t] : handler.kinds) kinds.push_back(kind);
    std::vector<std::uint32_t> expectedKinds{CarbonEventKind::rawKeyDown};
    expectedKinds.insert(expectedKinds.end(), c.repeats.size(), CarbonEventKind::rawKeyRepeat);
    expectedKinds.push_back(CarbonEventKind::rawKeyUp);
    EXPECT_EQ(kinds, expectedKinds);
    EXPECT_EQ(handler.currentKeyCode, kF2);
    EXPECT_FALSE(currentEvent());
  }
}

TEST_F(Keyboard, HotKeyFiresOnceDownAndOnceUpWhileTheKeyRepeats) {
  GlobalShortcuts::setShortcut("brightnessUp", Shortcut{kF2, CarbonModifier::control});
  std::vector<std::string> ran;
  GlobalShortcuts::onKeyDown("brightnessUp", [&] { ran.push_back("down"); });
  GlobalShortcuts::onKeyUp("brightnessUp", [&] { ran.push_back("up"); });
  TappedQueue tapped(kKeys);
  Handler handler;
  ASSERT_TRUE(handler.install());

  sim::holdKey(kF2, 1.0, ModifierFlag::control);
  advance(0);
  EXPECT_NE(currentModifierFlags() & ModifierFlag::control, 0u);
  advance(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(tapped.seen().size(), 9u);  // the tap sees every repeat
  EXPECT_TRUE(handler.kinds.empty());   // the hot key takes them from the app
  EXPECT_EQ(currentModifierFlags() & ModifierFlag::control, 0u);
  for (auto& d : sim::eventDeliveries()) EXPECT_TRUE(d.hotKey && d.done);

  // Without Control the combination is not the hot key: the app gets the key.
  sim::pressKey(kF2);
  advance(0);
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_EQ(handler.kinds.size(), 2u);
}

// Two keys held over one another, the second pressed half a second into the
// first's second and held a second. Each lets go only of the modifiers it
// held down: one that two keys hold stays down until both are up, and one
// the person holds on their own (as `shift on` does) stays after both.
TEST_F(Keyboard, AKeyLetsGoOnlyOfTheModifiersItHeldDown) {
  constexpr std::uint64_t kControl = ModifierFlag::control, kShift = ModifierFlag::shift;
  struct Case {
    const char* what;
    std::uint64_t own;         // held by the person throughout
    std::uint64_t first;       // F2's modifiers
    std::uint64_t second;      // brightness down's modifiers
    std::uint64_t secondDown;  // what the second key's down event carries
    std::uint64_t between;     // held once the first is up and the second still down
  };
  const Case cases[] = {
      {"a plain key pressed while Control+F2 is down", 0, kControl, 0, kControl, 0},
      {"two keys with Control", 0, kControl, kControl, kControl, kControl},
      {"Shift held on its own", kShift, kShift | kControl, 0, kShift | kControl, kShift},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine();
    sim::setModifierFlags(c.own);
    sim::holdKey(kF2, 1.0, c.first);
    advance(0.5);
    sim::clearEventDeliveries();
    sim::holdMediaKey(SystemKeyType::brightnessDown, 1.0, c.second);
    advance(0);
    EXPECT_EQ(firstRecorded(sim::eventDeliveries(), "the event deliveries").event.modifierFlags, c.secondDown);
    advance(0.7);
    EXPECT_EQ(currentModifierFlags(), c.between) << "at 1.2 s";
    advance(0.5);
    EXPECT_EQ(lastRecorded(sim::eventDeliveries(), "the event deliveries").event.data1,
              MediaKeyEvent::data1(SystemKeyType::brightnessDown, false, false));
    EXPECT_EQ(currentModifierFlags(), c.own) << "both keys up";
    sim::pressMediaKey(SystemKeyType::brightnessUp);
    advance(0);
    EXPECT_EQ(lastRecorded(sim::eventDeliveries(), "the event deliveries").event.modifierFlags, c.own)
        << "the next key";
  }
}

// A tap slow to answer holds up the stream: the key's repeats fall behind and
// its release comes after the second it was held. What waits for the release
// learns when the app has it, not before.
TEST_F(Keyboard, AHeldKeysReleaseIsHandledOnlyOnceTheAppHasIt) {
  TappedQueue slow(kKeys, [](EventType, const Event& e) {
    sleepSeconds(0.2);
    return std::optional<Event>(e);
  });
  Handler handler;
  ASSERT_TRUE(handler.install());
  const auto release = sim::holdKey(kF2, 1.0, ModifierFlag::control);
  advance(1.0);
  EXPECT_FALSE(release.handled());
  ASSERT_FALSE(handler.kinds.empty());
  EXPECT_NE(handler.kinds.back().first, CarbonEventKind::rawKeyUp);

  ASSERT_TRUE(clock().advanceUntil([&] { return release.handled(); }, 10));
  const auto up = lastRecorded(sim::eventDeliveries(), "the event deliveries");
  EXPECT_EQ(up.event.type, EventType::keyUp);
  EXPECT_TRUE(up.done && up.reachedApplication);
  EXPECT_EQ(handler.kinds.back().first, CarbonEventKind::rawKeyUp);
  EXPECT_GT(handler.kinds.back().second - start_, 1.0) << "later than held";
  EXPECT_EQ(currentModifierFlags(), 0u);
}

TEST_F(Keyboard, TapThatSwallowsAKeyKeepsItFromHotKeysAndTheSystem) {
  GlobalShortcuts::setShortcut("brightnessUp", Shortcut{kF15, 0});
  int hotKeys = 0;
  GlobalShortcuts::onKeyDown("brightnessUp", [&] { ++hotKeys; });
  auto swallowF15AndBrightness = [](EventType type, const Event& e) -> std::optional<Event> {
    if (type == EventType::keyDown && e.keyCode == kF15) return std::nullopt;
    if (type == EventType::systemDefined && MediaKeyEvent::keyType(e.data1) == SystemKeyType::brightnessUp)
      return std::nullopt;
    return e;
  };
  TappedQueue tapped(kKeys | kMedia, swallowF15AndBrightness);
  const auto id = tapped.tap()->state() ? lastRecorded(sim::eventTaps(), "the event taps").id : 0;

  sim::pressKey(kF15);
  sim::pressMediaKey(SystemKeyType::brightnessUp);
  sim::pressMediaKey(SystemKeyType::soundUp);
  advance(0);
  EXPECT_EQ(hotKeys, 0);
  auto d = sim::eventDeliveries();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0].swallowedByTap, id);  // F15 down
  EXPECT_TRUE(d[1].hotKey);  // its key up was let through, and is the hot key's release
  EXPECT_EQ(d[2].swallowedByTap, id);  // brightness up, pressed
  EXPECT_EQ(d[2].event.data1, 0x020A00);
  EXPECT_EQ(d[3].swallowedByTap, id);  // and released
  EXPECT_EQ(d[3].event.data1, 0x020B00);
  EXPECT_TRUE(d[4].handledBySystem);  // volume up goes on to the system
  EXPECT_EQ(d[4].tapsSeen, std::vector<std::uint64_t>{id});

  // Without the tap the same key is the hot key again.
  tapped.tap()->invalidate();
  sim::pressKey(kF15);
  advance(0);
  EXPECT_EQ(hotKeys, 1);
}

TEST_F(Keyboard, DisabledOrTimedOutTapSeesNothingUntilEnabledAgain) {
  TappedQueue tapped(kKeys);
  const auto id = lastRecorded(sim::eventTaps(), "the event taps").id;
  advance(0);
  EXPECT_EQ(lastRecorded(sim::eventTaps(), "the event taps").runLoop, std::optional<std::string>("tap queue"));

  tapped.tap()->enable(false);
  sim::pressKey(kEscape);
  advance(0);
  EXPECT_TRUE(tapped.seen().empty());
  EXPECT_TRUE(lastRecorded(sim::eventDeliveries(), "the event deliveries").reachedApplication);

  tapped.tap()->enable(true);
  ASSERT_TRUE(sim::disableEventTapByTimeout(id));
  advance(0);
  ASSERT_EQ(tapped.seen().size(), 1u);
  EXPECT_EQ(tapped.seen()[0].type, EventType::tapDisabledByTimeout);
  EXPECT_FALSE(tapped.tap()->isEnabled());
  sim::pressKey(kEscape);
  advance(0);
  EXPECT_EQ(tapped.seen().size(), 1u);

  tapped.tap()->enable(true);
  sim::pressKey(kEscape);
  advance(0);
  EXPECT_EQ(tapped.seen().size(), 3u);
  EXPECT_EQ(lastRecorded(sim::eventTaps(), "the event taps").timeouts, 1);
  EXPECT_FALSE(sim::disableEventTapByTimeout(id + 1));
}

TEST_F(Keyboard, TapCreationCanFailAndATapOnNoRunningLoopIsPassedBy) {
  sim::setEventTapCreationFails(true);
  TappedQueue refused(kKeys);
  EXPECT_FALSE(refused.tap());
  sim::setEventTapCreationFails(false);

  // A tap whose source is on no running loop cannot be asked: the event passes.
  auto lonely = EventTap::create(EventTapLocation::session, EventTapPlacement::headInsert,
                                 EventTapOptions::defaultTap, kKeys, [](EventType, const Event&) {
                                   ADD_FAILURE() << "a tap on no run loop was called";
                                   return std::optional<Event>();
                                 });
  ASSERT_TRUE(lonely);
  sim::pressKey(kEscape);
  advance(0);
  EXPECT_TRUE(firstRecorded(sim::eventDeliveries(), "the event deliveries").reachedApplication);
  EXPECT_TRUE(firstRecorded(sim::eventDeliveries(), "the event deliveries").tapsSeen.empty());
}

// A tap its owner lets go is gone: nothing of it stays but a record of its
// last state, and of those only the last 64 are shown; a tap held is shown
// however old it is.
TEST_F(Keyboard, ATapLetGoLeavesOnlyABoundedRecord) {
  auto pass = [](EventType, const Event& e) { return std::optional<Event>(e); };
  auto make = [&] {
    return EventTap::create(EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::defaultTap,
                            kKeys, pass);
  };
  auto held = make();
  ASSERT_TRUE(held);
  std::weak_ptr<EventTap::State> firstLetGo;
  for (int i = 0; i < 100; ++i) {
    auto tap = make();
    ASSERT_TRUE(tap);
    tap->createRunLoopSource();
    if (i == 0) firstLetGo = tap->state();
  }
  EXPECT_TRUE(firstLetGo.expired()) << "a tap let go is freed";

  const auto taps = sim::eventTaps();
  ASSERT_EQ(taps.size(), 65u);
  EXPECT_EQ(taps.front().id, 1u);
  EXPECT_TRUE(taps.front().valid) << "the tap held";
  EXPECT_EQ(taps[1].id, 38u) << "the oldest of the last 64 let go";
  EXPECT_EQ(taps.back().id, 101u);
  EXPECT_FALSE(taps.back().valid);
  held->invalidate();
  EXPECT_FALSE(firstRecorded(sim::eventTaps(), "the event taps").valid);
}

// A tap let go while something still holds its state (an event on its way
// through it) is listed once, as let go.
TEST_F(Keyboard, ATapLetGoWhoseStateIsStillHeldIsListedOnce) {
  auto tap = EventTap::create(EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::defaultTap,
                              kKeys, [](EventType, const Event& e) { return std::optional<Event>(e); });
  ASSERT_TRUE(tap);
  const auto id = lastRecorded(sim::eventTaps(), "the event taps").id;
  const auto state = tap->state();
  tap.reset();
  const auto taps = sim::eventTaps();
  EXPECT_EQ(std::count_if(taps.begin(), taps.end(), [id](const auto& t) { return t.id == id; }), 1);
  EXPECT_FALSE(lastRecorded(taps, "the event taps").valid);
}

// A tap made on an earlier Mac and let go only on this one (its owner, an
// app of a test that ended, lingered until the next test started) leaves no
// record here, where tap ids start at 1 again.
TEST_F(Keyboard, ATapOfAnEarlierMacLetGoNowLeavesNoRecordOnThisOne) {
  auto earlier = EventTap::create(EventTapLocation::session, EventTapPlacement::headInsert,
                                  EventTapOptions::defaultTap, kKeys,
                                  [](EventType, const Event& e) { return std::optional<Event>(e); });
  ASSERT_TRUE(earlier);
  startMachine();
  sim::setAccessibilityTrusted(true);
  TappedQueue tapped(kKeys);
  earlier.reset();
  const auto taps = sim::eventTaps();
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].id, 1u);
  EXPECT_TRUE(taps[0].valid);
}

// As on a Mac, only a process the person trusted for accessibility gets a tap
// that sees keys (the media keys come as system-defined events); a tap on the
// mouse needs no trust. A key pressed meanwhile goes past the refused taps.
TEST_F(Keyboard, TapsOnKeysNeedTheProcessTrustedForAccessibility) {
  struct Case {
    const char* what;
    EventMask mask;
    bool untrustedGetsOne;
  };
  const Case cases[] = {
      {"keys", kKeys, false},
      {"media keys", kMedia, false},
      {"modifiers", eventMaskBit(EventType::flagsChanged), false},
      {"mouse and scroll", eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::scrollWheel), true},
  };
  for (bool trusted : {false, true}) {
    sim::setAccessibilityTrusted(trusted);
    for (const Case& c : cases) {
      TappedQueue tapped(c.mask);
      EXPECT_EQ(tapped.tap() != nullptr, trusted || c.untrustedGetsOne) << c.what << (trusted ? " trusted" : " untrusted");
    }
  }
  sim::setAccessibilityTrusted(false);
  TappedQueue refused(kMedia);
  sim::clearEventDeliveries();
  sim::pressMediaKey(SystemKeyType::soundUp);
  advance(0);
  const auto delivered = firstRecorded(sim::eventDeliveries(), "the event deliveries");
  EXPECT_TRUE(delivered.tapsSeen.empty());
  EXPECT_TRUE(delivered.handledBySystem);
}

TEST_F(Keyboard, TapsSeeEventsHeadInsertsNewestFirst) {
  std::vector<int> order;
  auto recordAs = [&order](int n) {
    return [&order, n](EventType, const Event& e) -> std::optional<Event> {
      order.push_back(n);
      return e;
    };
  };
  TappedQueue first(kKeys, recordAs(1), "first");
  TappedQueue second(kKeys, recordAs(2), "second");
  auto tail = EventTap::create(EventTapLocation::session, EventTapPlacement::tailAppend,
                               EventTapOptions::listenOnly, kKeys, recordAs(3));
  auto tailSource = tail->createRunLoopSource();
  makeSerialQueue("tail").async([tailSource] {
    RunLoop::current()->addSource(tailSource);
    RunLoop::current()->run();
  });
  sim::keyDown(kEscape);
  advance(0);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

TEST_F(Keyboard, CarbonHandlersPassWithEventNotHandledAndConsumeWithNoErr) {
  Handler app, appLater, dispatcher;
  ASSERT_TRUE(app.install());
  auto later = appLater.install();
  ASSERT_TRUE(dispatcher.install(GetEventDispatcherTarget()));

  // Everyone passes: the dispatcher first, then the application target's
  // handlers, the one installed last first, then the app's own handling (the menu).
  sim::keyDown(kEscape);
  advance(0);
  EXPECT_EQ(dispatcher.kinds.size(), 1u);
  EXPECT_EQ(appLater.kinds.size(), 1u);
  EXPECT_EQ(app.kinds.size(), 1u);
  EXPECT_TRUE(lastRecorded(sim::eventDeliveries(), "the event deliveries").reachedApplication);

  appLater.answer = noErr;
  sim::keyDown(kEscape);
  advance(0);
  EXPECT_EQ(appLater.kinds.size(), 2u);
  EXPECT_EQ(app.kinds.size(), 1u);
  EXPECT_TRUE(lastRecorded(sim::eventDeliveries(), "the event deliveries").consumedByHandler);
  EXPECT_FALSE(lastRecorded(sim::eventDeliveries(), "the event deliveries").reachedApplication);

  EXPECT_EQ(RemoveEventHandler(*later), noErr);
  EXPECT_EQ(RemoveEventHandler(*later), eventNotHandledErr);
  sim::keyDown(kEscape);
  advance(0);
  EXPECT_EQ(app.kinds.size(), 2u);
  EXPECT_EQ(sim::installedCarbonHandlerCount(), 2);
  EXPECT_EQ(sim::carbonHandlers().size(), 3u);
  EXPECT_FALSE(InstallEventHandler(GetApplicationEventTarget(), &Handler::proc, {}, &app));
}

TEST_F(Keyboard, EventWithEventRefGivesKeyAndMouseEventsOnly) {
  CarbonEvent key{kEventClassKeyboard, CarbonEventKind::rawKeyRepeat, {}};
  key.event.keyCode = kF2;
  ASSERT_TRUE(eventWithEventRef(&key));
  EXPECT_EQ(eventWithEventRef(&key)->keyCode, kF2);
  CarbonEvent other{fourCharCode("appl"), 1, {}};
  EXPECT_FALSE(eventWithEventRef(&other));
  EXPECT_FALSE(eventWithEventRef(nullptr));
}

TEST_F(Keyboard, NamesOfKeysMediaKeysAndModifiers) {
  EXPECT_EQ(sim::keyCodeForName("F1"), 122);
  EXPECT_EQ(sim::keyCodeForName("f20"), 90);
  EXPECT_EQ(sim::keyCodeForName("a"), 0);
  EXPECT_EQ(sim::keyCodeForName("0"), 29);
  EXPECT_EQ(sim::keyCodeForName("Up"), 126);
  EXPECT_EQ(sim::keyCodeForName("code145"), 145);
  EXPECT_FALSE(sim::keyCodeForName("F21"));
  EXPECT_FALSE(sim::keyCodeForName("code999"));
  EXPECT_EQ(sim::mediaKeyTypeForName("mute"), SystemKeyType::mute);
  EXPECT_FALSE(sim::mediaKeyTypeForName("Mute"));
  EXPECT_EQ(sim::modifierFlagsForNames("shift+command"), ModifierFlag::shift | ModifierFlag::command);
  EXPECT_EQ(sim::modifierFlagsForNames("fn"), ModifierFlag::function);
  EXPECT_FALSE(sim::modifierFlagsForNames("shift+"));
  EXPECT_FALSE(sim::modifierFlagsForNames("hyper"));
  EXPECT_EQ(sim::carbonModifiersForFlags(ModifierFlag::control | ModifierFlag::option), 0x1800);
}

TEST_F(Keyboard, MouseAndScrollReachTheApp) {
  sim::setMouseLocation({-4000, 20000});
  EXPECT_EQ(mouseLocation(), (Point{-4000, 20000}));
  sim::setPressedMouseButtons(1);
  EXPECT_EQ(pressedMouseButtons(), 1u);
  Handler h;
  ASSERT_TRUE(InstallEventHandler(GetApplicationEventTarget(), &Handler::proc,
                                  {{kEventClassMouse, CarbonEventKind::mouseScroll}}, &h));
  sim::scroll(0, -3.5, true);
  advance(0);
  ASSERT_EQ(h.kinds.size(), 1u);
  auto d = lastRecorded(sim::eventDeliveries(), "the event deliveries");
  EXPECT_EQ(d.event.scrollingDeltaY, -3.5);
  EXPECT_TRUE(d.event.isDirectionInvertedFromDevice);
  EXPECT_EQ(d.event.locationInScreen, (Point{-4000, 20000}));
}

}  // namespace
}  // namespace orvane_test
