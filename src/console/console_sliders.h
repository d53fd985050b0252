// The sliders of a display as the console shows and works them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
class Display;
class Slider;
}  // namespace orvane

namespace orvane::console {

// The display's sliders as the menu would show them, each with its row built:
// one per control of its controller map that has an available slider, then
// the resolution slider (named "resolution") when the display offers one.
std::vector<std::pair<std::string, std::shared_ptr<Slider>>> displaySliders(const std::shared_ptr<Display>& display);

}  // namespace orvane::console
