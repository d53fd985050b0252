// Stand-in for the gamma-table colour controller's brightness upscaling, which
// is not built yet: an HDR switch turns a display's upscaling off.
#pragma once

namespace orvane {

class Device;

// Whether the device's controller map holds a colour controller under
// softwareBrightness; never until that controller exists.
bool hasColorUpscaleController(const Device& device);
// Turns that controller's upscaling off and refreshes it.
void stopColorUpscale(Device& device);

}  // namespace orvane
