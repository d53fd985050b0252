// AppKit event stand-in (NSEvent) as views and windows receive it: a mouse
// button, mouse drag, scroll-wheel or key event with its location in window
// coordinates, its deltas, key and modifier flags.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/geometry.h"

namespace platform {

// Modifier-flag bits of the Command and Control keys.
inline constexpr std::uint64_t kCommandKeyFlag = 0x100000;
inline constexpr std::uint64_t kControlKeyFlag = 0x40000;

enum class WidgetEventType { leftMouseDown, leftMouseUp, leftMouseDragged, scrollWheel, keyDown, keyUp };

struct WidgetEvent {
  WidgetEventType type = WidgetEventType::leftMouseDown;
  Point locationInWindow;
  int clickCount = 1;
  // Scroll wheel: the deltas, and whether the device's direction is inverted ("natural" scrolling).
  double deltaX = 0;
  double deltaY = 0;
  bool isDirectionInvertedFromDevice = false;
  // Keys: the virtual key code and the characters it types.
  std::uint16_t keyCode = 0;
  std::string characters;
  // The characters the key types with no modifier but Shift applied.
  std::string charactersIgnoringModifiers;
  std::uint64_t modifierFlags = 0;

  static WidgetEvent scroll(double deltaX, double deltaY, bool inverted = false) {
    WidgetEvent e;
    e.type = WidgetEventType::scrollWheel;
    e.deltaX = deltaX;
    e.deltaY = deltaY;
    e.isDirectionInvertedFromDevice = inverted;
    return e;
  }
  static WidgetEvent key(std::uint16_t keyCode, std::string characters, std::uint64_t modifiers = 0) {
    WidgetEvent e;
    e.type = WidgetEventType::keyDown;
    e.keyCode = keyCode;
    e.charactersIgnoringModifiers = characters;
    e.characters = std::move(characters);
    e.modifierFlags = modifiers;
    return e;
  }
};

}  // namespace platform
