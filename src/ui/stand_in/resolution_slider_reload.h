// Stand-in for the resolution slider of the interface kit, which is not built
// yet: the mode list asks a display's slider to reload after every rebuild.
#pragma once

namespace orvane {

class ResolutionSlider;

// Reloads the slider's stops from its display; does nothing until the slider exists.
void reloadResolutionSlider(ResolutionSlider& slider);

}  // namespace orvane
