/*
 * Slider geometry and simulated dragging. SliderCell answers bar and knob rectangles from its
 * slider's bounds, position, orientation and layout direction, through the slider_ back pointer
 * that setCell sets and that setCell and the destructor clear. Slider keeps its value clamped to
 * its range. A drag runs beginDrag, dragTo, endDrag in that order. Each step sets the simulated
 * pressed mouse buttons and informs the cell, and sets a current event only around sendAction.
 */
#include "platform/widgets/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/application.h"
#include "platform/input/detail/event_system.h"
#include "platform/input/detail/pointer.h"
#include "platform/input/events.h"

namespace platform {

Rect SliderCell::barRect(Flipped) const {
  // A cell not installed in a slider has no geometry.
  if (!slider_) return {};
  const Rect b = slider_->bounds();
  if (slider_->sliderType == SliderType::circular) return {{0, 0}, b.size};
  // Vertical bar: 4 wide, centred across, 2 points in from each end; a 28 by 100 slider gives (12,
  // 2, 4, 96).
  if (slider_->isVertical) return makeRect((b.size.width - 4) / 2, 2, 4, std::max(0.0, b.size.height - 4));
  // A 100 by 28 slider gives (2, 12, 96, 4).
  return makeRect(2, (b.size.height - 4) / 2, std::max(0.0, b.size.width - 4), 4);
}

Rect SliderCell::knobRect(Flipped flipped) const {
  if (!slider_) return {};
  const Rect b = slider_->bounds();
  double p = slider_->position();
  if (slider_->sliderType == SliderType::circular) {
    // A small knob on the circle, clockwise from the top.
    const double r = std::min(b.size.width, b.size.height) / 2 - 5;
    const double a = p * 2 * M_PI;
    const double cx = b.size.width / 2 + r * std::sin(a);
    const double cy = b.size.height / 2 + (flipped == Flipped::yes ? -1 : 1) * r * std::cos(a);
    return makeRect(cx - 3, cy - 3, 6, 6);
  }
  if (slider_->isVertical) {
    const double k = std::min(Slider::kDefaultThickness, b.size.width);
    const double travel = std::max(0.0, b.size.height - 4 - k);
    // Flipped, p = 0 is at the bottom: height 100, knob 28, travel 68 give y = 70 at p = 0 and y =
    // 2 at p = 1.
    const double y = flipped == Flipped::yes ? b.size.height - 2 - k - p * travel : 2 + p * travel;
    return makeRect((b.size.width - k) / 2, y, k, k);
  }
  // Mirrors the position so the minimum is at the right.
  if (slider_->userInterfaceLayoutDirection == LayoutDirection::rightToLeft) p = 1 - p;
  const double k = std::min(Slider::kDefaultThickness, b.size.height);
  const double travel = std::max(0.0, b.size.width - 4 - k);
  // Width 100, knob 28, travel 68, p = 0.5: the knob starts at x = 36.
  return makeRect(2 + p * travel, (b.size.height - k) / 2, k, k);
}

void SliderCell::drawBar(Rect bar, Flipped, GraphicsContext& context) {
  // A radius of half the smaller side gives fully round ends.
  context.fillRoundedRect(bar, std::min(bar.size.width, bar.size.height) / 2, Color{0, 0, 0, 0.2});
}

void SliderCell::drawKnob(Rect knob, GraphicsContext& context) {
  context.fillRoundedRect(knob, knob.size.width / 2, Color::white());
  context.strokeRoundedRect(knob, knob.size.width / 2, Color{0, 0, 0, 0.3}, 0.5);
}

bool SliderCell::startTracking(Point, View&) {
  tracking_ = true;
  // Counts every tracking start; the plain cell always lets tracking go on.
  ++sessions_;
  return true;
}

void SliderCell::stopTracking(Point, Point, View&, bool) { tracking_ = false; }

// A null argument installs a plain cell, so a slider always has one.
Slider::Slider(Rect frame) : Control(frame) { setCell(nullptr); }

Slider::~Slider() {
  // A slider destroyed mid-drag releases the simulated mouse button.
  if (dragging_) input_detail::setPressedMouseButtons(0);
  if (cell_ && cell_->slider_ == this) cell_->slider_ = nullptr;
}

std::shared_ptr<Slider> Slider::make(double value, double minValue, double maxValue,
                                     const std::shared_ptr<Responder>& target, Action action) {
  // Range set before the value so the value is clamped to it; made sliders are continuous.
  auto s = std::make_shared<Slider>();
  s->min_ = minValue;
  s->max_ = maxValue;
  s->setDoubleValue(value);
  s->target = target;
  s->action = std::move(action);
  s->isContinuous = true;
  return s;
}

void Slider::setMinValue(double v) {
  min_ = v;
  // The current value is clamped again to the new range.
  setDoubleValue(value_);
}

void Slider::setMaxValue(double v) {
  max_ = v;
  setDoubleValue(value_);
}

void Slider::setDoubleValue(double v) {
  // NaN becomes the minimum; an inverted range (max below min) pins the value at min. With range
  // 0–10, 12 becomes 10.
  if (std::isnan(v)) v = min_;
  value_ = max_ >= min_ ? std::clamp(v, min_, max_) : min_;
  stringValue.clear();
}

// Range 0–10, value 2.5 gives 0.25; equal bounds give 0.
double Slider::position() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0; }

