// The app's media-key module: an event tap at the head of the session's event
// stream, served by the run loop of its own "Presslane Runloop" queue. Each
// candidate event is handed synchronously to the main queue, decoded into a
// media key and reported to the delegate, and then swallowed; everything else
// passes on untouched. A media-application watcher keeps the tap first in line.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "keyboard/media_application_watcher.h"
#include "platform/core/dispatch.h"
#include "platform/core/run_loop.h"
#include "platform/input/event_tap.h"

namespace orvane {

// The reported keys; the first five are the playback keys.
enum class MediaKey { playPause, previous, next, rewind, fastForward, brightnessUp, brightnessDown, volumeUp, volumeDown, mute };
bool isPlaybackKey(MediaKey key);
std::string_view rawValue(MediaKey key);

// Which key events are reported: presses, releases or both.
enum class KeyPressMode { keyDown, keyUp, keyDownAndUp };

struct KeyEvent {
  // The key type of a system-defined event, or the virtual key code of a key-down event.
  std::int32_t keycode = 0;
  // The low 16 bits of a system-defined event's data word; 0 for key-down events.
  std::int32_t keyFlags = 0;
  bool keyPressed = false;
  bool keyRepeat = false;
  bool operator==(const KeyEvent&) const = default;
};

enum class EventTapError { eventTapCreationFailure, runLoopSourceCreationFailure };
std::string_view describe(EventTapError error);

// The owner of a tap: told of every media key the tap takes (main thread).
class PresslaneDelegate {
 public:
  virtual ~PresslaneDelegate() = default;
  virtual void handleMediaKey(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifiers) = 0;
};

// Whether F14 and F15 act as brightness down and up; written before a tap is made.
extern bool alternativeKeysEnabled;

// Mappings of key-down codes (144, 145, and F15/F14 while the alternative keys
// are on) and of the system's media key types.
std::optional<MediaKey> mediaKeyForKeyCode(std::int64_t keyCode);
std::optional<MediaKey> mediaKeyForSystemKeyType(std::int64_t keyType);
// A system-defined event's data word as a key event.
KeyEvent decodeSystemKeyEvent(std::int64_t data1);
// Subtype 8 with one of the media key types.
bool isMediaKeySystemEvent(const platform::Event& event);

class Presslane;

// The tap itself: its port, run-loop source, callback and run-loop thread.
class PresslaneInternals : public std::enable_shared_from_this<PresslaneInternals> {
 public:
  PresslaneInternals() = default;
  ~PresslaneInternals();
  PresslaneInternals(const PresslaneInternals&) = delete;
  PresslaneInternals& operator=(const PresslaneInternals&) = delete;

  std::weak_ptr<Presslane> delegate;
  std::shared_ptr<platform::EventTap> keyEventPort;
  std::shared_ptr<platform::RunLoopSource> runLoopSource;
  platform::EventTapCallback callback;
  std::optional<platform::Queue> runLoopQueue;

  // The run loop of the tap's thread; set on that thread when it starts.
  std::shared_ptr<platform::RunLoop> runLoop() const;

  // Creates the tap (enabled, at the head of the session's stream, for key-down
  // and system-defined events) and starts its run loop on a new "Presslane
  // Runloop" queue. On the first start the delegate starts intercepting.
  enum class TapStart { first, restart };
  std::optional<EventTapError> startWatchingMediaKeys(platform::EventTapCallback callback, TapStart start);
  // Tears the tap down and creates it again with a fresh callback.
  std::optional<EventTapError> restartTap();
  // Main thread: the event to pass on, or nothing to swallow it.
  std::optional<platform::Event> handleEvent(const platform::Event& event, platform::EventType type);
  // Invalidates the source, stops the run loop and invalidates the port, each when present.
  void tearDown();
  // Turns the tap on or off through its own run loop (when it has one).
  void scheduleTapEnabled(bool enabled);

  // The closure the tap calls on its own thread; it holds the internals weakly.
  static platform::EventTapCallback makeCallback(std::weak_ptr<PresslaneInternals> internals);

 private:
  friend class Presslane;
  mutable std::mutex mutex_;  // guards runLoop_ and the port as the tap thread reads them
  std::shared_ptr<platform::RunLoop> runLoop_;
};

class Presslane : public MediaApplicationWatcherDelegate, public std::enable_shared_from_this<Presslane> {
 public:
  // An empty key list watches all ten keys.
  static std::shared_ptr<Presslane> create(std::weak_ptr<PresslaneDelegate> delegate, KeyPressMode keyPressMode,
                                           std::vector<MediaKey> keysToWatch, bool observeBuiltIn);
  Presslane(std::weak_ptr<PresslaneDelegate> delegate, KeyPressMode keyPressMode, std::vector<MediaKey> keysToWatch,
            bool observeBuiltIn);
  ~Presslane() override;

  std::weak_ptr<PresslaneDelegate> delegate;
  std::shared_ptr<MediaApplicationWatcher> mediaApplicationWatcher;
  std::shared_ptr<PresslaneInternals> internals;
  const KeyPressMode keyPressMode;
  bool observeBuiltIn;
  std::vector<MediaKey> keysToWatch;

  bool interceptMediaKeys() const { return interceptMediaKeys_; }
  // Stores the value; a change switches a running tap on or off through its run loop.
  void setInterceptMediaKeys(bool intercept);

  // Starts the watcher and the tap; a failure is written on standard output.
  void start();
  // Removes the watcher's observers and tears the tap down; a stopped tap is not started again.
  void stop();
  // This program becomes the front media application.
  void activate();

  // Maps the event's number (a key-down event's key code or a system-defined
  // event's key type), filters by the key press mode and reports to the delegate.
  enum class KeyNumber { keyCode, systemKeyType };
  void handleKeyEvent(KeyNumber number, const KeyEvent& event, std::optional<std::uint64_t> modifiers);
  bool admits(bool pressed) const;
  bool watches(MediaKey key) const;

  // Where the tap stands: running (its port made), not made (the system
  // refused it, as it does an untrusted app's; its owner still holds it, so a
  // start made anew makes one), or stopped (it let go of its owner for good).
  enum class TapState { running, notMade, stopped };
  TapState tapState() const;

  // MediaApplicationWatcherDelegate
  void updateInterception(bool isFront) override;
  void mediaApplicationDidLaunch() override;

 private:
  void report(const EventTapError& error);
  bool interceptMediaKeys_ = false;
};

}  // namespace orvane
