// The accessibility zoom.
#include <gtest/gtest.h>

#include "platform/graphics/zoom.h"
#include "platform/sim/graphics.h"
#include "support/lookups.h"
#include "three_displays_fixture.h"

using namespace platform;
using orvane_test::GraphicsSettings;

namespace {

TEST_F(GraphicsSettings, ZoomParameters) {
  ZoomParameters z;
  ASSERT_EQ(zoomParameters(mainConnectionID(), z), GraphicsStatus::success);
  EXPECT_FALSE(z.on);
  EXPECT_EQ(z.factor, 1.0);
  // Zoom off shows the whole desktop, (0, 0) to (4640, 1080): factor 1 around its centre.
  EXPECT_EQ(z.centre, (Point{2320, 540}));
  // Any connection other than the main one is refused with invalidConnection, distinct from the
  // generic failure checked further down.
  EXPECT_EQ(zoomParameters(mainConnectionID() + 1, z), GraphicsStatus::invalidConnection);
  // The simulator now reports zoom on at factor 2, centred on (960, 540).
  sim::setZoom(ZoomParameters{{960, 540}, 2.0, true});
  ASSERT_EQ(zoomParameters(mainConnectionID(), z), GraphicsStatus::success);
  EXPECT_EQ(z.centre, (Point{960, 540}));
  EXPECT_EQ(z.factor, 2.0);
  // With no zoom state in the simulator, the query fails outright rather than reporting the
  // default.
  sim::setZoom(std::nullopt);
  EXPECT_EQ(zoomParameters(mainConnectionID(), z), GraphicsStatus::failure);
}

}  // namespace
