#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/animation_context.h"
#include "platform/widgets/appearance_theme.h"
#include "platform/widgets/application.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"
#include "support/recorded.h"

using namespace platform;

namespace {

class Views : public orvane_test::FreshMachine {};

TEST_F(Views, MouseInRectTakesTheTopEdgeUnflippedAndTheBottomEdgeFlipped) {
  const Rect r = Rect::make(10, 20, 100, 30);
  struct Case {
    Point p;
    bool unflipped, flipped;
  };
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
  root->addSubview(middle, Ordering::below, front);
  ASSERT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{back, middle, front}));
  EXPECT_EQ(root->hitTest({60, 50}), front);
  EXPECT_EQ(root->hitTest({20, 50}), middle);
  front->setHidden(true);
  EXPECT_EQ(root->hitTest({60, 50}), middle);
  EXPECT_EQ(root->hitTest({250, 50}), nullptr);
  root->addSubview(front, Ordering::below, nullptr);  // to the bottom
  EXPECT_EQ(root->subviews().front(), front);
}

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

TEST_F(Views, ALabelFitsItsTextAtTheFontsFixedMetrics) {
  auto label = TextField::labelWithString("0123456789");
  // Ten digits of the system face at 13 (1303/2048 of 0.9 x 13 each) + 4, rounded up; one line of 16.
  EXPECT_EQ(label->frame().size, (Size{79, 16}));
  label->font = Font::systemFont(Font::smallSystemFontSize);
  label->stringValue = "ab\ncd";
  // "ab" at 11 ((1255 + 1300)/2048 of 0.9 x 11) + 4, rounded up; two lines of 14.
  EXPECT_EQ(label->fittingSize(), (Size{17, 28}));
}

TEST_F(Views, SliderKeepsItsValueInRangeAndPlacesBarAndKnobFromItsFrame) {
  auto slider = Slider::make(2, 0, 1, nullptr, "moved:");
  EXPECT_EQ(slider->doubleValue(), 1.0);
  EXPECT_EQ(slider->frame().size, (Size{Slider::kDefaultLength, Slider::kDefaultThickness}));
  slider->setFrame(Rect::make(0, 0, 200, 21));
  slider->setDoubleValue(0.5);
  EXPECT_EQ(slider->cell()->barRect(Flipped::no), Rect::make(2, 8.5, 196, 4));
  EXPECT_EQ(slider->cell()->knobRect(Flipped::no), Rect::make(2 + 0.5 * 175, 0, 21, 21));
  slider->userInterfaceLayoutDirection = LayoutDirection::rightToLeft;
  slider->setDoubleValue(0);
  EXPECT_EQ(slider->cell()->knobRect(Flipped::no).origin.x, 177);
  slider->setMinValue(0.2);
  EXPECT_EQ(slider->doubleValue(), 0.2);

  // A replaced cell sees the drag; the action goes out during it (button
  // down) and again when the button comes up.
  struct Cell : SliderCell {
    std::vector<std::string> events;
    bool startTracking(Point at, View& v) override {
      events.push_back("start");
      return SliderCell::startTracking(at, v);
    }
    void stopTracking(Point a, Point b, View& v, bool up) override {
      events.push_back("stop");
      SliderCell::stopTracking(a, b, v, up);
    }
  };
  auto cell = std::make_shared<Cell>();
  slider->setCell(cell);
  std::vector<std::string> actions;
  slider->onAction = [&](Control& c) {
    cell->events.push_back("action " + std::to_string(static_cast<Slider&>(c).doubleValue()).substr(0, 4) +
                           (pressedMouseButtons() ? " down" : " up"));
  };
  EXPECT_TRUE(sim::slide(*slider, 0.7));
  EXPECT_EQ(cell->events, (std::vector<std::string>{"start", "action 0.70 down", "stop", "action 0.70 up"}));
  slider->isEnabled = false;
  EXPECT_FALSE(sim::slide(*slider, 0.3));
  EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.7);
}

