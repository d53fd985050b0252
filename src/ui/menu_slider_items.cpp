#include "ui/menu_slider_items.h"

#include <cstdio>

#include "base/app_state.h"
#include "base/prefs.h"
#include "controls/controller.h"
#include "display/display.h"
#include "platform/widgets/window.h"
#include "ui/controller_slider.h"
#include "ui/generic_slider.h"
#include "ui/resolution_slider.h"

namespace orvane {
namespace {

// A stored fraction greater than 0, else 1.0.
float storedFraction(const Display& display, PrefKey key) {
  const float stored = prefs().floatForKey(display.prefsKey(key));
  return stored > 0 ? stored : 1.0f;
}

}  // namespace

std::string percentText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(value) * 100.0);
  return text;
}

std::shared_ptr<ControllerSlider> sliderForControl(const std::shared_ptr<Device>& device, Control control) {
  std::shared_ptr<Controller> controller;
  if (device)
    if (auto it = device->controller.find(control); it != device->controller.end()) controller = it->second;
  if (!controller && app)
    if (auto it = app->controller.find(control); it != app->controller.end()) controller = it->second;
  if (!controller || !controller->isAvailable()) return nullptr;
  return controller->recordOf(control).slider;
}

std::shared_ptr<platform::MenuItem> sliderMenuItem(const std::shared_ptr<Slider>& slider, bool disabled) {
  auto item = std::make_shared<platform::MenuItem>();
  std::shared_ptr<platform::View> row;
  if (auto controlled = std::dynamic_pointer_cast<ControllerSlider>(slider))
    row = controlled->makeView(disabled);
  else if (auto generic = std::dynamic_pointer_cast<GenericSlider>(slider))
    row = generic->makeView(disabled);
  else if (slider)
    row = slider->view;
  item->setView(row);
  return item;
}

void addSliderItemToMenu(platform::Menu& menu, const std::shared_ptr<Slider>& slider, bool disabled) {
  if (!slider) return;
  menu.addItem(sliderMenuItem(slider, disabled));
}

std::shared_ptr<ResolutionSlider> makeResolutionSliderForMenu(const std::shared_ptr<Display>& display) {
  if (!display || display->isMirrorTarget) return nullptr;
  auto slider = ResolutionSlider::make(display, "Resolution:");
  if (!slider) return nullptr;
  display->resolutionSlider = slider;
  return slider;
}

std::shared_ptr<GenericSlider> makeStreamUnderscanSlider(const std::shared_ptr<Display>& display) {
  std::weak_ptr<Display> owner = display;
  auto slider = GenericSlider::make(
      [owner](float value) {
        if (auto d = owner.lock()) d->setFullScreenStreamUnderscan(value);
      },
      percentText, "arrow.up.right.and.arrow.down.left.rectangle",
      storedFraction(*display, PrefKey::fullScreenWindowUnderscan), 0.1f, 1.0f, "Underscan:");
  display->fullScreenStreamUnderscanSlider = slider;
  return slider;
}

std::shared_ptr<GenericSlider> makePipAlphaSlider(const std::shared_ptr<Display>& display) {
  std::weak_ptr<Display> owner = display;
  auto slider = GenericSlider::make(
      [owner](float value) {
        if (auto d = owner.lock()) setPipWindowAlpha(*d, value);
      },
      percentText, "square.on.square.dashed", storedFraction(*display, PrefKey::pipWindowAlpha), 0.1f, 1.0f,
      "Alpha:");
  display->pipWindowAlphaSlider = slider;
  return slider;
}

void setPipWindowAlpha(Display& display, float alpha) {
  if (!(alpha > 0 && alpha <= 1)) return;
  prefs().set(display.prefsKey(PrefKey::pipWindowAlpha), platform::Value(alpha));
  if (display.pipWindow) display.pipWindow->setAlphaValue(alpha);
}

}  // namespace orvane
