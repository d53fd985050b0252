/*
 * Builds the standard slider row of the status menu and keeps its value boxes in step with the
 * knob. makeStandardRow creates a 0…1 KeenSlider aimed at this object's valueChanged: action, an
 * icon, an optional caption and two value boxes, and stores them in the object's fields.
 * valueChangedAction forwards bar changes to sliderMoved. snapKnob and fillValueBoxes convert
 * between the knob's position and the scale's range, snapping to and naming points within the
 * scale's tolerance.
 */
#include "ui/slider.h"

#include "base/prefs.h"
#include "platform/system/system_info.h"
#include "platform/widgets/named_colors.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

// The standard row's geometry.
constexpr double kBarX = 14, kBarY = 3, kBarWidth = 225;
constexpr double kBoxWidth = 193, kBoxHeight = 12;

std::optional<platform::Image> menuSymbol(const std::string& name, const std::string& description) {
  return GUI::symbolImage(name, description, GUI::SymbolMode::menuItem, {}, platform::Font::systemFontSize, 2.0);
}

std::shared_ptr<platform::View> firstSubviewHit(platform::View& view, platform::Point point) {
  const platform::Point local = view.convertFromSuperview(point);
  for (auto& sub : view.subviews())
    if (auto hit = sub->hitTest(local)) return hit;
  return nullptr;
}

}  // namespace

double knobPosition(float value, float minValue, float maxValue) {
  // Equal bounds, or a NaN bound, give 0 instead of dividing by zero. Otherwise value 30 in 10…50
  // gives 20 / 40 = 0.5.
  if (!(maxValue > minValue) && !(maxValue < minValue)) return 0;
  return static_cast<double>((value - minValue) / (maxValue - minValue));
}

// Returns only a subview's hit, never the view itself, so a click on the icon that hits no subview
// finds no target here.
std::shared_ptr<platform::View> Slider::ClickThruImageView::hitTest(platform::Point point) {
  return firstSubviewHit(*this, point);
}

std::shared_ptr<platform::View> Slider::ValueBoxTextField::hitTest(platform::Point point) {
  return firstSubviewHit(*this, point);
}

void Slider::ValueBoxTextField::updateTextColor() {
  // Right-aligned boxes follow the appearance (white at 60% when dark, black at 50% otherwise);
  // left-aligned boxes are always black at 60%.
  if (alignment == platform::TextAlignment::right)
    textColor = platform::isDarkAppearance(effectiveAppearance()) ? platform::Color{1, 1, 1, 0.6}
                                                                  : platform::Color{0, 0, 0, 0.5};
  else
    textColor = platform::Color{0, 0, 0, 0.6};
}

Slider::Slider(std::string label) : label(std::move(label)) {
  // Before system version 11 the icon and the value boxes are shifted by these offsets; from 11 on
  // both offsets stay 0.
  if (!platform::isOperatingSystemAtLeast(11)) {
    yLegacyOffset = -6.0;
    xLegacyOffset = 3.0;
  }
}

const Slider::ActionTable& Slider::actionTable() const {
  static const ActionTable table = {{"valueChanged:", handler(&Slider::valueChangedAction)}};
  return table;
}

void Slider::valueChangedAction(platform::Object* sender) {
  // The strong reference keeps this object alive through sliderMoved; only a KeenSlider sender
  // reaches it.
  auto keep = weak_from_this().lock();
  if (auto* bar = dynamic_cast<KeenSlider*>(sender)) sliderMoved(*bar);
}

void Slider::setIconSymbol(const std::string& name) {
  if (icon) icon->image = menuSymbol(name, title);
}

