// Keyboard shortcuts, media keys and local key events. The application core
// holds one Keyboard for the life of the process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace orvane {

// The media-key event tap.
class Presslane {
 public:
  // Removes the tap's observers, stops its run loop and clears its delegates.
  void stop() { stopped = true; }
  bool stopped = false;
};

// A key event as AppKit reports it.
struct KeyEvent {
  int keyCode = 0;
  unsigned long modifierFlags = 0;
  bool isRepeat = false;
};

// Passes the chosen Carbon events, as AppKit events, to a callback while started.
class CarbonLocalEventMonitor {
 public:
  enum class EventType {
    keyDown, keyRepeat, keyUp, keyModifiersChanged, mouseDown, mouseUp, mouseMoved,
    mouseDragged, mouseEntered, mouseExited, mouseWheelMoved, mouseScroll
  };
  std::set<EventType> events;
  bool useGlobalEventDispatcher = false;
  std::function<void(const KeyEvent&)> callback;
  bool eventHandler = false;  // installed

  void start() { eventHandler = true; }
  void stop() { eventHandler = false; }
};

class Keyboard {
 public:
  std::optional<CarbonLocalEventMonitor> carbonEventMonitor;
  std::shared_ptr<Presslane> presslane;

  // Performs the named shortcut whose key matches the event; whether one did.
  bool handleLocalKeyEvent(const KeyEvent& event);
  // Registers a key-down handler per named shortcut with the shortcut library.
  void registerShortcuts();
  // Rebuilds the media-key tap for the keys the settings ask for.
  void setupMediaKeys();
};

}  // namespace orvane
