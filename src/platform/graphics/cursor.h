// CoreGraphics cursor stand-in: warping the mouse cursor to a point of a display.
#pragma once

#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {

// Moves the mouse cursor to `point` of the display, measured from its
// top-left corner (global display coordinates: x right, y down): the mouse
// location (mouseLocation, AppKit's screen coordinates) is that point from
// then on. No mouse event is posted. illegalArgument, with the cursor left
// where it is, for a display that is not online.
GraphicsStatus moveCursorToPoint(DisplayID display, Point point);

}  // namespace platform
