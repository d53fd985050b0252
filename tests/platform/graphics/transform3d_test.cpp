// Core Animation's transforms in row-vector layout.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "platform/graphics/transform3d.h"

using namespace platform;

namespace {

// Absolute tolerance for each entry; cos(pi/2) is about 6e-17, well inside it, so c compares as 0.
constexpr double kTolerance = 1e-9;
constexpr double kQuarter = std::numbers::pi / 2;

// The sixteen entries, row by row.
std::array<double, 16> entries(const Transform3D& t) {
  // Row-major order, so index i is row i / 4 + 1 and column i % 4 + 1.
  return {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
          t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
}

::testing::AssertionResult near(const Transform3D& actual, const std::array<double, 16>& expected) {
  // Reports only the first entry out of tolerance; at index 6 the message names m23 (6 / 4 + 1 =
  // 2, 6 % 4 + 1 = 3).
  const auto a = entries(actual);
  for (std::size_t i = 0; i < 16; ++i)
    if (std::fabs(a[i] - expected[i]) > kTolerance)
      return ::testing::AssertionFailure() << "m" << i / 4 + 1 << i % 4 + 1 << " is " << a[i] << ", not " << expected[i];
  return ::testing::AssertionSuccess();
}

TEST(Transform3D, MatchesCoreAnimationsRowVectorLayout) {
  const double c = std::cos(kQuarter), s = std::sin(kQuarter);
  // With row vectors, a rotation about z puts s in m12 and -s in m21.
  const Transform3D r = Transform3D::makeRotation(kQuarter, 0, 0, 1);
  const Transform3D wide = Transform3D::makeScale(2, 1, 1);
  struct Case {
    const char* what;
    Transform3D actual;
    std::array<double, 16> expected;
  };
  // The axis is normalised before use, so (0, 0, 5) gives the same matrix as (0, 0, 1), and a zero
  // axis gives the identity.
  const Case cases[] = {
      {"identity", Transform3D::identity(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"rotation about z", r, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"rotation about an unnormalised z", Transform3D::makeRotation(kQuarter, 0, 0, 5),
       {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"rotation about no axis", Transform3D::makeRotation(kQuarter, 0, 0, 0),
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"scale", Transform3D::makeScale(2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
      // The first row times 2, the second times 3.
      {"scale of a rotation", Transform3D::scale(r, 2, 3, 1),
       {2 * c, 2 * s, 0, 0, -3 * s, 3 * c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"concat(wide, r)", Transform3D::concat(wide, r), {2 * c, 2 * s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"concat(r, wide)", Transform3D::concat(r, wide), {2 * c, s, 0, 0, -2 * s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"concat with the identity", Transform3D::concat(Transform3D::identity(), r),
       {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
  };
  // Each case's name goes with its failure message.
  for (const auto& t : cases) EXPECT_TRUE(near(t.actual, t.expected)) << t.what;

  // concat(a, b) applies a first: (1, 0) widened to (2, 0), then turned to (0, 2).
  const Point p = Transform3D::concat(wide, r).apply({1, 0});
  EXPECT_NEAR(p.x, 0, kTolerance);
  EXPECT_NEAR(p.y, 2, kTolerance);
  // Reversed order: (1, 0) times r is (c, s) = (0, 1), and widening leaves a zero x, so the result
  // is (0, 1).
  const Point q = Transform3D::concat(r, wide).apply({1, 0});
  EXPECT_NEAR(q.x, 0, kTolerance);
  EXPECT_NEAR(q.y, 1, kTolerance);
  EXPECT_TRUE(Transform3D::identity().isIdentity());
  EXPECT_FALSE(r.isIdentity());
}

}  // namespace
