// Geometry of windows and views: the same points, sizes and rectangles as the
// window server's, and AppKit's mouse-in-rect rule (NSMouseInRect).
#pragma once

#include "platform/graphics/geometry.h"

namespace platform {

enum class Flipped { no, yes };

// NSMouseInRect: in unflipped coordinates the top edge is in and the bottom
// edge out; in flipped ones the other way round. Left edge in, right edge out.
inline bool mouseInRect(Point p, const Rect& r, Flipped flipped) {
  if (p.x < r.minX() || p.x >= r.maxX()) return false;
  if (flipped == Flipped::yes) return p.y >= r.minY() && p.y < r.maxY();
  return p.y > r.minY() && p.y <= r.maxY();
}

}  // namespace platform
