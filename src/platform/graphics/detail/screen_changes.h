// Internal to the platform: what the other rooms of the simulated Mac tell the
// window server when what the screens show changes (a window drew, moved,
// came or went; the pointer moved), so that the display streams capturing
// those screens get a new frame. Each call is cheap while nothing captures.
#pragma once

#include "platform/graphics/geometry.h"

namespace platform::graphics_detail {

// Whether any display stream captures now: a change nobody captures need not
// be worked out. Reads no lock.
bool capturesRunning();
// What the screens show inside `frame` (AppKit's screen coordinates: y up
// from the bottom of the main display) changed.
void screenAreaChanged(Rect frame);
// The pointer moved from `from` to `to` (AppKit's screen coordinates).
void pointerMoved(Point from, Point to);

}  // namespace platform::graphics_detail
