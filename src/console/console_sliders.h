// The sliders of a display as the console shows and works them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
class Display;
class Slider;
}  // namespace orvane

namespace platform {
class MenuItem;
}

namespace orvane::console {

// The display's sliders as the menu would show them, each with its row built:
// one per control of its controller map that has an available slider, then
// the resolution slider (named "resolution") when the display offers one,
// then the sliders of its stream submenus that the status menu holds now
// (named by the setting they set: "fullScreenWindowUnderscan", "pipWindowAlpha").
std::vector<std::pair<std::string, std::shared_ptr<Slider>>> displaySliders(const std::shared_ptr<Display>& display);

// The control a slider row works, as `sliders` names it: a controller
// slider's control, "resolution", or the setting a display's own slider sets
// ("fullScreenWindowUnderscan", "pipWindowAlpha"); none for another slider.
std::optional<std::string> sliderControlName(const Slider& slider);
// " control=NAME" for a menu item whose row is a slider's (menuDump's note).
std::string sliderItemNote(const platform::MenuItem& item);

}  // namespace orvane::console
