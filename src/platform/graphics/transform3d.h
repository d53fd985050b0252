// Core Animation's 3D transform stand-in (CATransform3D): a 4×4 matrix in
// row-vector layout. A point is a row vector multiplied on the left,
// p' = p·M, so m41, m42 and m43 hold the translation, and the product a·b
// applies a first and then b.
#pragma once

#include "platform/graphics/geometry.h"

namespace platform {

struct Transform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

  static Transform3D identity() { return {}; }
  // A rotation by `angle` radians about the axis (x, y, z), counter-clockwise
  // when the axis points at the viewer; the identity for a zero axis.
  static Transform3D makeRotation(double angle, double x, double y, double z);
  static Transform3D makeScale(double sx, double sy, double sz);
  // `t` scaled: makeScale(sx, sy, sz)·t, the scale applied before `t`.
  static Transform3D scale(const Transform3D& t, double sx, double sy, double sz);
  // a·b: `a` applied first, then `b`.
  static Transform3D concat(const Transform3D& a, const Transform3D& b);

  bool isIdentity() const { return *this == Transform3D{}; }
  // Where the point (x, y, 0) lands, after the perspective divide.
  Point apply(Point p) const;
  // The part that acts on the plane (m11, m12, m21, m22, m41, m42).
  AffineTransform affine() const { return {m11, m12, m21, m22, m41, m42}; }

  bool operator==(const Transform3D&) const = default;
};

}  // namespace platform
