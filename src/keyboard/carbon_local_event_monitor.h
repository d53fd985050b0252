// Listens to the key and mouse events of the app's own process through a
// Carbon handler (on the application or the event dispatcher target) and
// hands each, as an AppKit event, to a callback that answers whether it
// consumed the event. Used while the status menu is open.
#pragma once

#include <functional>
#include <optional>
#include <set>

#include "platform/input/carbon_events.h"
#include "platform/input/events.h"

namespace orvane {

class CarbonLocalEventMonitor {
 public:
  enum class EventType {
    keyDown, keyRepeat, keyUp, keyModifiersChanged, mouseDown, mouseUp, mouseMoved,
    mouseDragged, mouseEntered, mouseExited, mouseWheelMoved, mouseScroll
  };
  using Callback = std::function<bool(const platform::Event&)>;
  // Where the handler is installed: the application's event target, or the
  // event dispatcher (which sees the events before the application does).
  enum class Target { application, eventDispatcher };

  CarbonLocalEventMonitor(std::set<EventType> events, Target target, Callback callback);
  ~CarbonLocalEventMonitor();
  CarbonLocalEventMonitor(const CarbonLocalEventMonitor&) = delete;
  CarbonLocalEventMonitor& operator=(const CarbonLocalEventMonitor&) = delete;

  const std::set<EventType> events;
  const bool useGlobalEventDispatcher;
  const Callback callback;
  // The installed handler; empty while stopped.
  std::optional<platform::EventHandlerRef> eventHandler;

  // Installs the handler. A monitor that already holds one keeps it (a second
  // install would lose the first handler for good).
  CarbonLocalEventMonitor& start();
  // Removes the handler, if one is installed.
  void stop();
  // The callback's answer for a Carbon event; false when it carries no AppKit event.
  bool dispatchEvent(platform::EventRef event);
};

// The Carbon handler: noErr when the monitor consumed the event, otherwise
// eventNotHandledErr; noErr without an event or user data.
platform::OSStatus carbonLocalEventHandler(platform::EventHandlerCallRef callRef, platform::EventRef event,
                                           void* userData);

}  // namespace orvane
