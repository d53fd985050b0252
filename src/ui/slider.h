// The base of the slider family shown as rows of the status menu: the pieces
// of one row (the bar, an icon at its left end, two value boxes drawn on the
// bar, an optional caption), the standard row that GenericSlider and
// ControllerSlider build, and the rules they share for snapping and for the
// value boxes. A slider is the target of its bar's `valueChanged:` action.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/widgets/image_view.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/view.h"
#include "ui/keen_slider.h"

namespace orvane {

// The range of a slider's value and the named values its knob snaps to; the
// bar runs from 0 to 1 over the range.
struct SliderScale {
  float minValue = 0;
  float maxValue = 1;
  const std::map<std::string, float>* snapTo = nullptr;
  float snapTolerance = 0;
  const std::function<std::string(float)>* valueBoxFormatter = nullptr;
};

class Slider : public platform::Responder, public std::enable_shared_from_this<Slider> {
 public:
  // The icon: clicks on the image itself go through to the bar underneath.
  class ClickThruImageView : public platform::ImageView {
   public:
    using platform::ImageView::ImageView;
    std::string kind() const override { return "clickThruImageView"; }
    std::shared_ptr<platform::View> hitTest(platform::Point point) override;
  };

  // A value box: clicks go through to the bar; its text colour follows the
  // side of the bar it lies on (the white level on the left, the bare track
  // on the right) and the appearance.
  class ValueBoxTextField : public platform::TextField {
   public:
    using platform::TextField::TextField;
    std::string kind() const override { return "valueBoxTextField"; }
    std::shared_ptr<platform::View> hitTest(platform::Point point) override;
    void viewWillDraw() override { updateTextColor(); }
    void updateTextColor();
  };

  explicit Slider(std::string label);
  std::string kind() const override { return "slider"; }

  std::shared_ptr<KeenSlider> keenSlider;
  std::shared_ptr<platform::View> view;  // the row's container
  std::shared_ptr<ValueBoxTextField> valueBoxLeft;
  std::shared_ptr<ValueBoxTextField> valueBoxRight;
  std::string title = "Slider";  // the icon's accessibility description
  std::shared_ptr<ClickThruImageView> icon;
  std::string label;  // the row's caption
  double yLegacyOffset = 0;
  double xLegacyOffset = 0;

  // Gives the icon the system symbol `name` in the menu-item rendering (no
  // image when the system has none); nothing while there is no row.
  void setIconSymbol(const std::string& name);

  const ActionTable& actionTable() const override;

 protected:
  // The bar's action `valueChanged:`.
  virtual void sliderMoved(KeenSlider& sender) {}

  // Builds the standard row anew (bar from 0 to 1 with the knob at `knob`,
  // icon, caption, value boxes) and answers its container.
  std::shared_ptr<platform::View> makeStandardRow(const std::string& iconName, double knob, bool disabled);
  // A value box of the row: system font 10 light, no border or background, not editable.
  static std::shared_ptr<ValueBoxTextField> makeValueBox(platform::Rect frame, platform::TextAlignment alignment);
  // Snapping: a value within the tolerance of a snap point becomes that point
  // and the knob moves onto it.
  void snapKnob(const SliderScale& scale);
  // The value boxes: the formatted value (and the name of a snap point it
  // stands on) on the side of the bar away from the knob.
  void fillValueBoxes(const SliderScale& scale);

 private:
  void valueChangedAction(platform::Object* sender);
};

// The knob position of `value` on a bar over `minValue`...`maxValue`; 0 for an empty range.
double knobPosition(float value, float minValue, float maxValue);
// The value where the knob stands at `knob` (0...1) on a bar over `minValue`...`maxValue`.
inline float valueAtKnob(float knob, float minValue, float maxValue) { return minValue + (maxValue - minValue) * knob; }

}  // namespace orvane
