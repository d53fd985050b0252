// A layer's geometry: turned about its anchor point, placed at its position,
// following its view.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "platform/graphics/transform3d.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/view.h"

using namespace platform;

namespace {

constexpr double kTolerance = 1e-9;
constexpr double kQuarter = std::numbers::pi / 2;

TEST(Layer, TurnsAboutItsAnchorPointAtItsPosition) {
  Layer layer;
  layer.bounds = makeRect(0, 0, 100, 50);
  layer.anchorPoint = {0.5, 0.5};
  layer.position = {200, 100};
  // With the anchor at the centre, the frame's origin is the position less half the bounds: 200 −
  // 50 = 150 and 100 − 25 = 75.
  EXPECT_EQ(layer.frame(), makeRect(150, 75, 100, 50));
  layer.transform = Transform3D::makeRotation(kQuarter, 0, 0, 1);
  // A quarter turn about the z axis swaps width and height around the same centre (200,100): 50
  // wide from 175, and 100 tall from 50.
  const Rect turned = layer.frame();
  EXPECT_NEAR(turned.minX(), 175, kTolerance);
  EXPECT_NEAR(turned.minY(), 50, kTolerance);
  EXPECT_NEAR(turned.size.width, 50, kTolerance);
  EXPECT_NEAR(turned.size.height, 100, kTolerance);
  // An underscan of 0.9 shrinks it to 90 % around the centre.
  layer.transform = Transform3D::scale(Transform3D::identity(), 0.9, 0.9, 1);
  // Scaling by 0.9 about the centre gives 90 by 45, so minX becomes 200 − 45 = 155.
  const Rect shrunk = layer.frame();
  EXPECT_NEAR(shrunk.minX(), 155, kTolerance);
  EXPECT_NEAR(shrunk.size.width, 90, kTolerance);
  EXPECT_NEAR(shrunk.size.height, 45, kTolerance);
}

TEST(Layer, AViewsLayerFollowsItsFrameKeepingTheAnchorPoint) {
  auto view = std::make_shared<View>(makeRect(10, 20, 300, 200));
  view->setWantsLayer(true);
  const auto& layer = view->layer();
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->anchorPoint, (Point{0, 0})) << "a view's own layer is anchored at its corner";
  EXPECT_EQ(layer->bounds, makeRect(0, 0, 300, 200));
  EXPECT_EQ(layer->position, (Point{10, 20}));
  layer->anchorPoint = {0.5, 0.5};
  view->setFrame(makeRect(40, 50, 100, 60));
  EXPECT_EQ(layer->bounds, makeRect(0, 0, 100, 60));
  // With the anchor now at the centre, the position follows the new frame's centre: 40 + 50 = 90
  // and 50 + 30 = 80. The layer's frame therefore still equals the view's.
  EXPECT_EQ(layer->position, (Point{90, 80}));
  EXPECT_EQ(layer->frame(), view->frame());
}

}  // namespace
