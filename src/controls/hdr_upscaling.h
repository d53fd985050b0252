// What a screen-parameters change asks of a display's controllers when its
// colour controller upscales HDR content.
#pragma once

namespace orvane {

class Display;

// When the display's first colour controller upscales HDR content: refreshes
// it and lets the combined brightness follow the new headroom.
void refreshHDRUpscaling(Display& display);

}  // namespace orvane
