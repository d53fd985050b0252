#include "platform/graphics/cursor.h"

#include "platform/core/clock.h"
#include "platform/graphics/detail/window_server.h"
#include "platform/input/detail/pointer.h"
#include "platform/input/events.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

GraphicsStatus moveCursorToPoint(DisplayID display, Point point) {
  sim::CursorMove move;
  move.display = display;
  move.point = point;
  move.time = secondsSinceReferenceDate();
  move.location = mouseLocation();
  move.status = GraphicsStatus::illegalArgument;
  auto& s = WindowServer::shared();
  {
    std::lock_guard lock(s.mutex);
    const SimDisplay* d = s.find(display);
    const SimDisplay* main = s.find(s.mainID);
    if (d && d->enabled && main) {
      // Global coordinates turn into AppKit's: y up from the bottom of the main display.
      const Rect b = s.bounds(*d);
      move.location = {b.minX() + point.x, s.bounds(*main).size.height - (b.minY() + point.y)};
      move.status = GraphicsStatus::success;
    }
    s.cursorMoves.push_back(move);
  }
  // Outside the window server's lock: the mouse location has its own.
  if (move.status == GraphicsStatus::success) input_detail::moveMouse(move.location);
  return move.status;
}

}  // namespace platform