void Slider::setCell(std::shared_ptr<SliderCell> cell) {
  // Unlinks the old cell only if it still points here, so a cell moved to another slider keeps its
  // link.
  if (cell_ && cell_->slider_ == this) cell_->slider_ = nullptr;
  cell_ = cell ? std::move(cell) : std::make_shared<SliderCell>();
  cell_->slider_ = this;
}

namespace {

// The tracking points are the knob's centre, unflipped.
Point knobCentre(const SliderCell& cell) {
  const Rect knob = cell.knobRect(Flipped::no);
  return {knob.origin.x + knob.size.width / 2, knob.origin.y + knob.size.height / 2};
}

Event mouseEvent(EventType type) {
  Event e;
  e.type = type;
  // Built from the current pointer location and modifiers.
  e.locationInScreen = mouseLocation();
  e.modifierFlags = currentModifierFlags();
  return e;
}

}  // namespace

bool Slider::beginDrag() {
  if (!isEnabled || dragging_) return false;
  // Holds the slider alive for the call when a shared_ptr owns it. The cell is copied so it
  // survives being replaced during tracking.
  auto keep = weak_from_this().lock();
  auto cell = cell_;
  input_detail::setPressedMouseButtons(1);
  if (!cell->startTracking(knobCentre(*cell), *this)) {
    // The button goes down before the cell is asked, and up again if the cell refuses.
    input_detail::setPressedMouseButtons(0);
    return false;
  }
  dragging_ = true;
  return true;
}

bool Slider::dragTo(double value) {
  if (!dragging_) return false;
  auto keep = weak_from_this().lock();
  // The value is set even for a non-continuous slider; only the action is skipped.
  setDoubleValue(value);
  // A continuous slider reports the drag while the button is down.
  if (isContinuous) {
    input_detail::setCurrentEvent(mouseEvent(EventType::leftMouseDragged));
    sendAction();
    // The current event stays set only while the action runs.
    input_detail::setCurrentEvent(std::nullopt);
  }
  return true;
}

bool Slider::endDrag() {
  if (!dragging_) return false;
  auto keep = weak_from_this().lock();
  auto cell = cell_;
  // Cleared before the cell and the action run, so the action sees no drag under way.
  dragging_ = false;
  input_detail::setPressedMouseButtons(0);
  const Point to = knobCentre(*cell);
  // Both points are the knob's centre, with the mouse up.
  cell->stopTracking(to, to, *this, true);
  // Every slider reports the value again when the button comes up.
  input_detail::setCurrentEvent(mouseEvent(EventType::leftMouseUp));
  sendAction();
  input_detail::setCurrentEvent(std::nullopt);
  return true;
}

void Slider::slide(double value) {
  // The drag's action may take the slider out of its window (a menu rebuilt):
  // it lives until the button is up.
  auto keep = weak_from_this().lock();
  // If the drag cannot begin, the value is left as it was.
  if (!beginDrag()) return;
  dragTo(value);
  endDrag();
}

}  // namespace platform
