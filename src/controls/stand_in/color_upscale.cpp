/*
 * Reports no colour upscaling controller for any device, and stopping one does nothing.
 */
#include "controls/stand_in/color_upscale.h"

namespace orvane {

bool hasColorUpscaleController(const Device&) { return false; }

void stopColorUpscale(Device&) {}

}  // namespace orvane
