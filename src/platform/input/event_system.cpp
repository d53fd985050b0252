// The window server's event stream: every event the person makes passes the
// event taps (each on its own run loop; a tap may swallow it), then reaches
// the application on the main thread, where a registered hot key of the
// shortcut library takes it, else the Carbon handlers, else the application's
// own event handling (a key going down reaches its key window). Held keys
// repeat at the global domain's key-repeat rate.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/core/detail/executor.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/defaults/user_defaults.h"
#include "platform/input/detail/event_system.h"
#include "platform/sim/input.h"

namespace platform {

struct sim::KeyRelease::State {
  std::shared_ptr<EventDelivery> up;  // the key's up event, once the stream took it
};

namespace {

// One unit of the system's key-repeat settings, and their values when unset.
constexpr double kKeyRepeatUnit = 0.015;
constexpr int kDefaultInitialKeyRepeat = 25;
constexpr int kDefaultKeyRepeat = 6;

struct Hold {
  bool active = true;                 // until the key is released
  std::function<Event(bool)> make;    // the key's event, the repeat mark given
  double interval = 0;
  std::uint64_t added = 0;            // the modifiers this key holds down, let go with it
};

struct Stream {
  std::mutex mutex;
  Queue queue = makeSerialQueue("com.apple.windowserver.events");
  std::vector<std::shared_ptr<sim::EventDelivery>> deliveries;
  std::optional<Event> current;
  std::atomic<input_detail::ApplicationKeyHandler> applicationKeys{nullptr};
  // Keys held now, by key code (media keys by 0x10000 + key type).
  std::map<int, std::shared_ptr<Hold>> held;
  Stream() {
    core_detail::registerResetHook("input.event_stream", [this] {
      std::lock_guard lock(mutex);
      deliveries.clear();
      current.reset();
      held.clear();
    });
  }
  // The modifiers the keys held now hold down (expects the mutex held).
  std::uint64_t modifiersOfHeldKeys() const {
    std::uint64_t flags = 0;
    for (const auto& [slot, hold] : held) flags |= hold->added;
    return flags;
  }
};

Stream& stream() {
  static Stream s;
  return s;
}

int repeatSetting(const char* key, int fallback) {
  auto v = UserDefaults::global().object(key);
  if (!v) return fallback;
  const double units = valueAsDouble(*v);
  return units > 0 ? static_cast<int>(units) : fallback;
}

void update(const std::shared_ptr<sim::EventDelivery>& d, const std::function<void(sim::EventDelivery&)>& change) {
  std::lock_guard lock(stream().mutex);
  change(*d);
}

std::optional<CarbonEvent> carbonEventFor(const Event& e) {
  CarbonEvent c;
  c.event = e;
  switch (e.type) {
    case EventType::keyDown:
      c.eventClass = kEventClassKeyboard;
      c.eventKind = e.isARepeat ? CarbonEventKind::rawKeyRepeat : CarbonEventKind::rawKeyDown;
      return c;
    case EventType::keyUp:
      c.eventClass = kEventClassKeyboard;
      c.eventKind = CarbonEventKind::rawKeyUp;
      return c;
    case EventType::flagsChanged:
      c.eventClass = kEventClassKeyboard;
      c.eventKind = CarbonEventKind::rawKeyModifiersChanged;
      return c;
    case EventType::scrollWheel:
      c.eventClass = kEventClassMouse;
      c.eventKind = CarbonEventKind::mouseScroll;
      return c;
    default:
      return std::nullopt;
  }
}

// On the main thread: the shortcut library's hot keys, then the Carbon
// handlers, then the application itself.
void deliverToApplication(const Event& e, const std::shared_ptr<sim::EventDelivery>& d) {
  {
    std::lock_guard lock(stream().mutex);
    stream().current = e;
  }
  bool taken = false;
  if (e.type == EventType::keyDown || e.type == EventType::keyUp) {
    const auto phase = e.type == EventType::keyUp ? input_detail::HotKeyPhase::released
                       : e.isARepeat             ? input_detail::HotKeyPhase::repeated
                                                 : input_detail::HotKeyPhase::pressed;
    if (auto ran = input_detail::hotKeyEvent(e.keyCode, sim::carbonModifiersForFlags(e.modifierFlags), phase)) {
      taken = true;
      update(d, [&](sim::EventDelivery& x) {
        x.hotKey = true;
        x.hotKeyHandlersRun = *ran;
      });
    }
  }
  if (!taken && e.type == EventType::systemDefined) {
    // Media keys nobody swallowed are the system's own (brightness, volume).
    taken = true;
    update(d, [](sim::EventDelivery& x) { x.handledBySystem = true; });
  }
  if (!taken) {
    if (auto carbon = carbonEventFor(e); carbon && input_detail::dispatchCarbonEvent(*carbon)) {
      taken = true;
      update(d, [](sim::EventDelivery& x) { x.consumedByHandler = true; });
    }
  }
  if (!taken) update(d, [](sim::EventDelivery& x) { x.reachedApplication = true; });
  if (!taken && e.type == EventType::keyDown)
    if (auto handler = stream().applicationKeys.load()) handler(e);
  std::lock_guard lock(stream().mutex);
  stream().current.reset();
  d->done = true;
}

// On the stream's queue: the taps in order, then the application. `d` is
// the record of what becomes of the event.
void deliverInStream(Event e, std::shared_ptr<sim::EventDelivery> d = std::make_shared<sim::EventDelivery>()) {
  d->event = e;
  d->time = secondsSinceReferenceDate();
  {
    std::lock_guard lock(stream().mutex);
    stream().deliveries.push_back(d);
  }
  for (auto& tap : input_detail::tapsFor(e.type)) {
    const auto answer = input_detail::callTap(tap, e);
    if (!answer.served) continue;
    update(d, [&](sim::EventDelivery& x) { x.tapsSeen.push_back(input_detail::tapId(*tap)); });
    if (!answer.event) {
      update(d, [&](sim::EventDelivery& x) {
        x.swallowedByTap = input_detail::tapId(*tap);
        x.done = true;
      });
      return;
    }
    e = *answer.event;
  }
  mainQueue().async([e, d] { deliverToApplication(e, d); });
}

std::string charactersFor(std::uint16_t keyCode) {
  static const std::map<std::uint16_t, std::string> chars = [] {
    std::map<std::uint16_t, std::string> m;
    for (char c = 'a'; c <= 'z'; ++c) m[*sim::keyCodeForName(std::string(1, c))] = std::string(1, c);
    for (char c = '0'; c <= '9'; ++c) m[*sim::keyCodeForName(std::string(1, c))] = std::string(1, c);
    m[36] = "\r";
    m[48] = "\t";
    m[49] = " ";
    m[51] = "\x7f";
    m[53] = "\x1b";
    return m;
  }();
  auto it = chars.find(keyCode);
  return it == chars.end() ? std::string() : it->second;
}

Event keyEvent(EventType type, std::uint16_t keyCode, std::uint64_t flags, bool repeat) {
  Event e;
  e.type = type;
  e.keyCode = keyCode;
  e.modifierFlags = flags & ModifierFlag::deviceIndependentMask;
  e.characters = charactersFor(keyCode);
  e.isARepeat = repeat;
  e.timestamp = secondsSinceReferenceDate();
  e.locationInScreen = mouseLocation();
  return e;
}

Event mediaEvent(int keyType, bool down, bool repeat, std::uint64_t flags) {
  Event e;
  e.type = EventType::systemDefined;
  e.subtype = MediaKeyEvent::subtype;
  e.data1 = MediaKeyEvent::data1(keyType, down, repeat);
  e.modifierFlags = flags & ModifierFlag::deviceIndependentMask;
  e.timestamp = secondsSinceReferenceDate();
  e.locationInScreen = mouseLocation();
  return e;
}

// Each repeat of a held key schedules the next one until the key is released.
void repeatHold(const std::shared_ptr<Hold>& hold) {
  {
    std::lock_guard lock(stream().mutex);
    if (!hold->active) return;
  }
  deliverInStream(hold->make(true));
  stream().queue.asyncAfter(hold->interval, [hold] { repeatHold(hold); });
}

// A key goes down: its modifiers are held from now on, the down event enters
// the stream and the key starts repeating after the initial delay. The key
// holds down the modifiers it brings that the person did not hold already on
// their own (as `shift on` does); a modifier another key holds too counts for
// both, so it stays down until the last of them is let go.
void startKey(int slot, std::uint64_t modifiers, std::function<Event(bool repeat)> make) {
  auto hold = std::make_shared<Hold>();
  hold->make = std::move(make);
  hold->interval = sim::systemKeyRepeat();
  {
    std::lock_guard lock(stream().mutex);
    const std::uint64_t ownHeld = currentModifierFlags() & ~stream().modifiersOfHeldKeys();
    // The same key down again is one key: it keeps what it held and adds the rest.
    if (auto it = stream().held.find(slot); it != stream().held.end()) {
      it->second->active = false;
      hold->added = it->second->added;
    }
    hold->added |= modifiers & ModifierFlag::deviceIndependentMask & ~ownHeld;
    stream().held[slot] = hold;
    sim::setModifierFlags(currentModifierFlags() | modifiers);
  }
  const Event down = hold->make(false);
  stream().queue.async([down] { deliverInStream(down); });
  stream().queue.asyncAfter(sim::systemInitialKeyRepeat(), [hold] { repeatHold(hold); });
}

// The key comes up: in the stream, after what it sent before; its repeats end
// and it lets go of the modifiers it held down that no other key held now
// holds (its up event still carries them). `release` learns of the up event.
void endKey(int slot, std::function<Event()> make, std::shared_ptr<sim::KeyRelease::State> release) {
  stream().queue.async([slot, make, release] {
    auto up = std::make_shared<sim::EventDelivery>();
    const Event event = make();
    {
      std::lock_guard lock(stream().mutex);
      if (auto it = stream().held.find(slot); it != stream().held.end()) {
        const auto hold = it->second;
        hold->active = false;
        stream().held.erase(it);
        sim::setModifierFlags(currentModifierFlags() & ~(hold->added & ~stream().modifiersOfHeldKeys()));
      }
      if (release) release->up = up;
    }
    deliverInStream(event, up);
  });
}

constexpr int kMediaSlot = 0x10000;

}  // namespace

namespace sim {

bool KeyRelease::handled() const {
  std::lock_guard lock(stream().mutex);
  return state_ && state_->up && state_->up->done;
}

}  // namespace sim

std::optional<Event> currentEvent() {
  std::lock_guard lock(stream().mutex);
  return stream().current;
}

namespace input_detail {
void setCurrentEvent(std::optional<Event> event) {
  std::lock_guard lock(stream().mutex);
  stream().current = std::move(event);
}

void setApplicationKeyHandler(ApplicationKeyHandler handler) { stream().applicationKeys = handler; }
}  // namespace input_detail

namespace sim {

double systemInitialKeyRepeat() { return repeatSetting("InitialKeyRepeat", kDefaultInitialKeyRepeat) * kKeyRepeatUnit; }
double systemKeyRepeat() { return repeatSetting("KeyRepeat", kDefaultKeyRepeat) * kKeyRepeatUnit; }

void keyDown(std::uint16_t keyCode, std::uint64_t modifiers) {
  startKey(keyCode, modifiers, [keyCode](bool repeat) {
    return keyEvent(EventType::keyDown, keyCode, currentModifierFlags(), repeat);
  });
}

namespace {

// The key's release `seconds` after it went down (at once for none): what
// waits for it learns when the stream and the app have finished with it.
KeyRelease releaseAfter(double seconds, int slot, std::function<Event()> make) {
  auto state = std::make_shared<KeyRelease::State>();
  auto release = [slot, make = std::move(make), state] { endKey(slot, make, state); };
  if (seconds <= 0)
    release();
  else
    stream().queue.asyncAfter(seconds, release);
  return KeyRelease(state);
}

std::function<Event()> keyUpEvent(std::uint16_t keyCode) {
  return [keyCode] { return keyEvent(EventType::keyUp, keyCode, currentModifierFlags(), false); };
}

}  // namespace

void keyUp(std::uint16_t keyCode, std::uint64_t) { endKey(keyCode, keyUpEvent(keyCode), nullptr); }

void pressKey(std::uint16_t keyCode, std::uint64_t modifiers) {
  keyDown(keyCode, modifiers);
  keyUp(keyCode, modifiers);
}

KeyRelease holdKey(std::uint16_t keyCode, double seconds, std::uint64_t modifiers) {
  keyDown(keyCode, modifiers);
  return releaseAfter(seconds, keyCode, keyUpEvent(keyCode));
}

void pressMediaKey(int keyType, std::uint64_t modifiers) { holdMediaKey(keyType, 0, modifiers); }

KeyRelease holdMediaKey(int keyType, double seconds, std::uint64_t modifiers) {
  const int slot = kMediaSlot + keyType;
  startKey(slot, modifiers, [keyType](bool repeat) { return mediaEvent(keyType, true, repeat, currentModifierFlags()); });
  return releaseAfter(seconds, slot, [keyType] { return mediaEvent(keyType, false, false, currentModifierFlags()); });
}

void scroll(double deltaX, double deltaY, bool invertedFromDevice) {
  Event e;
  e.type = EventType::scrollWheel;
  e.scrollingDeltaX = deltaX;
  e.scrollingDeltaY = deltaY;
  e.isDirectionInvertedFromDevice = invertedFromDevice;
  e.modifierFlags = currentModifierFlags();
  e.timestamp = secondsSinceReferenceDate();
  e.locationInScreen = mouseLocation();
  stream().queue.async([e] { deliverInStream(e); });
}

std::vector<EventDelivery> eventDeliveries() {
  std::lock_guard lock(stream().mutex);
  std::vector<EventDelivery> out;
  for (auto& d : stream().deliveries) out.push_back(*d);
  return out;
}

void finishDueEvents() {
  if (core_detail::runDueWorkOnVirtualClock()) return;
  stream().queue.sync([] {});
  mainQueue().sync([] {});
}

std::vector<EventDelivery> takeEventDeliveries() {
  std::lock_guard lock(stream().mutex);
  std::vector<EventDelivery> out;
  out.reserve(stream().deliveries.size());
  for (auto& d : stream().deliveries) out.push_back(*d);
  stream().deliveries.clear();
  return out;
}

void clearEventDeliveries() {
  std::lock_guard lock(stream().mutex);
  stream().deliveries.clear();
}

}  // namespace sim
}  // namespace platform
