/*
 * A slider whose cell draws its own track, a white level up to the knob, a knob that fades in near
 * the left end, and optional marker dots. The control installs that cell, sets its dark flag
 * before each drawing, moves the value by the scroll wheel and can flash a circle at a position.
 * position() gives the value as a 0–1 fraction, or none for an empty range, and both drawing and
 * tracking use it. Tracking sets the cell's isTracking, trackingDotIntensity and
 * trackPreviousValue, and drawBar reads and advances them.
 */
#include "ui/keen_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/system/system_info.h"
#include "platform/widgets/animation_context.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/named_colors.h"

namespace orvane {
namespace {

using platform::Flipped;
using platform::Rect;

// Systems 11 and later get the modern insets and offsets.
bool modernLook() { return platform::isOperatingSystemAtLeast(11); }

platform::AppearanceName appearanceOf(const platform::View* view) {
  // Without a control view the light appearance is used.
  return view ? view->effectiveAppearance() : platform::AppearanceName::aqua;
}

}  // namespace

// --- The cell ---------------------------------------------------------------

Rect KeenSliderCell::barRect(Flipped flipped) const {
  const Rect b = platform::SliderCell::barRect(flipped);
  const Rect k = platform::SliderCell::knobRect(flipped);
  // The bar takes its width from the base bar and its height from the knob, so it starts as tall
  // as the knob.
  Rect r = Rect::make(b.origin.x, k.origin.y, b.size.width, k.size.height);
  // Inset vertically, then moved so the bar lines up with the menu's other rows.
  const double inset = modernLook() ? 3.5 : 1.5;
  r.origin.y += inset;
  // A 20-high knob on a modern system gives a 13-high bar; a zero floor keeps small knobs from
  // going negative.
  r.size.height = std::max(0.0, r.size.height - 2 * inset);
  if (modernLook()) {
    r.origin.x -= 1.5;
    r.origin.y -= 1.5;
  } else {
    r.origin.x += 2;
  }
  return r;
}

std::optional<float> KeenSliderCell::position() const {
  const auto* slider = controlView();
  // Also rejects a range that does not compare greater, such as NaN bounds. Min 0, max 200 and
  // value 50 give 0.25.
  if (!slider || !(slider->maxValue() > slider->minValue())) return std::nullopt;
  return static_cast<float>((slider->doubleValue() - slider->minValue()) / (slider->maxValue() - slider->minValue()));
}

bool KeenSliderCell::startTracking(platform::Point at, platform::View& controlView) {
  isTracking = true;
  trackingDotIntensity = 0;
  // Starting from the current position means an unmoved knob does not raise the dot intensity.
  trackPreviousValue = position().value_or(0);
  return platform::SliderCell::startTracking(at, controlView);
}

void KeenSliderCell::stopTracking(platform::Point last, platform::Point stop, platform::View& controlView,
                                  bool mouseIsUp) {
  isTracking = false;
  trackingDotIntensity = 0;
  // -1 matches no position, so the next tracking starts fresh.
  trackPreviousValue = -1;
  platform::SliderCell::stopTracking(last, stop, controlView, mouseIsUp);
}

void KeenSliderCell::drawBar(Rect bar, Flipped, platform::GraphicsContext& context) {
  // An empty range has no place for the knob: nothing is drawn.
  const auto at = position();
  if (!at) return;
  const float p = *at;
  const auto appearance = appearanceOf(controlView());
  const platform::Color systemGray = platform::resolveColor(platform::NamedColor::systemGray, appearance);
  const platform::Color systemBlue = platform::resolveColor(platform::NamedColor::systemBlue, appearance);

  const platform::Color trackFill = isDark ? platform::Color{1, 1, 1, 0.2} : platform::Color{0, 0, 0, 0.2};
  const platform::Color trackOutline = isDark ? platform::Color::clear() : platform::Color{0, 0, 0, 0.3};
  const platform::Color levelFill = platform::Color::white();
  const platform::Color knobFill = isTracking ? platform::Color{0.9, 0.9, 0.9, 1} : platform::Color::white();
  const platform::Color knobOutline = platform::withAlpha(systemGray, 0.3);
  const platform::Color shadow{0, 0, 0, 0.01};

  const double x = bar.origin.x, y = bar.origin.y, w = bar.size.width, h = bar.size.height;
  // On dark the track grows half a point on each side, and the radius follows.
  const double r = isDark ? (h + 1) / 2 : h / 2;
  const Rect track = isDark ? Rect::make(x - 0.5, y - 0.5, w + 1, h + 1) : bar;
  context.fillRoundedRect(track, r, trackFill);

  // The level: white from the left end to the knob.
  context.fillRoundedRect(Rect::make(x, y, h + std::fabs(p) * (w - h), h), r, levelFill);

  // The knob fades in between 8 % and 28 %.
  const Rect knob = Rect::make(x + p * (w - h), y, h, h);
  // p 0.08 gives 0, 0.18 gives 0.5 and 0.28 gives 1, so near the left end only the level shows.
  const double a = std::clamp((static_cast<double>(p) - 0.08) * 5, 0.0, 1.0);
  // Ten copies, each half a point further left, at alpha 0.01·a, form a soft shadow trailing left.
  for (int i = 1; i <= 10; ++i) {
    Rect moved = knob;
    moved.origin.x -= 0.5 * i;
    context.fillRoundedRect(moved, h / 2, platform::withAlpha(shadow, a));
  }
  context.fillRoundedRect(knob, h / 2, platform::withAlpha(knobFill, a));
  context.strokeRoundedRect(knob, h / 2, platform::withAlpha(knobOutline, a), 1.0);
  context.strokeRoundedRect(track, r, trackOutline, 1.0);

  if (!isTracking && !dotShowAlways) return;
  // The dots fade in over twenty drawings while the knob moves.
  if (dotShowAlways)
    trackingDotIntensity = 1;
  else if (p != trackPreviousValue)
    trackingDotIntensity = std::min(trackingDotIntensity + 0.05, 1.0);
  trackPreviousValue = p;
  for (const Dot& dot : dotLocations) {
    // Closeness to the knob: with p 0.54 and a dot at 0.5, n = (0.08 − 0.04)/0.08 = 0.5; beyond
    // 0.08 it is 0.
    const double n = std::max(0.08 - std::fabs(static_cast<double>(p) - dot.location), 0.0) / 0.08;
    const double d = std::max(KeenSlider::dotRadius * n, 2.0);
    // For p equal to the dot's location, the dot is centred where the knob's centre is.
    const Rect spot = Rect::make(x + h / 2 - d + dot.location * (w - h), y + h / 2 - d, 2 * d, 2 * d);
    // Far dots keep 0.3 of the current intensity.
    context.fillRoundedRect(spot, d, platform::withAlpha(systemBlue, std::max(n, 0.3) * trackingDotIntensity));
    // Letters appear only near the knob, at font size 10·n.
    if (n > 0 && dot.letter) {
      const auto font = platform::Font::systemFont(10 * n, platform::FontWeight::light);
      const platform::Size size = font.sizeOf(*dot.letter);
      const platform::Point centre{spot.origin.x + d, spot.origin.y + d};
      context.drawText(*dot.letter, {centre.x - size.width / 2, centre.y - size.height / 2}, font,
                       platform::Color{1, 1, 1, n * trackingDotIntensity});
    }
  }
}

// --- The control --------------------------------------------------------------

KeenSlider::KeenSlider(Rect frame) : platform::Slider(frame) { setCell(std::make_shared<KeenSliderCell>()); }

std::shared_ptr<KeenSlider> KeenSlider::make(double value, double minValue, double maxValue,
                                             const std::shared_ptr<platform::Responder>& target,
                                             platform::Action action) {
  auto slider = std::make_shared<KeenSlider>();
  slider->setMinValue(minValue);
  slider->setMaxValue(maxValue);
  slider->setDoubleValue(value);
  slider->target = target;
  slider->action = std::move(action);
  // The action is sent while dragging, not only on release.
  slider->isContinuous = true;
  return slider;
}

// Null when the cell is not a KeenSliderCell; callers check it.
std::shared_ptr<KeenSliderCell> KeenSlider::keenCell() const { return std::dynamic_pointer_cast<KeenSliderCell>(cell()); }

void KeenSlider::viewWillDraw() {
  // Refreshed before each drawing, so drawBar follows appearance changes.
  if (auto c = keenCell()) c->isDark = platform::isDarkAppearance(effectiveAppearance());
}

void KeenSlider::scrollWheel(const platform::WidgetEvent& event) {
  if (!isScrollWheel || !isEnabled) return;
  // An empty range has nowhere to go.
  if (!(maxValue() > minValue())) return;
  double delta;
  // Horizontal and circular sliders combine both wheel axes, with deltaX's sign flipped for
  // right-to-left layouts.
  if (!isVertical || sliderType == platform::SliderType::circular)
    delta = userInterfaceLayoutDirection == platform::LayoutDirection::rightToLeft ? event.deltaY + event.deltaX
                                                                                    : event.deltaY - event.deltaX;
  else
    delta = event.deltaY;
  float step = static_cast<float>(delta);
  if (event.isDirectionInvertedFromDevice) step = -step;
  const float current = floatValue();
  // Each delta unit moves 1 % of the range: with 0–200, a step of 3 adds 6.
  float next = current + step * static_cast<float>(maxValue() - minValue()) / 100.0f;
  if (minScrollWheelValue) {
    // Never below the floor, and never raising a value that is already under it.
    const float floor = std::min(*minScrollWheelValue, current);
    // With a floor of 10, a value of 30 heading to 5 stops at 10. A value of 5 heading to 3 stays
    // at 5, and one heading to 8 moves to 8.
    if (next <= floor) next = floor;
  }
  setDoubleValue(next);
  // The action is sent on every wheel event that moves the value.
  sendAction();
}

void KeenSlider::pulse(float position) {
  auto c = keenCell();
  // Flashes only when the cell belongs to this slider.
  if (!c || c->controlView() != this) return;
  const double bw = c->barRect(Flipped::no).size.width;
  const double vh = frame().size.height;
  const double side = 2 * (dotRadius + 2);
  const platform::Point u = modernLook() ? platform::Point{0, 0} : platform::Point{3, 1.5};
  auto flash = std::make_shared<platform::View>(
      Rect::make(1 + u.x + (bw + u.x - side - 1) * position, vh / 2 - 10 - 1.5 + u.y, side, side));
  flash->setWantsLayer(true);
  flash->layer()->backgroundColor = platform::Color::clear();
  // Starts at half opacity and fades to 0 over half a second.
  flash->setAlphaValue(0.5);
  auto circle = std::make_shared<platform::ShapeLayer>();
  circle->path = platform::BezierPath::oval(Rect::make(0, 0, side, side));
  circle->fillColor = platform::resolveColor(platform::NamedColor::systemBlue, effectiveAppearance());
  flash->layer()->addSublayer(circle);
  addSubview(flash);
  platform::AnimationContext::runAnimationGroup(
      [&](platform::AnimationContext& context) {
        context.duration = 0.5;
        flash->setAlphaValue(0);
      },
      [flash] {
        flash->removeFromSuperview();
        if (flash->layer()) flash->layer()->removeFromSuperlayer();
      });
}

}  // namespace orvane
