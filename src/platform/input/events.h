// Event stand-in (NSEvent and CGEvent): key, system-defined (media-key) and
// scroll events, the modifier flags and mouse buttons held now, the mouse
// location, and the event the application is handling now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Device-independent modifier flag bits, as AppKit gives them.
namespace ModifierFlag {
inline constexpr std::uint64_t capsLock = 1ull << 16;
inline constexpr std::uint64_t shift = 1ull << 17;
inline constexpr std::uint64_t control = 1ull << 18;
inline constexpr std::uint64_t option = 1ull << 19;
inline constexpr std::uint64_t command = 1ull << 20;
inline constexpr std::uint64_t numericPad = 1ull << 21;
inline constexpr std::uint64_t help = 1ull << 22;
inline constexpr std::uint64_t function = 1ull << 23;
inline constexpr std::uint64_t deviceIndependentMask = 0xffff0000ull;
}  // namespace ModifierFlag

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// Event types, with the window server's numbers (CGEventType).
enum class EventType : std::uint32_t {
  null = 0,
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,
  systemDefined = 14,
  scrollWheel = 22,
  // Notices an event tap gets about itself.
  tapDisabledByTimeout = 0xFFFFFFFEu,
  tapDisabledByUserInput = 0xFFFFFFFFu,
};

// One event. Key events carry a virtual key code, characters and the repeat
// mark; system-defined events a subtype and two data words; scroll events
// their deltas.
struct Event {
  EventType type = EventType::null;
  std::uint64_t modifierFlags = 0;
  double timestamp = 0;  // seconds since the reference date
  Point locationInScreen;
  // Key events.
  std::uint16_t keyCode = 0;
  std::string characters;
  bool isARepeat = false;
  // System-defined events.
  std::int16_t subtype = 0;
  std::int64_t data1 = 0;
  std::int64_t data2 = -1;
  // Scroll events.
  double scrollingDeltaX = 0;
  double scrollingDeltaY = 0;
  bool isDirectionInvertedFromDevice = false;
};

// System-defined media-key events: subtype 8; data1 holds the key type in
// bits 16-31, the key state in bits 8-15 (0x0A down, 0x0B up) and the repeat
// mark in bit 0.
namespace MediaKeyEvent {
inline constexpr std::int16_t subtype = 8;
inline constexpr int stateDown = 0x0A;
inline constexpr int stateUp = 0x0B;
inline constexpr std::int64_t data1(int keyType, bool down, bool repeat) {
  return (static_cast<std::int64_t>(keyType & 0xFFFF) << 16) | ((down ? stateDown : stateUp) << 8) | (repeat ? 1 : 0);
}
inline constexpr int keyType(std::int64_t data1) { return static_cast<int>((data1 >> 16) & 0xFFFF); }
inline constexpr int keyState(std::int64_t data1) { return static_cast<int>((data1 >> 8) & 0xFF); }
inline constexpr bool isRepeat(std::int64_t data1) { return (data1 & 1) != 0; }
}  // namespace MediaKeyEvent

// The system's media key types (NX_KEYTYPE numbers).
namespace SystemKeyType {
inline constexpr int soundUp = 0;
inline constexpr int soundDown = 1;
inline constexpr int brightnessUp = 2;
inline constexpr int brightnessDown = 3;
inline constexpr int capsLock = 4;
inline constexpr int help = 5;
inline constexpr int power = 6;
inline constexpr int mute = 7;
inline constexpr int upArrow = 8;
inline constexpr int downArrow = 9;
inline constexpr int numLock = 10;
inline constexpr int contrastUp = 11;
inline constexpr int contrastDown = 12;
inline constexpr int launchPanel = 13;
inline constexpr int eject = 14;
inline constexpr int videoMirror = 15;
inline constexpr int play = 16;
inline constexpr int next = 17;
inline constexpr int previous = 18;
inline constexpr int fast = 19;
inline constexpr int rewind = 20;
inline constexpr int illuminationUp = 21;
inline constexpr int illuminationDown = 22;
inline constexpr int illuminationToggle = 23;
}  // namespace SystemKeyType

// The modifier keys held now (device-independent bits only).
std::uint64_t currentModifierFlags();
// The mouse position in AppKit screen coordinates (origin bottom-left of the main screen, y up).
Point mouseLocation();
// The mouse buttons held now (bit 0 the left button, bit 1 the right one).
std::uint64_t pressedMouseButtons();
// The event the application is dispatching now (main thread); none between events.
std::optional<Event> currentEvent();

}  // namespace platform
