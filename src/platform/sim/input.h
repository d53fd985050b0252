// Simulation side of input: the person's keyboard and mouse, and what became of
// each event (which taps saw it, whether a tap swallowed it, whether a hot key,
// a Carbon handler or the application took it), the event taps and Carbon
// handlers as the system holds them, and the shortcut library's registrations.
//
// Key presses enter the window server's event stream, a serial queue of its
// own: on the virtual clock they are carried out when time passes (advance(0)
// runs a press at once); on the real executor they run on that queue's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/carbon_events.h"
#include "platform/input/event_tap.h"
#include "platform/input/events.h"

namespace platform::sim {

// Names the console and tests use: F1...F20, a...z, 0...9, Up, Down, Left,
// Right, Space, Return, Escape, Tab, Delete; the ANSI virtual key codes.
std::optional<std::uint16_t> keyCodeForName(const std::string& name);
// The name keyCodeForName reads for the code ("F2", "b", "Return", "Up"), or
// "code144" for a key without one.
std::string keyNameForCode(std::uint16_t keyCode);
// Every name keyCodeForName reads but "codeN", as keyNameForCode writes it:
// the function keys by number, the letters, the digits, then the named keys.
std::vector<std::string> keyNames();
// brightnessUp, brightnessDown, volumeUp, volumeDown, mute, play, next,
// previous, fast, rewind, eject, ... (the system-defined key types).
std::optional<int> mediaKeyTypeForName(const std::string& name);
std::vector<std::string> mediaKeyNames();
// "shift+control+option+command+fn" (any subset, any order) as modifier flags.
std::optional<std::uint64_t> modifierFlagsForNames(const std::string& plusJoined);
// Carbon modifier bits (as recorded shortcuts carry them) of modifier flags.
int carbonModifiersForFlags(std::uint64_t flags);

// The key repeat the system uses now, in seconds: "InitialKeyRepeat" and
// "KeyRepeat" of the global domain in units of 15 ms (25 and 6 when absent or not positive).
double systemInitialKeyRepeat();
double systemKeyRepeat();

// A held key's release, as the hands that hold it wait for it: handled once
// the stream and the app have finished with the key's up event (a tap
// swallowed it, or the app took it). A key whose repeats make work that takes
// time (a monitor's writes) falls behind, and its release comes later than
// the seconds it was held.
class KeyRelease {
 public:
  struct State;
  explicit KeyRelease(std::shared_ptr<State> state) : state_(std::move(state)) {}
  bool handled() const;

 private:
  std::shared_ptr<State> state_;
};

// The keyboard. A held key repeats (key-repeat events, marked as repeats)
// after the initial delay and then at the repeat interval until it is
// released. A key pressed with modifiers holds those the person did not hold
// already, and lets go at its release of those no other key held now holds.
void keyDown(std::uint16_t keyCode, std::uint64_t modifiers = 0);
void keyUp(std::uint16_t keyCode, std::uint64_t modifiers = 0);
void pressKey(std::uint16_t keyCode, std::uint64_t modifiers = 0);  // down, then up at once
KeyRelease holdKey(std::uint16_t keyCode, double seconds, std::uint64_t modifiers = 0);
// Media keys (system-defined events of subtype 8).
void pressMediaKey(int keyType, std::uint64_t modifiers = 0);
KeyRelease holdMediaKey(int keyType, double seconds, std::uint64_t modifiers = 0);
// A scroll of the mouse wheel or trackpad.
void scroll(double deltaX, double deltaY, bool invertedFromDevice);

// The modifier keys, the mouse and its buttons as the person holds them now.
void setModifierFlags(std::uint64_t flags);
void setMouseLocation(Point p);  // anywhere, within the screens or outside them
void setPressedMouseButtons(std::uint64_t buttons);

// What became of one event.
struct EventDelivery {
  Event event;
  double time = 0;                         // when the stream took it
  std::vector<std::uint64_t> tapsSeen;     // tap ids, in the order they saw it
  std::optional<std::uint64_t> swallowedByTap;
  bool hotKey = false;                     // the shortcut library took it
  int hotKeyHandlersRun = 0;
  bool consumedByHandler = false;          // a Carbon handler answered noErr
  bool reachedApplication = false;         // went on to the app's own handling (the open menu)
  bool handledBySystem = false;            // a media key nobody swallowed: the system acts on it
  bool done = false;                       // the stream has finished with it
};
std::vector<EventDelivery> eventDeliveries();
// Lets the stream and the app finish every event that is due: on the virtual
// clock runs what is due now; on the real executor waits for the stream's
// queue and then the main queue (call it from a thread other than the main one).
void finishDueEvents();
void clearEventDeliveries();
// The deliveries recorded so far, leaving the record empty (a reader that
// wants only what happened since its last look keeps nothing behind).
std::vector<EventDelivery> takeEventDeliveries();

// Event taps, in creation order: every tap whose owner holds it, and the
// last 64 taps let go (their last state: invalid).
struct EventTapRecord {
  std::uint64_t id = 0;
  EventTapLocation location = EventTapLocation::session;
  EventTapPlacement placement = EventTapPlacement::headInsert;
  EventTapOptions options = EventTapOptions::defaultTap;
  EventMask mask = 0;
  bool enabled = false;
  bool valid = false;
  std::optional<std::string> runLoop;  // the label of the running loop serving it
  int timeouts = 0;                    // times the system disabled it for a slow callback
  int eventsSeen = 0;
};
std::vector<EventTapRecord> eventTaps();
void setEventTapCreationFails(bool fails);
// The system finds the tap's callback too slow: disables it and sends it the
// timeout notice through its run loop. False when there is no such valid tap.
bool disableEventTapByTimeout(std::uint64_t tapId);

// Carbon handlers, every install in order (removed ones marked).
struct CarbonHandlerRecord {
  EventHandlerRef ref = 0;
  EventTargetKind target = EventTargetKind::application;
  std::vector<EventTypeSpec> types;
  bool installed = false;
};
std::vector<CarbonHandlerRecord> carbonHandlers();
int installedCarbonHandlerCount();

// The shortcut library: handlers registered now, in registration order, and
// how many registrations and removals of all handlers there were.
struct ShortcutHandlerRecord {
  std::string name;
  bool keyUp = false;
  bool operator==(const ShortcutHandlerRecord&) const = default;
};
std::vector<ShortcutHandlerRecord> registeredShortcutHandlers();
int shortcutRegistrationCount();
int shortcutRemoveAllCount();

// Global shortcuts: a key press reaching the shortcut library. Runs the
// key-down (or key-up) handlers of every name whose recorded shortcut matches;
// answers how many ran.
int pressShortcutKey(int carbonKeyCode, int carbonModifiers);
int releaseShortcutKey(int carbonKeyCode, int carbonModifiers);

}  // namespace platform::sim
