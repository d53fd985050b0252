// The slider control of the menu's slider rows: what its cell draws into the
// recording context (track, level, knob, dots, letters), the scroll wheel
// with its floor, and the pulse.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/clock.h"
#include "platform/sim/pictures.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/recording_context.h"
#include "support/fresh_machine.h"
#include "ui/keen_slider.h"
#include "support/recorded.h"

using namespace orvane;
using platform::AppearanceName;
using platform::DrawOp;
using platform::Rect;
namespace sim = platform::sim;

namespace {

// The bar of a 225 x 28 slider at the origin, as the cell answers it on macOS
// 11 and later (the slider is flipped: y runs down from its top edge), and
// where the bar's bottom edge lies when drawn upright: 28 - 2 - 21.
constexpr double kX = 0.5, kY = 2, kW = 221, kH = 21;
// Recorded drawing ops arrive in this upright space, so every drawn rect below is checked against
// kDrawnY and only the barRect check uses kY; the knob is kH wide, which leaves kW - kH = 200
// points of travel.
constexpr double kDrawnY = 5;

// Each test boots the default machine afresh, gets a slider framed like the one the constants
// above describe, and counts the actions that slider sends.
class KeenSliderTest : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    bar = KeenSlider::make(0, 0, 1, nullptr, platform::Action("valueChanged:"));
    // Changing this frame moves every expected rect, since kX through kDrawnY are worked out for
    // 225 x 28.
    bar->setFrame(Rect::make(0, 0, 225, 28));
    bar->onAction = [this](platform::Control&) { ++actions; };
  }

  // Each call records into a fresh context, so ops never pile up across calls; drawing still
  // changes the cell, which raises trackingDotIntensity on draws made after the knob moved.
  std::vector<DrawOp> draw() {
    platform::RecordingContext context;
    sim::drawViewTree(*bar, context);
    return context.ops();
  }
  // The dots: round fills in the system blue.
  static std::vector<DrawOp> dots(const std::vector<DrawOp>& ops) {
    // Only red, green and blue are compared, because a dot's alpha varies with its distance from
    // the knob and with the tracking intensity.
    const auto blue = platform::resolveColor(platform::NamedColor::systemBlue, AppearanceName::aqua);
    std::vector<DrawOp> out;
    for (const auto& op : ops)
      if (op.kind == DrawOp::Kind::fillRoundedRect && op.color.red == blue.red && op.color.green == blue.green &&
          op.color.blue == blue.blue)
        out.push_back(op);
    return out;
  }
  static std::vector<DrawOp> letters(const std::vector<DrawOp>& ops) {
    std::vector<DrawOp> out;
    for (const auto& op : ops)
      if (op.kind == DrawOp::Kind::text) out.push_back(op);
    return out;
  }

  std::shared_ptr<KeenSlider> bar;
  int actions = 0;
};

TEST_F(KeenSliderTest, TheBarIsAsTallAsTheKnobInsetAndMoved) {
  const Rect r = bar->cell()->barRect(platform::Flipped::no);
  EXPECT_EQ(r, Rect::make(kX, kY, kW, kH));
}

TEST_F(KeenSliderTest, TheLevelAndKnobFollowThePosition) {
  struct Case {
    double p;
    double levelWidth;
    double knobAlpha;
  };
  // Each level width is kH plus the position's share of the 200-point travel, e.g. 0.28 gives 21 +
  // 56 = 77; the knob's alpha is 0 at 0.08, 0.5 at 0.18 and 1 from 0.28, so the knob fades in near
  // the left end.
  for (const Case& c : {Case{0, kH, 0}, Case{0.08, kH + 0.08 * (kW - kH), 0}, Case{0.18, kH + 0.18 * (kW - kH), 0.5},
                        Case{0.28, kH + 0.28 * (kW - kH), 1}, Case{1, kW, 1}}) {
    SCOPED_TRACE(c.p);
    bar->setDoubleValue(c.p);
    const auto ops = draw();
    // Track, level, ten shadow steps, knob fill, knob outline, track outline.
    ASSERT_EQ(ops.size(), 15u);
    EXPECT_EQ(ops[0].rect, Rect::make(kX, kDrawnY, kW, kH));
    EXPECT_EQ(ops[0].color, (platform::Color{0, 0, 0, 0.2}));
    EXPECT_NEAR(ops[1].rect.size.width, c.levelWidth, 1e-4);
    EXPECT_EQ(ops[1].color, platform::Color::white());
    // Ops 2 to 11 are the ten shadow steps, which puts the knob fill at 12 and the track outline
    // last at 14.
    const DrawOp& knob = ops[12];
    EXPECT_NEAR(knob.rect.origin.x, kX + c.p * (kW - kH), 1e-4);
    EXPECT_EQ(knob.rect.size.width, kH);
    EXPECT_EQ(knob.radius, kH / 2);
    EXPECT_NEAR(knob.color.alpha, c.knobAlpha, 1e-6);
    // The shadow steps lead the knob leftwards, half a point each.
    EXPECT_NEAR(ops[11].rect.origin.x, knob.rect.origin.x - 5, 1e-4);
    // The first shadow step is scaled by the knob's alpha, so at positions 0 and 0.08 the shadow
    // is invisible along with the knob.
    EXPECT_NEAR(ops[2].color.alpha, 0.01 * c.knobAlpha, 1e-6);
    EXPECT_EQ(ops[14].kind, DrawOp::Kind::strokeRoundedRect);
  }
}

