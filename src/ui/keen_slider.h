// The slider control inside every slider row of the status menu: a bar that
// draws itself (rounded track, white level up to the knob, a knob that fades
// in with the value, lettered dots that light up while the person drags), a
// scroll wheel that never takes the value below a floor the owner sets, and a
// blue pulse the owner can flash at a position of the bar.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/slider.h"

namespace orvane {

class KeenSliderCell : public platform::SliderCell {
 public:
  // One dot of the bar: where it sits (0 to 1) and the letter drawn on it.
  struct Dot {
    float location = 0;
    std::optional<std::string> letter;
    bool operator==(const Dot&) const = default;
  };

  std::string kind() const override { return "keenSliderCell"; }

  bool isDark = false;  // drawn for a dark appearance
  std::vector<Dot> dotLocations;
  bool dotShowAlways = false;  // dots even when the person is not dragging
  bool isTracking = false;     // the person is dragging the knob
  double trackingDotIntensity = 0;  // 0 to 1: how bright the dots are
  float trackPreviousValue = -1;    // the position at the previous drawing of the bar

  // The bar is as tall as the knob, inset and moved as the system's look needs.
  platform::Rect barRect(platform::Flipped flipped) const override;
  bool startTracking(platform::Point at, platform::View& controlView) override;
  void stopTracking(platform::Point last, platform::Point stop, platform::View& controlView, bool mouseIsUp) override;
  // The knob is drawn with the bar.
  void drawKnob(platform::Rect knob, platform::GraphicsContext& context) override {}
  void drawBar(platform::Rect bar, platform::Flipped flipped, platform::GraphicsContext& context) override;

 private:
  // Where the value stands, 0 to 1; none for an empty range.
  std::optional<float> position() const;
};

class KeenSlider : public platform::Slider {
 public:
  // The largest dot radius; the pulse uses it too.
  static constexpr double dotRadius = 8.0;

  explicit KeenSlider(platform::Rect frame = platform::Rect::make(0, 0, kDefaultLength, kDefaultThickness));
  std::string kind() const override { return "keenSlider"; }

  // sliderWithValue:minValue:maxValue:target:action: with a KeenSliderCell.
  static std::shared_ptr<KeenSlider> make(double value, double minValue, double maxValue,
                                          const std::shared_ptr<platform::Responder>& target, platform::Action action);

  // The lowest position the scroll wheel may reach; none: no floor.
  std::optional<float> minScrollWheelValue;
  bool isScrollWheel = true;

  // The cell when it is a KeenSliderCell (null otherwise).
  std::shared_ptr<KeenSliderCell> keenCell() const;

  // Flashes a blue circle at `position` (0 to 1) of the bar; it fades out over 0.5 s.
  virtual void pulse(float position);

  void viewWillDraw() override;
  void scrollWheel(const platform::WidgetEvent& event) override;
};

}  // namespace orvane
