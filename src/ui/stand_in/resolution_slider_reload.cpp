/*
 * Accepts a reload request for a resolution slider and does nothing.
 */
#include "ui/stand_in/resolution_slider_reload.h"

namespace orvane {

void reloadResolutionSlider(ResolutionSlider&) {}

}  // namespace orvane