TEST_F(KeenSliderTest, DotsGrowAndShowTheirLetterNearTheKnob) {
  auto cell = bar->keenCell();
  cell->dotShowAlways = true;  // full intensity without dragging
  struct Case {
    double distance;
    double radius;
    double alpha;
    std::optional<double> letterSize;
  };
  // The dot sits at 0.5 - distance while the knob is at 0.5; its radius shrinks from 8 to a base
  // of 2 by distance 0.06, each letter shown is 1.25 times the radius (8 gives 10, 4 gives 5, 2
  // gives 2.5), and from 0.08 on no letter is drawn.
  for (const Case& c : {Case{0, 8, 1, 10}, Case{0.04, 4, 0.5, 5}, Case{0.06, 2, 0.3, 2.5}, Case{0.08, 2, 0.3, {}},
                        Case{0.2, 2, 0.3, {}}}) {
    SCOPED_TRACE(c.distance);
    cell->dotLocations = {{static_cast<float>(0.5 - c.distance), std::string("N")}};
    bar->setDoubleValue(0.5);
    const auto ops = draw();
    const auto spots = dots(ops);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_NEAR(spots[0].radius, c.radius, 1e-4);
    // The dot is centred on its position the way the knob is: at distance 0, 0.5 + 10.5 - 8 + 0.5
    // * 200 = 103.
    EXPECT_NEAR(spots[0].rect.origin.x, kX + kH / 2 - c.radius + (0.5 - c.distance) * (kW - kH), 1e-3);
    EXPECT_NEAR(spots[0].rect.origin.y, kDrawnY + kH / 2 - c.radius, 1e-4);
    EXPECT_NEAR(spots[0].color.alpha, c.alpha, 1e-4);
    const auto text = letters(ops);
    if (c.letterSize) {
      ASSERT_EQ(text.size(), 1u);
      EXPECT_EQ(text[0].text, "N");
      EXPECT_NEAR(text[0].font->pointSize, *c.letterSize, 1e-4);
      EXPECT_EQ(text[0].font->weight, platform::FontWeight::light);
    } else {
      EXPECT_TRUE(text.empty());
    }
  }
  EXPECT_EQ(cell->trackingDotIntensity, 1.0);
}

TEST_F(KeenSliderTest, DotsShowOnlyWhileDraggingAndFadeIn) {
  auto cell = bar->keenCell();
  cell->dotLocations = {{0.9f, std::nullopt}};
  bar->setDoubleValue(0.2);
  // Without tracking, the dot at 0.9 is not drawn at all.
  EXPECT_TRUE(dots(draw()).empty());

  ASSERT_TRUE(sim::holdSlider(*bar, 0.3));
  EXPECT_TRUE(cell->isTracking);
  // Each drawing with the knob moved brightens the dots by 0.05; a drawing
  // without movement does not.
  auto first = dots(draw());
  ASSERT_EQ(first.size(), 1u);
  // The dot at 0.9 is far from the knob at 0.3, so it has the base alpha 0.3, scaled by the
  // intensity 0.05 that one moved draw gives.
  EXPECT_NEAR(first[0].color.alpha, 0.3 * 0.05, 1e-6);
  draw();
  EXPECT_NEAR(cell->trackingDotIntensity, 0.05, 1e-9);
  // The first step moves to 0.3, where the knob already is, so it adds nothing; the other 29 would
  // reach 0.05 + 29 * 0.05 = 1.5, and the intensity stops at 1.
  for (int i = 0; i < 30; ++i) {
    sim::holdSlider(*bar, 0.3 + 0.01 * i);
    draw();
  }
  EXPECT_EQ(cell->trackingDotIntensity, 1.0);
  // Releasing resets the intensity to 0 and trackPreviousValue to -1, so the next drag fades the
  // dots in from nothing again.
  ASSERT_TRUE(sim::releaseSlider(*bar));
  EXPECT_FALSE(cell->isTracking);
  EXPECT_EQ(cell->trackingDotIntensity, 0);
  EXPECT_EQ(cell->trackPreviousValue, -1);
  EXPECT_TRUE(dots(draw()).empty());

  // Dragging with no dots draws none.
  cell->dotLocations.clear();
  sim::holdSlider(*bar, 0.5);
  EXPECT_TRUE(dots(draw()).empty());
  sim::releaseSlider(*bar);
}

