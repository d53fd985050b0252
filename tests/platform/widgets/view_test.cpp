/*
 * Checks the kit's view rules on a fresh machine: whether a point counts as inside a rect in
 * flipped and unflipped coordinates, how subview order decides which view a hit test finds, and
 * how a view's effective appearance is chosen. The appearance is looked up along a chain, and the
 * legacy theme calls read and write that same chain.
 */
#include <gtest/gtest.h>

#include "platform/sim/widgets.h"
#include "platform/widgets/appearance_theme.h"
#include "platform/widgets/application.h"
#include "platform/widgets/window.h"
#include "views_fixture.h"

using namespace platform;
using orvane_test::Views;

namespace {

TEST_F(Views, MouseInRectTakesTheTopEdgeUnflippedAndTheBottomEdgeFlipped) {
  const Rect r = Rect::make(10, 20, 100, 30);
  struct Case {
    Point p;
    bool unflipped, flipped;
  };
  // A point on the top edge (y = 20 + 30 = 50) counts only when unflipped, and one on the bottom
  // edge (y = 20) only when flipped. The right edge (x = 10 + 100 = 110) and a point just left of
  // x = 10 never count.
  for (auto& c : std::vector<Case>{{{10, 50}, true, false},   // top edge
                                   {{10, 20}, false, true},   // bottom edge
                                   {{60, 35}, true, true},
                                   {{110, 35}, false, false},  // right edge
                                   {{9.5, 35}, false, false}}) {
    EXPECT_EQ(mouseInRect(c.p, r, Flipped::no), c.unflipped) << c.p.x << "," << c.p.y;
    EXPECT_EQ(mouseInRect(c.p, r, Flipped::yes), c.flipped) << c.p.x << "," << c.p.y;
  }
}

TEST_F(Views, SubviewsGoBelowOrAboveASiblingAndHitTestingFindsTheTopOne) {
  auto root = std::make_shared<View>(Rect::make(0, 0, 200, 100));
  auto back = std::make_shared<View>(Rect::make(0, 0, 200, 100));
  auto front = std::make_shared<View>(Rect::make(50, 0, 100, 100));
  auto middle = std::make_shared<View>(Rect::make(0, 0, 100, 100));
  root->addSubview(back);
  root->addSubview(front);
  // Inserting below front gives the order back, middle, front, so front is drawn last and is the
  // topmost.
  root->addSubview(middle, Ordering::below, front);
  ASSERT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{back, middle, front}));
  // The point (60, 50) lies inside all three views, so the hit test returns the last one in the
  // list.
  EXPECT_EQ(root->hitTest({60, 50}), front);
  EXPECT_EQ(root->hitTest({20, 50}), middle);
  // A hidden view is skipped by hit testing, so the next view down takes the point.
  front->setHidden(true);
  EXPECT_EQ(root->hitTest({60, 50}), middle);
  EXPECT_EQ(root->hitTest({250, 50}), nullptr);
  // Re-adding a view that is already a subview moves it. A null sibling with Ordering::below puts
  // it first in the list, at the bottom.
  root->addSubview(front, Ordering::below, nullptr);  // to the bottom
  EXPECT_EQ(root->subviews().front(), front);
}

// The nearest appearance that has been set wins, checked in this order: the view, its window, the
// application, then the system. With nothing set, the result is aqua.
TEST_F(Views, AppearanceIsInheritedFromViewWindowApplicationAndSystem) {
  auto window = Window::create(Rect::make(0, 0, 100, 100), WindowStyle::titled);
  auto child = std::make_shared<View>();
  window->contentView()->addSubview(child);
  EXPECT_EQ(child->effectiveAppearance(), AppearanceName::aqua);
  sim::setSystemAppearance(AppearanceName::darkAqua);
  EXPECT_EQ(child->effectiveAppearance(), AppearanceName::darkAqua);
  Application::shared()->appearance = AppearanceName::aqua;
  EXPECT_EQ(child->effectiveAppearance(), AppearanceName::aqua);
  window->appearance = AppearanceName::vibrantDark;
  EXPECT_EQ(child->effectiveAppearance(), AppearanceName::vibrantDark);
  child->appearance = AppearanceName::aqua;
  EXPECT_EQ(child->effectiveAppearance(), AppearanceName::aqua);
}

TEST_F(Views, TheSystemThemeSwitchesTheAppearanceTheKitFollows) {
  auto view = std::make_shared<View>();
  EXPECT_EQ(appearanceThemeLegacy(), AppearanceTheme::light);
  setAppearanceThemeLegacy(AppearanceTheme::dark);
  EXPECT_EQ(view->effectiveAppearance(), AppearanceName::darkAqua);
  EXPECT_EQ(appearanceThemeLegacy(), AppearanceTheme::dark);
  setAppearanceThemeLegacy(AppearanceTheme::light);
  EXPECT_EQ(view->effectiveAppearance(), AppearanceName::aqua);
  // A dark appearance set by the system's own settings reads as the dark theme.
  sim::setSystemAppearance(AppearanceName::vibrantDark);
  EXPECT_EQ(appearanceThemeLegacy(), AppearanceTheme::dark);
}

}  // namespace
