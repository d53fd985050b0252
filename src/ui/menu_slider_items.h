// Sliders as status-menu items: finding a control's slider, wrapping any
// slider in a menu item, and the three sliders a display owns itself (its
// resolutions, its full-screen stream's underscan, its picture-in-picture
// window's transparency).
#pragma once

#include <memory>
#include <string>

#include "base/control.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"

namespace orvane {

class Device;
class Display;
class Slider;
class ControllerSlider;
class GenericSlider;
class ResolutionSlider;

// The slider of the control's controller (the device's, else the app-wide
// one); none when no controller has the control or it is not available now.
std::shared_ptr<ControllerSlider> sliderForControl(const std::shared_ptr<Device>& device, Control control);
// A menu item whose view is the slider's row (built anew for controller and
// generic sliders; a resolution slider's own row).
std::shared_ptr<platform::MenuItem> sliderMenuItem(const std::shared_ptr<Slider>& slider, bool disabled);
// Appends the slider's item; nothing without a slider.
void addSliderItemToMenu(platform::Menu& menu, const std::shared_ptr<Slider>& slider, bool disabled);
// The display's resolution slider, kept in its `resolutionSlider`; none for a
// mirror target or a display with fewer than two resolutions to offer.
std::shared_ptr<ResolutionSlider> makeResolutionSliderForMenu(const std::shared_ptr<Display>& display);
// The underscan slider of the display's full-screen stream, kept in its `fullScreenStreamUnderscanSlider`.
std::shared_ptr<GenericSlider> makeStreamUnderscanSlider(const std::shared_ptr<Display>& display);
// The transparency slider of the display's picture-in-picture window, kept in its `pipWindowAlphaSlider`.
std::shared_ptr<GenericSlider> makePipAlphaSlider(const std::shared_ptr<Display>& display);
// For 0 < alpha <= 1: stores it under "pipWindowAlpha" and gives the window that alpha.
void setPipWindowAlpha(Display& display, float alpha);
// "80%" for 0.8.
std::string percentText(float value);

}  // namespace orvane
