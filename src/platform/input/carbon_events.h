// Carbon Event Manager stand-in: event handlers on the application and event
// dispatcher targets for lists of event classes and kinds, with user data. The
// dispatcher target sees an event first, then the application target; within
// a target the handler installed last is called first. noErr consumes the
// event; eventNotHandledErr passes it on to the next handler and finally to
// the application's own event handling (the open menu, for one).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/four_char_code.h"
#include "platform/input/events.h"

namespace platform {

using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus eventNotHandledErr = -9874;

inline constexpr std::uint32_t kEventClassKeyboard = fourCharCode("keyb");
inline constexpr std::uint32_t kEventClassMouse = fourCharCode("mous");
namespace CarbonEventKind {
inline constexpr std::uint32_t rawKeyDown = 1;
inline constexpr std::uint32_t rawKeyRepeat = 2;
inline constexpr std::uint32_t rawKeyUp = 3;
inline constexpr std::uint32_t rawKeyModifiersChanged = 4;
inline constexpr std::uint32_t mouseDown = 1;
inline constexpr std::uint32_t mouseUp = 2;
inline constexpr std::uint32_t mouseMoved = 5;
inline constexpr std::uint32_t mouseDragged = 6;
inline constexpr std::uint32_t mouseEntered = 8;
inline constexpr std::uint32_t mouseExited = 9;
inline constexpr std::uint32_t mouseWheelMoved = 10;
inline constexpr std::uint32_t mouseScroll = 11;
}  // namespace CarbonEventKind

struct EventTypeSpec {
  std::uint32_t eventClass = 0;
  std::uint32_t eventKind = 0;
  bool operator==(const EventTypeSpec&) const = default;
};

// A Carbon event: its class and kind, and the event it carries.
struct CarbonEvent {
  std::uint32_t eventClass = 0;
  std::uint32_t eventKind = 0;
  Event event;
};
using EventRef = const CarbonEvent*;

enum class EventTargetKind { application, dispatcher };
struct EventTarget {
  EventTargetKind kind;
};
using EventTargetRef = const EventTarget*;
using EventHandlerCallRef = const void*;
using EventHandlerRef = std::uint64_t;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef callRef, EventRef event, void* userData);

EventTargetRef GetApplicationEventTarget();
EventTargetRef GetEventDispatcherTarget();
// Installs the handler for the listed kinds; nothing for an empty list, no
// target or no handler.
std::optional<EventHandlerRef> InstallEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                                   const std::vector<EventTypeSpec>& types, void* userData);
// noErr, or eventNotHandledErr for a handler that is not installed.
OSStatus RemoveEventHandler(EventHandlerRef handler);

// The AppKit event of a Carbon event (NSEvent eventWithEventRef:); nothing for
// no event or a kind AppKit has no event for.
std::optional<Event> eventWithEventRef(EventRef event);

}  // namespace platform
