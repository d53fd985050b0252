// AppKit slider stand-in (NSSlider, NSSliderCell): a value within a range,
// linear (horizontal or vertical) or circular, with a replaceable cell that
// answers the bar and knob rectangles and is told when tracking starts and
// stops. The geometry is deterministic, from the frame alone, with the
// metrics of the system's regular-size slider from macOS 11 on:
//   - a slider made without a frame is 100 by 28 points (kDefaultLength, kDefaultThickness);
//   - the view is flipped (y runs down from its top edge), as the system's is;
//   - the knob is a square of side min(28, thickness), the thickness being the
//     frame's height (its width when vertical), centred across;
//   - the bar runs 2 points in from each end, 4 points thick, centred across;
//   - the knob's centre travels the bar less the knob: at position p the knob
//     starts at 2 + p x (length - 4 - knob side) along the bar (from the
//     bottom for a vertical slider: from length - 2 - knob side - p x travel
//     in flipped coordinates).
// The value is kept within the range; a right-to-left layout direction puts
// the minimum at the right.
#pragma once

#include <memory>

#include "platform/widgets/control.h"

namespace platform {

class Slider;

enum class SliderType { linear, circular };
enum class LayoutDirection { leftToRight, rightToLeft };

class SliderCell : public Object {
 public:
  std::string kind() const override { return "sliderCell"; }

  // The control the cell works for (null until installed).
  Slider* controlView() const { return slider_; }

  // The bar and knob in the control's coordinates.
  virtual Rect barRect(Flipped flipped) const;
  virtual Rect knobRect(Flipped flipped) const;
  // The person pressed on the control / lets go; true from start to go on tracking.
  virtual bool startTracking(Point at, View& controlView);
  virtual void stopTracking(Point last, Point stop, View& controlView, bool mouseIsUp);
  bool isTracking() const { return tracking_; }
  // Drawing: the plain look is a grey rounded bar and a white round knob;
  // cells with their own look override these.
  virtual void drawBar(Rect bar, Flipped flipped, GraphicsContext& context);
  virtual void drawKnob(Rect knob, GraphicsContext& context);
  int trackingSessions() const { return sessions_; }

 private:
  friend class Slider;
  Slider* slider_ = nullptr;
  bool tracking_ = false;
  int sessions_ = 0;
};

class Slider : public Control {
 public:
  static constexpr double kDefaultLength = 100;
  static constexpr double kDefaultThickness = 28;

  explicit Slider(Rect frame = Rect::make(0, 0, kDefaultLength, kDefaultThickness));
  ~Slider() override;
  std::string kind() const override { return "slider"; }
  bool isFlipped() const override { return true; }

  // sliderWithValue:minValue:maxValue:target:action:
  static std::shared_ptr<Slider> make(double value, double minValue, double maxValue,
                                      const std::shared_ptr<Responder>& target, Action action);

  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  void setMinValue(double v);
  void setMaxValue(double v);
  double doubleValue() const { return value_; }
  // Kept within the range.
  void setDoubleValue(double v);
  float floatValue() const { return static_cast<float>(value_); }
  // Where the value stands, 0 at the minimum and 1 at the maximum (0 for an empty range).
  double position() const;

  bool isVertical = false;
  SliderType sliderType = SliderType::linear;
  LayoutDirection userInterfaceLayoutDirection = LayoutDirection::leftToRight;
  int numberOfTickMarks = 0;
  bool allowsTickMarkValuesOnly = false;
  std::optional<Color> trackFillColor;

  const std::shared_ptr<SliderCell>& cell() const { return cell_; }
  // Installs a cell (a subclass drawing the slider its own way); null restores a plain one.
  void setCell(std::shared_ptr<SliderCell> cell);

  // The person drags the knob from where it stands to `value`: tracking
  // starts, the value is set and the action sent, tracking stops.
  void slide(double value);
  // The same drag in its three steps, for a person who holds the knob still
  // before letting go: the button goes down on the knob and tracking starts;
  // each move sets the value and (continuous sliders) sends the action with a
  // left-mouse-dragged event current; letting go stops tracking and sends the
  // action with a left-mouse-up event current. False when the slider is
  // disabled or (moves, letting go) no drag is under way.
  bool beginDrag();
  bool dragTo(double value);
  bool endDrag();
  bool isBeingDragged() const { return dragging_; }

 private:
  double min_ = 0, max_ = 1, value_ = 0;
  bool dragging_ = false;
  std::shared_ptr<SliderCell> cell_;
};

}  // namespace platform
