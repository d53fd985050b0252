// Internal to the platform: the pointer and the mouse buttons as the rooms of
// the simulated Mac set them. The window server moves the pointer itself when
// the screen under it changes, while it holds its own lock, so it places the
// pointer without being told of the move; any other move tells the pointer
// listener, which the window server registers when it is made (its display
// streams show the cursor).
#pragma once

#include <cstdint>

#include "platform/input/events.h"

namespace platform::input_detail {

// Sets the mouse location (AppKit's screen coordinates), telling no one.
void placeMouseLocation(Point p);
// Moves the mouse to `p` (AppKit's screen coordinates) and tells the pointer
// listener where it came from, outside the pointer's own lock.
void moveMouse(Point p);
// The mouse buttons the simulated person holds (bit 0 the left button), set
// while the widget kit performs a drag.
void setPressedMouseButtons(std::uint64_t mask);

// Hears of every move of the pointer but the window server's own.
using PointerListener = void (*)(Point from, Point to);
void setPointerListener(PointerListener listener);

}  // namespace platform::input_detail
