/*
 * Turns key-down and system-defined events from a session event tap into media-key reports. The
 * tap callback runs on the run loop of a serial queue's thread and hands each candidate event
 * synchronously to the main queue. There handleEvent maps it, checks it against the watched keys,
 * the built-in-screen rule, interception and the key press mode, and then either swallows it or
 * passes it on. PresslaneInternals owns the port, source and run loop, and mutex_ guards them
 * because both threads touch them. Presslane holds the internals, the media-application watcher
 * and the settings, and must be owned by a shared_ptr because start calls shared_from_this.
 */
#include "keyboard/presslane.h"

#include <algorithm>

#include "platform/core/standard_output.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/widgets/geometry.h"

namespace orvane {
namespace {

// Virtual key codes matched on key-down events; the F15 and F14 entries count only while
// alternativeKeysEnabled is set.
constexpr std::int64_t kKeyCodeBrightnessUp = 144;
constexpr std::int64_t kKeyCodeBrightnessDown = 145;
constexpr std::int64_t kKeyCodeF15 = 113;
constexpr std::int64_t kKeyCodeF14 = 107;

// All ten keys in declaration order, built once; the constructor uses this list in place of an
// empty key list.
const std::vector<MediaKey>& allMediaKeys() {
  static const std::vector<MediaKey> keys = {MediaKey::playPause,     MediaKey::previous,       MediaKey::next,
                                             MediaKey::rewind,        MediaKey::fastForward,    MediaKey::brightnessUp,
                                             MediaKey::brightnessDown, MediaKey::volumeUp,      MediaKey::volumeDown,
                                             MediaKey::mute};
  return keys;
}

// Whether the pointer is on a screen whose display the system calls built in.
bool builtInScreenUnderMouse() {
  const auto mouse = platform::mouseLocation();
  // The first screen whose frame contains the pointer decides; a pointer on no screen counts as
  // not built in.
  for (const auto& screen : platform::screens()) {
    if (!platform::mouseInRect(mouse, screen.frame, platform::Flipped::no)) continue;
    return platform::displayIsBuiltin(screen.displayID);
  }
  return false;
}

}  // namespace

// Read on every key-code mapping, once in handleEvent and again in handleKeyEvent, so a change
// takes effect on the next event.
bool alternativeKeysEnabled = true;

bool isPlaybackKey(MediaKey key) {
  switch (key) {
    case MediaKey::playPause:
    case MediaKey::previous:
    case MediaKey::next:
    case MediaKey::rewind:
    case MediaKey::fastForward:
      return true;
    default:
      return false;
  }
}

std::string_view rawValue(MediaKey key) {
  switch (key) {
    case MediaKey::playPause: return "playPause";
    case MediaKey::previous: return "previous";
    case MediaKey::next: return "next";
    case MediaKey::rewind: return "rewind";
    case MediaKey::fastForward: return "fastForward";
    case MediaKey::brightnessUp: return "brightnessUp";
    case MediaKey::brightnessDown: return "brightnessDown";
    case MediaKey::volumeUp: return "volumeUp";
    case MediaKey::volumeDown: return "volumeDown";
    case MediaKey::mute: return "mute";
  }
  // Reached only by a value outside the enum's range.
  return "";
}

std::string_view describe(EventTapError error) {
  switch (error) {
    case EventTapError::eventTapCreationFailure:
      return "Event tap creation failed: is your application sandboxed?";
    case EventTapError::runLoopSourceCreationFailure:
      return "Runloop source creation failed";
  }
  return "";
}

std::optional<MediaKey> mediaKeyForKeyCode(std::int64_t keyCode) {
  switch (keyCode) {
    case kKeyCodeBrightnessUp: return MediaKey::brightnessUp;
    case kKeyCodeBrightnessDown: return MediaKey::brightnessDown;
    // With the alternative keys off these codes map to nothing, and their events pass through the
    // tap untouched.
    case kKeyCodeF15: return alternativeKeysEnabled ? std::optional(MediaKey::brightnessUp) : std::nullopt;
    case kKeyCodeF14: return alternativeKeysEnabled ? std::optional(MediaKey::brightnessDown) : std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<MediaKey> mediaKeyForSystemKeyType(std::int64_t keyType) {
  namespace T = platform::SystemKeyType;
  switch (keyType) {
    case T::soundUp: return MediaKey::volumeUp;
    case T::soundDown: return MediaKey::volumeDown;
    case T::brightnessUp: return MediaKey::brightnessUp;
    case T::brightnessDown: return MediaKey::brightnessDown;
    case T::mute: return MediaKey::mute;
    case T::play: return MediaKey::playPause;
    case T::next: return MediaKey::next;
    case T::previous: return MediaKey::previous;
    case T::fast: return MediaKey::fastForward;
    case T::rewind: return MediaKey::rewind;
    default: return std::nullopt;
  }
}

KeyEvent decodeSystemKeyEvent(std::int64_t data1) {
  // Only the low 32 bits are used: bits 16 to 31 give the key type and bits 0 to 15 the flags;
  // keyPressed needs bits 8 to 15 equal to 0x0A, and bit 0 sets keyRepeat. For example 0x100A01
  // gives keycode 16, keyFlags 0x0A01, pressed and repeating.
  const auto low = static_cast<std::uint32_t>(data1 & 0xFFFFFFFF);
  KeyEvent e;
  e.keycode = static_cast<std::int32_t>((low >> 16) & 0xFFFF);
  e.keyFlags = static_cast<std::int32_t>(low & 0xFFFF);
  e.keyPressed = ((low >> 8) & 0xFF) == 0x0A;
  e.keyRepeat = (low & 1) != 0;
  return e;
}

bool isMediaKeySystemEvent(const platform::Event& event) {
  // Requires the media-key subtype and also a key type that mediaKeyForSystemKeyType maps.
  if (event.subtype != platform::MediaKeyEvent::subtype) return false;
  const int type = platform::MediaKeyEvent::keyType(event.data1);
  return mediaKeyForSystemKeyType(type).has_value();
}

// The tap's internals.

PresslaneInternals::~PresslaneInternals() { tearDown(); }

std::shared_ptr<platform::RunLoop> PresslaneInternals::runLoop() const {
  // Locked because the run-loop thread stores runLoop_ when it starts; it is empty before then and
  // after tearDown.
  std::lock_guard lock(mutex_);
  return runLoop_;
}

platform::EventTapCallback PresslaneInternals::makeCallback(std::weak_ptr<PresslaneInternals> weak) {
  return [weak](platform::EventType type, const platform::Event& event) -> std::optional<platform::Event> {
    // A tap the system disabled for taking too long is switched back on from this thread; the port
    // is copied under the lock because tearDown may clear it meanwhile.
    if (type == platform::EventType::tapDisabledByTimeout) {
      auto internals = weak.lock();
      if (!internals) return event;
      std::shared_ptr<platform::EventTap> port;
      {
        std::lock_guard lock(internals->mutex_);
        port = internals->keyEventPort;
      }
      if (port) port->enable(true);
      return event;
    }
    // Control events, and events that arrive once the internals are gone, pass on without touching
    // the main queue.
    if (type == platform::EventType::tapDisabledByUserInput) return event;
    if (weak.expired()) return event;
    // The decision is the main thread's; this thread waits for it.
    std::optional<platform::Event> result = event;
    // The tap thread blocks until the main queue has run the block; if the internals die before it
    // runs, result keeps the original event and it passes on.
    platform::mainQueue().sync([&] {
      if (auto internals = weak.lock()) result = internals->handleEvent(event, type);
    });
    return result;
  };
}

std::optional<EventTapError> PresslaneInternals::startWatchingMediaKeys(platform::EventTapCallback tapCallback,
                                                                        TapStart start) {
  // Only the first start turns interception on; the port made below is not yet stored, so this
  // call cannot reach it and only records the flag.
  if (start == TapStart::first)
    if (auto d = delegate.lock()) d->setInterceptMediaKeys(true);
  const platform::EventMask mask =
      platform::eventMaskBit(platform::EventType::keyDown) | platform::eventMaskBit(platform::EventType::systemDefined);
  auto port = platform::EventTap::create(platform::EventTapLocation::session, platform::EventTapPlacement::headInsert,
                                         platform::EventTapOptions::defaultTap, mask, std::move(tapCallback));
  // A failed creation stores nothing, so tapState reads notMade while the owner is still set.
  if (!port) return EventTapError::eventTapCreationFailure;
  auto source = port->createRunLoopSource();
  {
    // The port is stored before the source is checked, so a source failure still leaves it held
    // and tapState reads running.
    std::lock_guard lock(mutex_);
    keyEventPort = port;
    runLoopSource = source;
  }
  if (!source) return EventTapError::runLoopSourceCreationFailure;
  // Each start makes a new serial queue, whose single block serves the run loop until that loop is
  // stopped.
  runLoopQueue = platform::makeSerialQueue("Presslane Runloop");
  std::weak_ptr<PresslaneInternals> weak = weak_from_this();
  runLoopQueue->async([weak, source] {
    std::shared_ptr<platform::RunLoop> loop;
    {
      auto self = weak.lock();
      if (!self) return;
      loop = platform::RunLoop::current();
      std::lock_guard lock(self->mutex_);
      // A tap torn down (or restarted) before this thread began is not served.
      if (self->runLoopSource != source) return;
      // Published under the lock and only after the source check, so scheduleTapEnabled and
      // tearDown see only a loop that serves this tap.
      self->runLoop_ = loop;
    }
    loop->addSource(source);
    // The internals are not held while the loop runs: they may go meanwhile.
    loop->run();
  });
  return std::nullopt;
}

void PresslaneInternals::tearDown() {
  std::shared_ptr<platform::RunLoopSource> source;
  std::shared_ptr<platform::RunLoop> loop;
  std::shared_ptr<platform::EventTap> port;
  {
    std::lock_guard lock(mutex_);
    // The members are cleared under the lock and the objects are shut down after it is released;
    // the destructor calls this too, so each step checks for null and a second call does nothing.
    source = std::move(runLoopSource);
    loop = std::move(runLoop_);
    port = std::move(keyEventPort);
    runLoopSource.reset();
    runLoop_.reset();
    keyEventPort.reset();
  }
  if (source) source->invalidate();
  if (loop) loop->stop();
  if (port) port->invalidate();
}

std::optional<EventTapError> PresslaneInternals::restartTap() {
  // The old tap goes first; the new one is again inserted at the head of the session's stream, and
  // a restart leaves interception as it was.
  tearDown();
  auto fresh = makeCallback(weak_from_this());
  auto error = startWatchingMediaKeys(fresh, TapStart::restart);
  // The stored callback is replaced only when the new tap started.
  if (!error) callback = fresh;
  return error;
}

void PresslaneInternals::scheduleTapEnabled(bool enabled) {
  std::shared_ptr<platform::RunLoop> loop;
  {
    std::lock_guard lock(mutex_);
    // With no port or no run loop yet (not started, torn down, or its thread not yet running) the
    // request is dropped, not kept for later.
    if (!keyEventPort || !runLoop_) return;
    loop = runLoop_;
  }
  std::weak_ptr<PresslaneInternals> weak = weak_from_this();
  // The enable runs on the tap's own thread; the port is read again there because tearDown may
  // have cleared it in between.
  loop->performBlock([weak, enabled] {
    auto self = weak.lock();
    if (!self) return;
    std::shared_ptr<platform::EventTap> port;
    {
      std::lock_guard lock(self->mutex_);
      port = self->keyEventPort;
    }
    if (port) port->enable(enabled);
  });
  // Wakes the loop so the queued block does not wait for the loop's next event.
  loop->wakeUp();
}

std::optional<platform::Event> PresslaneInternals::handleEvent(const platform::Event& event, platform::EventType type) {
  auto owner = delegate.lock();
  // With the owner gone every event passes on.
  if (!owner) return event;
  // Key-down events skip the interception flag and always report a press, so in keyUp mode
  // handleKeyEvent drops the report yet the event is still swallowed.
  if (type == platform::EventType::keyDown) {
    auto key = mediaKeyForKeyCode(event.keyCode);
    if (!key || !owner->watches(*key)) return event;
    if (!owner->observeBuiltIn && builtInScreenUnderMouse()) return event;
    owner->handleKeyEvent(Presslane::KeyNumber::keyCode,
                          {.keycode = static_cast<std::int32_t>(event.keyCode), .keyPressed = true},
                          event.modifierFlags);
    return std::nullopt;
  }
  // Any other type is decoded as a system-defined data word; its key type is mapped before the
  // event type and subtype are checked.
  const KeyEvent decoded = decodeSystemKeyEvent(event.data1);
  auto key = mediaKeyForSystemKeyType(decoded.keycode);
  if (!key) return event;
  if (type != platform::EventType::systemDefined || !isMediaKeySystemEvent(event) || !owner->watches(*key) ||
      !owner->interceptMediaKeys())
    return event;
  if (!owner->observeBuiltIn && builtInScreenUnderMouse()) return event;
  // A press or release the key press mode rejects is not reported, but it is swallowed all the
  // same.
  if (owner->admits(decoded.keyPressed))
    if (auto d = owner->delegate.lock()) d->handleMediaKey(*key, decoded, event.modifierFlags);
  return std::nullopt;
}

// The tap's owner-facing object.

std::shared_ptr<Presslane> Presslane::create(std::weak_ptr<PresslaneDelegate> delegate, KeyPressMode keyPressMode,
                                             std::vector<MediaKey> keysToWatch, bool observeBuiltIn) {
  return std::make_shared<Presslane>(std::move(delegate), keyPressMode, std::move(keysToWatch), observeBuiltIn);
}

Presslane::Presslane(std::weak_ptr<PresslaneDelegate> delegate, KeyPressMode keyPressMode,
                     std::vector<MediaKey> keysToWatch, bool observeBuiltIn)
    : delegate(std::move(delegate)),
      mediaApplicationWatcher(std::make_shared<MediaApplicationWatcher>("PresslaneDidStart", "PresslaneReply")),
      internals(std::make_shared<PresslaneInternals>()),
      keyPressMode(keyPressMode),
      observeBuiltIn(observeBuiltIn),
      keysToWatch(keysToWatch.empty() ? allMediaKeys() : std::move(keysToWatch)) {}

Presslane::~Presslane() = default;

void Presslane::setInterceptMediaKeys(bool intercept) {
  // Only a change reaches the tap, so repeated calls with the same value post nothing.
  const bool changed = intercept != interceptMediaKeys_;
  interceptMediaKeys_ = intercept;
  if (changed) internals->scheduleTapEnabled(intercept);
}

void Presslane::report(const EventTapError& error) {
  // On a failed start the workspace observers are removed, while the distributed observers stay.
  mediaApplicationWatcher->removeWorkspaceObservers();
  platform::writeStandardOutput(std::string(describe(error)));
}

void Presslane::start() {
  // Both delegates are set before anything starts: the watcher may call back once started, and a
  // first start reaches this object through internals->delegate.
  mediaApplicationWatcher->delegate = std::weak_ptr<MediaApplicationWatcherDelegate>(shared_from_this());
  mediaApplicationWatcher->start();
  internals->delegate = weak_from_this();
  auto callback = PresslaneInternals::makeCallback(internals);
  if (auto error = internals->startWatchingMediaKeys(callback, PresslaneInternals::TapStart::first)) {
    report(*error);
    return;
  }
  // Stored only on success; on failure the internals keep their previous callback.
  internals->callback = callback;
}

void Presslane::stop() {
  mediaApplicationWatcher->removeWorkspaceObservers();
  // Its distributed observers go too: a stopped watcher is never used again.
  mediaApplicationWatcher->removeDistributedObservers();
  // Afterwards the port is null and the weak delegate is empty, which tapState reads as stopped.
  internals->tearDown();
  mediaApplicationWatcher->delegate.reset();
  internals->delegate.reset();
}

void Presslane::activate() {
  if (auto current = platform::currentApplication()) mediaApplicationWatcher->moveToFront(current);
}

bool Presslane::admits(bool pressed) const {
  switch (keyPressMode) {
    case KeyPressMode::keyDown: return pressed;
    case KeyPressMode::keyUp: return !pressed;
    case KeyPressMode::keyDownAndUp: return true;
  }
  // Reached only by a value outside the enum, and it admits the event.
  return true;
}

bool Presslane::watches(MediaKey key) const {
  return std::find(keysToWatch.begin(), keysToWatch.end(), key) != keysToWatch.end();
}

Presslane::TapState Presslane::tapState() const {
  {
    std::lock_guard lock(internals->mutex_);
    // Presslane locks the internals' mutex as their friend; a held port reads running even if its
    // source failed.
    if (internals->keyEventPort) return TapState::running;
  }
  // Before start the weak delegate is empty too, so a tap never started also reads stopped.
  return internals->delegate.expired() ? TapState::stopped : TapState::notMade;
}

void Presslane::handleKeyEvent(KeyNumber number, const KeyEvent& event, std::optional<std::uint64_t> modifiers) {
  // The number is mapped again here, so the same mapping decides both the check in handleEvent and
  // this report.
  auto key = number == KeyNumber::keyCode ? mediaKeyForKeyCode(event.keycode) : mediaKeyForSystemKeyType(event.keycode);
  if (!key || !admits(event.keyPressed)) return;
  auto d = delegate.lock();
  if (!d) return;
  d->handleMediaKey(*key, event, modifiers);
}

void Presslane::updateInterception(bool isFront) {
  // An owner watching no playback key keeps interception as it is when the front media application
  // changes; with keysToWatch {brightnessUp}, for example, this returns at once.
  if (std::none_of(keysToWatch.begin(), keysToWatch.end(), isPlaybackKey)) return;
  setInterceptMediaKeys(isFront);
}

void Presslane::mediaApplicationDidLaunch() {
  // The recreated tap is again inserted at the head of the session's stream; on failure the error
  // is written out and the tap stays torn down.
  if (auto error = internals->restartTap()) report(*error);
}

}  // namespace orvane
