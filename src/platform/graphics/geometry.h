// Geometry records of the window server and AppKit (points, sizes and rectangles
// as CoreGraphics and NSScreen give them).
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
  // Half-open on both axes: the left and lower edges are inside, the others not.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // True when the two rectangles share an area.
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
           o.minY() < maxY();
  }
  // The shared area; an empty rectangle when there is none.
  Rect intersection(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

inline Rect makeRect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

// The smallest rectangle holding both; a zero rectangle counts as its origin point.
inline Rect rectUnion(const Rect& a, const Rect& b) {
  const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  const double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return makeRect(x0, y0, x1 - x0, y1 - y0);
}

// The common part of two rectangles; empty (all zero) when they do not overlap.
inline Rect rectIntersection(const Rect& a, const Rect& b) {
  const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return Rect{};
  return makeRect(x0, y0, x1 - x0, y1 - y0);
}

inline Rect Rect::intersection(const Rect& o) const { return rectIntersection(*this, o); }

// CoreGraphics' affine transform: a point is a row vector, (x, y, 1)·M, so
// x' = a·x + c·y + tx and y' = b·x + d·y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The enclosing rectangle of the transformed rectangle.
  Rect apply(const Rect& r) const {
    const Point q[4] = {apply(r.origin), apply(Point{r.maxX(), r.minY()}), apply(Point{r.minX(), r.maxY()}),
                        apply(Point{r.maxX(), r.maxY()})};
    double x0 = q[0].x, y0 = q[0].y, x1 = q[0].x, y1 = q[0].y;
    for (const Point& p : q) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    return makeRect(x0, y0, x1 - x0, y1 - y0);
  }
  // first·second: `first` applied, then `second`.
  static AffineTransform concat(const AffineTransform& first, const AffineTransform& second) {
    return {first.a * second.a + first.b * second.c,   first.a * second.b + first.b * second.d,
            first.c * second.a + first.d * second.c,   first.c * second.b + first.d * second.d,
            first.tx * second.a + first.ty * second.c + second.tx, first.tx * second.b + first.ty * second.d + second.ty};
  }
  bool operator==(const AffineTransform&) const = default;
};

}  // namespace platform
