/*
 * Checks that a slider clamps its value to its range and derives its bar and knob rectangles from
 * its frame and layout direction. It also checks that a drag goes to a replacement cell, with the
 * action sent both during the drag and when it ends. A disabled slider refuses to be dragged, and
 * a slider whose own action removes it from its superview still finishes its drag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/events.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/window.h"
#include "views_fixture.h"

using namespace platform;
using orvane_test::Views;

namespace {

TEST_F(Views, SliderKeepsItsValueInRangeAndPlacesBarAndKnobFromItsFrame) {
  // The initial value 2 is above the maximum 1 and is clamped to it.
  auto slider = Slider::make(2, 0, 1, nullptr, "moved:");
  EXPECT_EQ(slider->doubleValue(), 1.0);
  EXPECT_EQ(slider->frame().size, (Size{Slider::kDefaultLength, Slider::kDefaultThickness}));
  slider->setFrame(Rect::make(0, 0, 200, 21));
  slider->setDoubleValue(0.5);
  // The bar is inset 2 on each side (200 − 4 = 196) and centred vertically: (21 − 4) / 2 = 8.5.
  EXPECT_EQ(slider->cell()->barRect(Flipped::no), Rect::make(2, 8.5, 196, 4));
  // The knob is as wide as the frame is tall, 21, so it travels 196 − 21 = 175; at 0.5 that puts
  // it at 2 + 87.5.
  EXPECT_EQ(slider->cell()->knobRect(Flipped::no), Rect::make(2 + 0.5 * 175, 0, 21, 21));
  slider->userInterfaceLayoutDirection = LayoutDirection::rightToLeft;
  slider->setDoubleValue(0);
  // In right-to-left layout the minimum sits at the far end: 2 + 175 = 177.
  EXPECT_EQ(slider->cell()->knobRect(Flipped::no).origin.x, 177);
  slider->setMinValue(0.2);
  // Raising the minimum above the current value 0 pulls the value up to 0.2.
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
  // The action runs once while the button is down and again after stopTracking, when the button
  // has come up.
  EXPECT_EQ(cell->events, (std::vector<std::string>{"start", "action 0.70 down", "stop", "action 0.70 up"}));
  slider->isEnabled = false;
  EXPECT_FALSE(sim::slide(*slider, 0.3));
  // The refused drag leaves the value at 0.7.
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
  // The local shared_ptr has gone, so the box's subview list is the slider's only owner; the raw
  // pointer lets the test drive it without adding another owner.
  Slider* const held = box->subviews().front().get() == weak.lock().get() ? weak.lock().get() : nullptr;
  ASSERT_TRUE(held);
  EXPECT_TRUE(sim::slide(*held, 0.5));  // only the box holds it
  EXPECT_EQ(actions, (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(box->subviews().empty());
  // The final removal drops the last owner, so the slider is destroyed once the drag completes.
  EXPECT_TRUE(weak.expired()) << "gone once the drag is over";
}

}  // namespace