// A slider whose action takes it out of its window (a menu rebuilt while the
// person drags it) still finishes the drag: the button comes up on it.
TEST_F(Views, ASliderItsOwnActionRemovesFinishesTheDrag) {
  auto box = std::make_shared<View>();
  std::vector<std::string> actions;
  std::weak_ptr<Slider> weak;
  {
    auto slider = Slider::make(0, 0, 1, nullptr, "moved:");
    slider->onAction = [&](Control& c) {
      actions.push_back(pressedMouseButtons() ? "down" : "up");
      c.removeFromSuperview();
    };
    box->addSubview(slider);
    weak = slider;
  }
  Slider* const held = box->subviews().front().get() == weak.lock().get() ? weak.lock().get() : nullptr;
  ASSERT_TRUE(held);
  EXPECT_TRUE(sim::slide(*held, 0.5));  // only the box holds it
  EXPECT_EQ(actions, (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(box->subviews().empty());
  EXPECT_TRUE(weak.expired()) << "gone once the drag is over";
}

TEST_F(Views, GridRowsColumnsAndMergedCells) {
  auto label = TextField::labelWithString("Label");
  auto control = std::make_shared<View>();
  auto inner = GridView::withViews({{std::make_shared<View>()}});
  auto grid = std::make_shared<GridView>(4, 0);
  grid->addRow({label, control});
  grid->addRow({nullptr, inner});
  grid->mergeCells({1, 2}, {0, 1});
  grid->mergeCells({0, 10}, {1, 1});  // clipped to the four columns
  grid->column(0)->xPlacement = GridCellPlacement::trailing;
  grid->row(1)->topPadding = 4;
  EXPECT_EQ(grid->numberOfColumns(), 4u);
  EXPECT_EQ(grid->numberOfRows(), 2u);
  EXPECT_EQ(grid->cell(2, 0)->headOfMergedCell(), grid->cell(1, 0));
  EXPECT_EQ(grid->cell(3, 0)->headOfMergedCell(), grid->cell(3, 0));
  EXPECT_EQ(grid->cell(3, 1)->headOfMergedCell(), grid->cell(0, 1));
  EXPECT_EQ(orvane_test::lastRecorded(grid->merges(), "the grid merges").columns, (GridRange{0, 4}));
  EXPECT_EQ(grid->cellFor(inner)->column, 1u);
  EXPECT_EQ(inner->superview(), grid);
  grid->insertRow(0, {std::make_shared<View>()});
  EXPECT_EQ(grid->cellFor(label)->row, 1u);
  EXPECT_EQ(grid->merges().front().rows, (GridRange{1, 1}));
  grid->removeRow(1);
  EXPECT_EQ(label->superview(), nullptr);
  EXPECT_EQ(grid->merges().size(), 1u);
}

TEST_F(Views, ScrollViewKeepsScrollingInsideTheDocumentAndRecordsIt) {
  auto scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 100, 100));
  scroll->setDocumentView(std::make_shared<View>(Rect::make(0, 0, 100, 400)));
  scroll->scrollTo({0, 150});
  sim::scroll(*scroll, 0, 500);
  sim::scroll(*scroll, 0, -20);
  EXPECT_EQ(scroll->documentVisibleRect(), Rect::make(0, 280, 100, 100));
  EXPECT_EQ(scroll->scrollLog(), (std::vector<Point>{{0, 150}, {0, 300}, {0, 280}}));
}

TEST_F(Views, AnimationGroupsApplyAtOnceAndCompleteOnTheVirtualClock) {
  auto view = std::make_shared<View>();
  bool done = false;
  const double start = secondsSinceReferenceDate();
  AnimationContext::runAnimationGroup(
      [&](AnimationContext& context) {
        context.duration = 0.5;
        view->setAlphaValue(0);
      },
      [&] { done = true; });
  EXPECT_EQ(view->alphaValue(), 0.0);
  advance(0.49);
  EXPECT_FALSE(done);
  advance(0.01);
  EXPECT_TRUE(done);
  auto groups = sim::animationGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_DOUBLE_EQ(groups[0].completionTime - groups[0].startTime, 0.5);
  EXPECT_NEAR(groups[0].startTime, start, 1e-9);
  EXPECT_TRUE(groups[0].completed);
}

}  // namespace
