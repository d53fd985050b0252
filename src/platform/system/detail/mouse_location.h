// Internal to the platform: the window server moves the pointer itself when
// the screen under it changes, while it holds its own lock, so it sets the
// mouse location without being told of the move (sim::setMouseLocation tells it).
#pragma once

#include "platform/input/events.h"

namespace platform::detail {

// Sets the mouse location (AppKit's screen coordinates), telling no one.
void placeMouseLocation(Point p);

}  // namespace platform::detail
