// Geometry stand-in: sizes and rectangles in points (AppKit coordinates, y up),
// built on the Point of the event facility.
#pragma once

#include <algorithm>

#include "platform/input/events.h"

namespace platform {

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  static Rect make(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // True when the two rectangles share an area.
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
           o.minY() < maxY();
  }
  // The shared area; an empty rectangle when there is none.
  Rect intersection(const Rect& o) const {
    if (!intersects(o)) return {};
    const double x = std::max(minX(), o.minX()), y = std::max(minY(), o.minY());
    return make(x, y, std::min(maxX(), o.maxX()) - x, std::min(maxY(), o.maxY()) - y);
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace platform
