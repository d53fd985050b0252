// AppKit / Core Graphics path stand-in (NSBezierPath, CGPath): a list of
// move, line, curve and close elements, with the rectangle, rounded-rectangle
// and oval shapes the kit draws.
#pragma once

#include <vector>

#include "platform/graphics/geometry.h"

namespace platform {

struct PathElement {
  enum class Type { moveTo, lineTo, curveTo, close };
  Type type = Type::moveTo;
  Point point;             // the end point
  Point control1, control2;  // curves only
  bool operator==(const PathElement&) const = default;
};

class BezierPath {
 public:
  static BezierPath rect(Rect r);
  // A rectangle whose corners are quarter ellipses of these radii (clamped to half the sides).
  static BezierPath roundedRect(Rect r, double xRadius, double yRadius);
  static BezierPath oval(Rect r);

  void moveTo(Point p) { elements_.push_back({PathElement::Type::moveTo, p, {}, {}}); }
  void lineTo(Point p) { elements_.push_back({PathElement::Type::lineTo, p, {}, {}}); }
  void curveTo(Point p, Point c1, Point c2) { elements_.push_back({PathElement::Type::curveTo, p, c1, c2}); }
  void close() { elements_.push_back({PathElement::Type::close, {}, {}, {}}); }

  const std::vector<PathElement>& elements() const { return elements_; }
  // The smallest rectangle holding every point (control points included).
  Rect bounds() const;
  bool isEmpty() const { return elements_.empty(); }
  bool operator==(const BezierPath&) const = default;

 private:
  std::vector<PathElement> elements_;
};

}  // namespace platform