std::shared_ptr<platform::View> Slider::makeStandardRow(const std::string& iconName, double knob, bool disabled) {
  // The bar always spans 0…1, so knob must already be a position in that range; the real scale is
  // applied by snapKnob and fillValueBoxes.
  auto bar = KeenSlider::make(knob, 0, 1, shared_from_this(), platform::Action("valueChanged:"));
  if (disabled) {
    bar->isEnabled = false;
    bar->setAlphaValue(0.5);
  }
  const double barHeight = bar->frame().size.height;
  bar->setFrame(platform::Rect::make(kBarX, kBarY, kBarWidth, barHeight));
  keenSlider = bar;

  std::shared_ptr<platform::TextField> caption;
  double extra = 0;
  // The caption appears only with a non-empty label and the preference on; it adds 10 points to
  // the container's height.
  if (!label.empty() && appPrefsBool(PrefKey::showSliderLabels)) {
    caption = platform::TextField::labelWithString(label);
    caption->font = platform::Font::systemFont(11);
    caption->isEditable = false;
    caption->textColor = platform::resolveColor(platform::NamedColor::systemGray, caption->effectiveAppearance());
    caption->setFrame(platform::Rect::make(kBarX, barHeight + 5, 195, 14));
    extra = 10;
  }

  // The container's height is the bar's height plus 9, plus 10 more with a caption.
  auto container = std::make_shared<platform::View>(
      platform::Rect::make(12, 8, kBarWidth + 24, barHeight + 9 + extra));

  auto image = std::make_shared<ClickThruImageView>(
      platform::Rect::make(17.5 + xLegacyOffset, 11 + yLegacyOffset, 15, 15));
  image->image = menuSymbol(iconName.empty() ? "circle.dashed" : iconName, title);
  image->contentTintColor = platform::Color{0, 0, 0, 0.5};
  icon = image;

  container->addSubview(bar);
  container->addSubview(image);
  if (caption) container->addSubview(caption);

  // Only the left box takes the legacy x offset; both take the y offset. Both boxes cover the same
  // 193-point span, and fillValueBoxes fills at most one of them.
  valueBoxLeft = makeValueBox(platform::Rect::make(36 + xLegacyOffset, 13 + yLegacyOffset, kBoxWidth, kBoxHeight),
                              platform::TextAlignment::left);
  valueBoxRight =
      makeValueBox(platform::Rect::make(36, 13 + yLegacyOffset, kBoxWidth, kBoxHeight), platform::TextAlignment::right);
  container->addSubview(valueBoxLeft);
  container->addSubview(valueBoxRight);
  view = container;
  return container;
}

std::shared_ptr<Slider::ValueBoxTextField> Slider::makeValueBox(platform::Rect frame,
                                                                platform::TextAlignment alignment) {
  auto box = std::make_shared<ValueBoxTextField>(frame);
  box->font = platform::Font::systemFont(10, platform::FontWeight::light);
  box->isEditable = false;
  box->isSelectable = false;
  box->isBordered = false;
  box->isBezeled = false;
  box->drawsBackground = false;
  box->alignment = alignment;
  box->updateTextColor();
  return box;
}

void Slider::snapKnob(const SliderScale& scale) {
  if (!keenSlider || !scale.snapTo) return;
  const float span = scale.maxValue - scale.minValue;
  // The knob's value on the scale is moved onto any snap point within snapTolerance; the last
  // matching point wins. The result is then turned back into a knob position.
  float v = valueAtKnob(keenSlider->floatValue(), scale.minValue, scale.maxValue);
  for (const auto& [name, point] : *scale.snapTo)
    if (point - scale.snapTolerance <= v && v <= point + scale.snapTolerance) v = point;
  // A zero span leaves the knob untouched.
  if (span != 0) keenSlider->setDoubleValue(knobPosition(v, scale.minValue, scale.maxValue));
}

void Slider::fillValueBoxes(const SliderScale& scale) {
  if (!keenSlider) return;
  const float t = keenSlider->floatValue();
  const float v = valueAtKnob(t, scale.minValue, scale.maxValue);
  // A missing or empty formatter leaves the text empty, though a snap point's name may still show.
  const std::string text = scale.valueBoxFormatter && *scale.valueBoxFormatter ? (*scale.valueBoxFormatter)(v) : "";
  std::string name;
  if (scale.snapTo)
    for (const auto& [pointName, point] : *scale.snapTo)
      if (v - scale.snapTolerance <= point && point <= v + scale.snapTolerance) name = pointName;
  std::string left, right;
  // At or past half the bar's maximum the text goes in the left box, so it stays clear of the
  // knob. Example: with maximum 1, knob 0.7 fills the left box with "text name", while knob 0.3
  // fills the right box with "name text". The other box is cleared.
  if (t >= keenSlider->maxValue() / 2)
    left = name.empty() ? text : text + " " + name;
  else
    right = name.empty() ? text : name + " " + text;
  if (valueBoxLeft) valueBoxLeft->stringValue = left;
  if (valueBoxRight) valueBoxRight->stringValue = right;
}

}  // namespace orvane
