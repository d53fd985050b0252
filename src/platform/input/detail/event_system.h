// Internal to the platform: what the window server's event stream needs of the
// event taps, the Carbon handlers, the shortcut library and the application.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/input/carbon_events.h"
#include "platform/input/event_tap.h"

namespace platform::input_detail {

// Enabled, valid taps interested in the event type, in the order they see events.
std::vector<std::shared_ptr<EventTap::State>> tapsFor(EventType type);
std::uint64_t tapId(const EventTap::State& tap);
// What a tap did with an event.
struct TapAnswer {
  // Whether a running loop served the tap; when none does, the event passes it by.
  bool served = false;
  // What goes on: the event as the tap gave it back, none when it swallowed it.
  std::optional<Event> event;
};
// Runs the tap's callback on its run loop and waits for its answer; a
// callback that does not answer in time gets the tap disabled by timeout.
TapAnswer callTap(const std::shared_ptr<EventTap::State>& tap, const Event& event);

// Dispatches a Carbon event to the dispatcher target, then to the application
// target; true when a handler answered noErr.
bool dispatchCarbonEvent(const CarbonEvent& event);

// The event the application handles now: a control the person works (a slider
// being dragged) makes its mouse events current while it sends its actions.
void setCurrentEvent(std::optional<Event> event);

// The application's own handling of a key going down that no hot key, Carbon
// handler or the system took (on the main thread): the widget kit registers
// it when its application is first made; without one the key goes nowhere.
using ApplicationKeyHandler = void (*)(const Event& keyDown);
void setApplicationKeyHandler(ApplicationKeyHandler handler);

enum class HotKeyPhase { pressed, repeated, released };
// The shortcut library's hot keys: when a name with handlers has this recorded
// combination, runs its key-down handlers (pressed) or key-up handlers
// (released), nothing for a repeat, and answers how many ran; nothing when no
// registered hot key matches.
std::optional<int> hotKeyEvent(int carbonKeyCode, int carbonModifiers, HotKeyPhase phase);

}  // namespace platform::input_detail
