/*
 * Builds and combines 4×4 matrices in row-vector form. makeRotation and makeScale each produce a
 * single transform. concat multiplies two of them so that the left one applies first, and scale
 * puts a scale in front of a transform through concat. apply maps a point in the z = 0 plane
 * through the matrix and then does the perspective divide.
 */
#include "platform/graphics/transform3d.h"

#include <cmath>

namespace platform {

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  // A zero or non-finite axis has no direction, so the result is the identity instead of a
  // division by zero or NaN entries.
  if (length == 0 || !std::isfinite(length)) return {};
  x /= length;
  y /= length;
  z /= length;
  // For angle π/2 about (0, 0, 1): c = 0, s = 1 and k = 1, so m11 = 0, m12 = 1, m21 = -1 and m22 =
  // 0, and apply maps (1, 0) to (0, 1).
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  Transform3D r;
  r.m11 = x * x * k + c;
  r.m12 = x * y * k + z * s;
  r.m13 = x * z * k - y * s;
  r.m21 = x * y * k - z * s;
  r.m22 = y * y * k + c;
  r.m23 = y * z * k + x * s;
  r.m31 = x * z * k + y * s;
  r.m32 = y * z * k - x * s;
  r.m33 = z * z * k + c;
  return r;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
  Transform3D r;
  r.m11 = sx;
  r.m22 = sy;
  r.m33 = sz;
  return r;
}

Transform3D Transform3D::scale(const Transform3D& t, double sx, double sy, double sz) {
  return concat(makeScale(sx, sy, sz), t);
}

Transform3D Transform3D::concat(const Transform3D& a, const Transform3D& b) {
  const double A[4][4] = {{a.m11, a.m12, a.m13, a.m14},
                          {a.m21, a.m22, a.m23, a.m24},
                          {a.m31, a.m32, a.m33, a.m34},
                          {a.m41, a.m42, a.m43, a.m44}};
  const double B[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                          {b.m21, b.m22, b.m23, b.m24},
                          {b.m31, b.m32, b.m33, b.m34},
                          {b.m41, b.m42, b.m43, b.m44}};
  double C[4][4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) C[i][j] += A[i][k] * B[k][j];
  return {C[0][0], C[0][1], C[0][2], C[0][3], C[1][0], C[1][1], C[1][2], C[1][3],
          C[2][0], C[2][1], C[2][2], C[2][3], C[3][0], C[3][1], C[3][2], C[3][3]};
}

Point Transform3D::apply(Point p) const {
  const double x = p.x * m11 + p.y * m21 + m41;
  const double y = p.x * m12 + p.y * m22 + m42;
  const double w = p.x * m14 + p.y * m24 + m44;
  // With z at 0, the third row never contributes. A w of 0 leaves the point undivided, and a w of
  // 1 skips a divide that would change nothing.
  if (w == 0 || w == 1) return {x, y};
  return {x / w, y / w};
}

}  // namespace platform