TEST_F(KeenSliderTest, ADarkAppearanceDrawsALightTrackWithoutOutline) {
  bar->appearance = AppearanceName::darkAqua;
  bar->setDoubleValue(0.5);
  const auto ops = draw();
  ASSERT_EQ(ops.size(), 15u);
  EXPECT_TRUE(bar->keenCell()->isDark);
  // The dark track grows half a point on each side, so its radius is (21 + 1) / 2 = 11.
  EXPECT_EQ(ops[0].rect, Rect::make(kX - 0.5, kDrawnY - 0.5, kW + 1, kH + 1));
  EXPECT_EQ(ops[0].radius, (kH + 1) / 2);
  EXPECT_EQ(ops[0].color, (platform::Color{1, 1, 1, 0.2}));
  EXPECT_EQ(ops[14].color.alpha, 0);
}

TEST_F(KeenSliderTest, AnEmptyRangeDrawsAndScrollsNothing) {
  // Equal bounds give an empty range; this slider never gets a frame, draws nothing and ignores
  // the wheel.
  auto empty = KeenSlider::make(0.5, 0.5, 0.5, nullptr, platform::Action("valueChanged:"));
  empty->onAction = [this](platform::Control&) { ++actions; };
  platform::RecordingContext context;
  sim::drawViewTree(*empty, context);
  EXPECT_TRUE(context.ops().empty());
  sim::scroll(*empty, 0, 10);
  EXPECT_EQ(empty->doubleValue(), 0.5);
  EXPECT_EQ(actions, 0);
}

TEST_F(KeenSliderTest, TheScrollWheelStepsNeverBelowItsFloor) {
  struct Case {
    const char* what;
    double start;
    double deltaX, deltaY;
    bool inverted;
    std::optional<float> floor;
    double expected;
  };
  for (const Case& c : {
           // Together these cases mean a delta of 10 moves the value 0.1: from 0.3, -50 would
           // reach -0.2 and stops at the floor 0.2, or at the minimum 0 without one; scrolling
           // down does not pull a value already under the floor up to it, and every case still
           // sends one action.
           Case{"down to the floor", 0.3, 0, -50, false, 0.2f, 0.2},
           Case{"down under the floor stays", 0.1, 0, -50, false, 0.2f, 0.1},
           Case{"up from under the floor rises", 0.1, 0, 10, false, 0.2f, 0.2},
           Case{"no floor reaches the minimum", 0.3, 0, -50, false, std::nullopt, 0},
           Case{"natural scrolling negates", 0.5, 0, 10, true, std::nullopt, 0.4},
           Case{"sideways counts against", 0.5, 10, 0, false, std::nullopt, 0.4},
       }) {
    SCOPED_TRACE(c.what);
    bar->setDoubleValue(c.start);
    bar->minScrollWheelValue = c.floor;
    actions = 0;
    sim::scroll(*bar, c.deltaX, c.deltaY, c.inverted);
    EXPECT_NEAR(bar->doubleValue(), c.expected, 1e-6);
    EXPECT_EQ(actions, 1);
  }
  // Switched off or disabled: nothing moves and no action goes out.
  bar->setDoubleValue(0.5);
  bar->minScrollWheelValue.reset();
  actions = 0;
  bar->isScrollWheel = false;
  sim::scroll(*bar, 0, 10);
  bar->isScrollWheel = true;
  bar->isEnabled = false;
  sim::scroll(*bar, 0, 10);
  EXPECT_EQ(bar->doubleValue(), 0.5);
  EXPECT_EQ(actions, 0);
}

TEST_F(KeenSliderTest, APulseFlashesABlueCircleThatFadesAway) {
  bar->pulse(0);
  bar->pulse(1);
  ASSERT_EQ(bar->subviews().size(), 2u);
  const auto left = bar->subviews()[0], right = bar->subviews()[1];
  // The left circle is 20 x 20 at x 1 and y 14 - 11.5 = 2.5; the right one ends at kW, so it
  // starts at x 201.
  EXPECT_EQ(left->frame(), Rect::make(1, 28 / 2.0 - 11.5, 20, 20));
  EXPECT_EQ(right->frame().origin.x, kW - 20);
  ASSERT_TRUE(left->layer());
  ASSERT_EQ(left->layer()->sublayers().size(), 1u);
  auto circle = std::dynamic_pointer_cast<platform::ShapeLayer>(left->layer()->sublayers()[0]);
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->path.bounds(), Rect::make(0, 0, 20, 20));
  EXPECT_EQ(circle->fillColor, platform::resolveColor(platform::NamedColor::systemBlue, AppearanceName::aqua));
  // It fades out over half a second and is gone after.
  EXPECT_EQ(left->alphaValue(), 0);
  EXPECT_EQ(orvane_test::lastRecorded(sim::animationGroups(), "the animation groups").duration, 0.5);
  advance(0.4);
  EXPECT_EQ(bar->subviews().size(), 2u);
  advance(0.2);
  EXPECT_TRUE(bar->subviews().empty());
}

}  // namespace
