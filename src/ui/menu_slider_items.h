// Sliders as status-menu items: finding a control's slider and wrapping any
// slider in a menu item. The sliders a display owns itself are made beside
// what they move: its resolutions' (display/resolution_slider.h), its stream
// windows' (virtual/stream_windows.h).
#pragma once

#include <memory>
#include <string>

#include "base/control.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"

namespace orvane {

class Device;
class Slider;
class ControllerSlider;

// The slider of the control's controller (the device's, else the app-wide
// one); none when no controller has the control or it is not available now.
std::shared_ptr<ControllerSlider> sliderForControl(const std::shared_ptr<Device>& device, Control control);
// A menu item whose view is the slider's row (built anew for controller and
// generic sliders; a resolution slider's own row).
std::shared_ptr<platform::MenuItem> sliderMenuItem(const std::shared_ptr<Slider>& slider, bool disabled);
// Appends the slider's item; nothing without a slider.
void addSliderItemToMenu(platform::Menu& menu, const std::shared_ptr<Slider>& slider, bool disabled);
// "80%" for 0.8.
std::string percentText(float value);

}  // namespace orvane
