// The status-menu slider that walks through one display's selectable
// resolutions: one stop per slider entry of the display model, labelled
// entries drawn as lettered dots the knob sticks to, value boxes with the
// size, label and scale percentage, a long press that adds, moves or removes
// a favourite, and letting go that switches the display to the chosen mode.
// In magnification mode the list is laid out mirrored and the percentage is a
// zoom level relative to the native size.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/token.h"
#include "display/display_resolution.h"
#include "ui/slider.h"

namespace orvane {

class Display;

class ResolutionSlider : public Slider {
 public:
  // The slider of `display`; null when the display offers fewer than two stops.
  static std::shared_ptr<ResolutionSlider> make(const std::shared_ptr<Display>& display, std::string label);
  std::string kind() const override { return "resolutionSlider"; }

  int value = 0;  // the index of the entry under the knob
  std::weak_ptr<Display> display;
  std::vector<DisplayResolutionSlider> sliderResolutions;  // the stops, in bar order
  int minValue = 0;
  int maxValue = 0;
  bool isShowPercentage = false;
  bool isShowValue = true;
  bool isMagnifier = false;
  float snapTolerance = 0;
  std::string resolutionStringShort;  // the percentage ("125%")
  std::string resolutionStringLong;   // the size ("1920x1080") or the entry's label
  std::optional<int> stickValue;      // the dot the knob is held on
  static constexpr float stickTolerance = 0.02f;
  Token longPressToken;

  // How long the knob must stay still before a favourite is edited, and again after each edit.
  static constexpr double kLongPressDelay = 1.5;
  static constexpr double kLongPressRepeatDelay = 1.0;

  virtual void updateDots();
  // Takes the stops, options, range, dots and knob from the display again.
  virtual void reload();
  virtual void updateIconAlpha();
  virtual void longPressToggleFavorite(std::int64_t token, bool quickRepeat);
  virtual void stickToDot(bool force);
  virtual void setValue(int index);
  virtual void updateValueText(const DisplayResolutionSlider& entry);

 protected:
  void sliderMoved(KeenSlider& sender) override;

 private:
  using Slider::Slider;
  void buildView();
  // The entry index under the bar's knob (mirrored in magnification mode).
  int indexAtKnob() const;
  // The bar value of an entry index.
  double barValue(int index) const;
  bool inList(int index) const { return index >= 0 && index < static_cast<int>(sliderResolutions.size()); }
  void storeFavorite(Display& display, std::int64_t number, const DisplayResolutionSlider& entry);
};

// The display's resolution slider for the status menu, kept in its
// `resolutionSlider`; none for a mirror target or a display with fewer than
// two resolutions to offer.
std::shared_ptr<ResolutionSlider> makeResolutionSliderForMenu(const std::shared_ptr<Display>& display);

}  // namespace orvane
