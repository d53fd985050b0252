/*
 * Finds the slider that belongs to a control and wraps sliders in status-menu items.
 * sliderForControl looks in the device's controller map first, falls back to the app-wide map, and
 * returns the slider record only when the controller reports itself available. sliderMenuItem
 * picks how to build the row from the slider's concrete type.
 */
#include "ui/menu_slider_items.h"

#include <cstdio>

#include "base/app_state.h"
#include "controls/controller.h"
#include "ui/controller_slider.h"
#include "ui/generic_slider.h"

namespace orvane {

// "%.0f%%" rounds value × 100 to a whole number, so 0.456 gives 45.6, shown as "46%".
std::string percentText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(value) * 100.0);
  return text;
}

std::shared_ptr<ControllerSlider> sliderForControl(const std::shared_ptr<Device>& device, Control control) {
  std::shared_ptr<Controller> controller;
  if (device)
    if (auto it = device->controller.find(control); it != device->controller.end()) controller = it->second;
  // The app-wide map is consulted only when there is no device or the device has no controller for
  // the control; a null app leaves the controller unset.
  if (!controller && app)
    if (auto it = app->controller.find(control); it != app->controller.end()) controller = it->second;
  // An unavailable controller yields null, so addSliderItemToMenu then adds nothing.
  if (!controller || !controller->isAvailable()) return nullptr;
  return controller->recordOf(control).slider;
}

std::shared_ptr<platform::MenuItem> sliderMenuItem(const std::shared_ptr<Slider>& slider, bool disabled) {
  auto item = std::make_shared<platform::MenuItem>();
  std::shared_ptr<platform::View> row;
  // Controller and generic sliders build a fresh row each time, honouring disabled; any other
  // slider reuses its existing view and ignores disabled. A null slider leaves the row null.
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

}  // namespace orvane
