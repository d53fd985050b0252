/*
 * Builds rectangle, rounded-rectangle and oval paths from move, line and cubic-curve elements, and
 * measures a path's bounding box from its points.
 */
#include "platform/widgets/bezier_path.h"

#include <algorithm>

namespace platform {
namespace {
// The distance of a cubic's control points that approximates a quarter circle.
constexpr double kKappa = 0.5522847498;
}  // namespace

BezierPath BezierPath::rect(Rect r) {
  BezierPath p;
  p.moveTo({r.minX(), r.minY()});
  p.lineTo({r.maxX(), r.minY()});
  p.lineTo({r.maxX(), r.maxY()});
  p.lineTo({r.minX(), r.maxY()});
  p.close();
  return p;
}

BezierPath BezierPath::roundedRect(Rect r, double rx, double ry) {
  // For a 100 by 40 rect with both radii 30, rx stays 30 and ry becomes 20; a zero radius falls
  // back to the plain rectangle.
  rx = std::clamp(rx, 0.0, r.size.width / 2);
  ry = std::clamp(ry, 0.0, r.size.height / 2);
  if (rx == 0 || ry == 0) return rect(r);
  const double kx = rx * kKappa, ky = ry * kKappa;
  BezierPath p;
  // Runs along the minY edge, then the maxX, maxY and minX edges, each corner a curve whose
  // controls sit kx or ky from its ends along the edges.
  p.moveTo({r.minX() + rx, r.minY()});
  p.lineTo({r.maxX() - rx, r.minY()});
  p.curveTo({r.maxX(), r.minY() + ry}, {r.maxX() - rx + kx, r.minY()}, {r.maxX(), r.minY() + ry - ky});
  p.lineTo({r.maxX(), r.maxY() - ry});
  p.curveTo({r.maxX() - rx, r.maxY()}, {r.maxX(), r.maxY() - ry + ky}, {r.maxX() - rx + kx, r.maxY()});
  p.lineTo({r.minX() + rx, r.maxY()});
  p.curveTo({r.minX(), r.maxY() - ry}, {r.minX() + rx - kx, r.maxY()}, {r.minX(), r.maxY() - ry + ky});
  p.lineTo({r.minX(), r.minY() + ry});
  p.curveTo({r.minX() + rx, r.minY()}, {r.minX(), r.minY() + ry - ky}, {r.minX() + rx - kx, r.minY()});
  p.close();
  return p;
}

BezierPath BezierPath::oval(Rect r) {
  // With radii of half the sides the straight lines have zero length and the four corner curves
  // make the ellipse.
  return roundedRect(r, r.size.width / 2, r.size.height / 2);
}

Rect BezierPath::bounds() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto add = [&](Point p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
    }
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  };
  for (auto& e : elements_) {
    // Close elements carry only a default point, so they are skipped; an empty path answers the
    // zero Rect.
    if (e.type == PathElement::Type::close) continue;
    add(e.point);
    if (e.type == PathElement::Type::curveTo) add(e.control1), add(e.control2);
  }
  return any ? makeRect(x0, y0, x1 - x0, y1 - y0) : Rect{};
}

}  // namespace platform
